#include "IconBundle.h"

#include "BackgroundTransparency.h"
#include "BundleRecord.h"
#include "FolderReplacement.h"
#include "IcnsEncoder.h"
#include "IcoEncoder.h"
#include "PngStream.h"
#include "QuotedText.h"
#include "SDError.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>

namespace {

// How a file shows the area around the engine's tile.
enum class Background {
    Transparent, // cleared, unless the bundle is opaque
    Opaque,      // the engine's own, without alpha channel
    FullBleed,   // the engine's own, filling the whole square around a picture at 80%
};

enum class Container { Png, Ico, Icns, Svg, Manifest, Readme, Record };

struct BundleFile {
    QString path; // NamePlaceholder stands for the icon name
    Container container;
    QList<int> sizes;
    Background background;
    const char* purpose;
};

const QString NamePlaceholder = u"NAME"_qs;
const QString RecordName = u"bundle.sha256"_qs;
constexpr int MaskableSize = 512;
constexpr int MaskableSafeZonePercent = 80;

int maskableDrawnSize() { return MaskableSize * MaskableSafeZonePercent / 100; }

const QList<BundleFile>& bundleFiles()
{
    static const QList<BundleFile> files = [] {
        QList<BundleFile> list{
            {u"icon.ico"_qs, Container::Ico, {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}, Background::Transparent,
             "Windows: the program's icon"},
            {u"icon.icns"_qs, Container::Icns, {16, 32, 64, 128, 256, 512, 1024}, Background::Transparent,
             "macOS: the application bundle's icon (16 to 512 pt, at 1x and @2x)"},
        };
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            list.append({QStringLiteral("hicolor/%1x%1/apps/NAME.png").arg(size), Container::Png, {size},
                         Background::Transparent, "Linux desktops: the hicolor icon theme"});
        list.append({u"hicolor/scalable/apps/NAME.svg"_qs, Container::Svg, {}, Background::Transparent,
                     "Linux desktops: the hicolor theme's scalable icon"});
        list.append({u"favicon.ico"_qs, Container::Ico, {16, 32, 48}, Background::Transparent,
                     "web: the site's favicon"});
        list.append({u"apple-touch-icon.png"_qs, Container::Png, {180}, Background::Opaque,
                     "web: the icon a phone puts on its home screen"});
        list.append({u"icon-192.png"_qs, Container::Png, {192}, Background::Transparent,
                     "web: the manifest's icon"});
        list.append({u"icon-512.png"_qs, Container::Png, {512}, Background::Transparent,
                     "web: the manifest's large icon"});
        list.append({u"icon-maskable-512.png"_qs, Container::Png, {MaskableSize}, Background::FullBleed,
                     "web: the manifest's maskable icon (the picture inside the central 80%)"});
        const QList<std::pair<const char*, int>> densities{
            {"mdpi", 48}, {"hdpi", 72}, {"xhdpi", 96}, {"xxhdpi", 144}, {"xxxhdpi", 192}};
        for (const auto& [density, size] : densities)
            list.append({QStringLiteral("mipmap-%1/ic_launcher.png").arg(QLatin1StringView(density)), Container::Png,
                         {size}, Background::Transparent, "Android: the launcher icon"});
        list.append({u"store-icon-512.png"_qs, Container::Png, {512}, Background::Opaque,
                     "Android: the app store listing's icon"});
        list.append({u"store-icon-1024.png"_qs, Container::Png, {1024}, Background::Opaque,
                     "iOS and macOS: the app store's icon (no alpha)"});
        list.append({u"icon.svg"_qs, Container::Svg, {}, Background::Transparent, "anywhere: the scalable icon"});
        list.append({u"manifest.webmanifest"_qs, Container::Manifest, {}, Background::Transparent,
                     "web: the icons member of the site's manifest"});
        list.append({u"README.txt"_qs, Container::Readme, {}, Background::Transparent, "this list"});
        list.append({RecordName, Container::Record, {}, Background::Transparent,
                     "the SHA-256 sum of each file above (sha256sum -c checks them); a later bundle into this "
                     "folder replaces only the files whose sums still match"});
        return list;
    }();
    return files;
}

QString pathOf(const BundleFile& file, const QString& name)
{
    return QString(file.path).replace(NamePlaceholder, name);
}

bool isWritten(const BundleFile& file, const TIconBundle& bundle)
{
    return file.container != Container::Svg || !bundle.svg.isEmpty();
}

QImage pictureOf(const TIconBundle& bundle, int size)
{
    const QImage picture = bundle.pictures.value(size);
    if (picture.width() != size || picture.height() != size)
        throw SDError(QStringLiteral("the bundle has no %1 x %1 picture").arg(size));
    return picture;
}

QImage fullBleed(const QImage& picture)
{
    QImage square(MaskableSize, MaskableSize, QImage::Format_RGB32);
    square.fill(BackgroundColourOf(picture));
    QPainter painter(&square);
    const int margin = (MaskableSize - picture.width()) / 2;
    painter.drawImage(margin, margin, picture);
    return square;
}

QImage withBackground(const TIconBundle& bundle, const BundleFile& file, int size)
{
    switch (file.background) {
    case Background::Opaque:
        return pictureOf(bundle, size).convertToFormat(QImage::Format_RGB888);
    case Background::FullBleed:
        return fullBleed(pictureOf(bundle, maskableDrawnSize())).convertToFormat(QImage::Format_RGB888);
    case Background::Transparent:
        break;
    }
    const QImage picture = pictureOf(bundle, size);
    if (bundle.opaque)
        return picture;
    const QImage exact = bundle.transparentPictures.value(size);
    return exact.size() == picture.size() ? exact : WithTransparentBackground(picture);
}

bool isPictureFile(const BundleFile& file)
{
    return file.container == Container::Png || file.container == Container::Ico || file.container == Container::Icns;
}

// Each size's picture with each background the files need, made and encoded
// once however many files hold it, all at once on the machine's cores.
class EncodedPictures {
public:
    // Throws SDError when the bundle lacks a picture.
    explicit EncodedPictures(const TIconBundle& bundle)
    {
        for (const int size : IconBundleSizes())
            pictureOf(bundle, size);
        QList<std::pair<const BundleFile*, int>> needed;
        for (const BundleFile& file : bundleFiles())
            for (const int size : isPictureFile(file) ? file.sizes : QList<int>())
                if (std::none_of(needed.cbegin(), needed.cend(), [&](const auto& other) {
                        return Key(*other.first, other.second) == Key(file, size);
                    }))
                    needed.append({&file, size});
        const QList<QByteArray> pngs =
            QtConcurrent::blockingMapped(needed, [&bundle](const std::pair<const BundleFile*, int>& picture) {
                QImage image = withBackground(bundle, *picture.first, picture.second);
                AttachProvenance(image, bundle.provenance);
                return EncodePngStream(image, image);
            });
        for (qsizetype i = 0; i < needed.size(); ++i)
            FPngs.insert(Key(*needed[i].first, needed[i].second), pngs[i]);
    }

    QByteArray Png(const BundleFile& file, int size) const { return FPngs.value(Key(file, size)); }

private:
    static std::pair<int, int> Key(const BundleFile& file, int size) { return {size, int(file.background)}; }

    QMap<std::pair<int, int>, QByteArray> FPngs;
};

QByteArray containerBytes(const EncodedPictures& encoded, const BundleFile& file)
{
    QList<TPngEntry> entries;
    for (const int size : file.sizes)
        entries.append({size, encoded.Png(file, size)});
    switch (file.container) {
    case Container::Ico:
        return IcoOfPngEntries(entries);
    case Container::Icns:
        return IcnsOfPngEntries(entries);
    default:
        return entries.constFirst().png;
    }
}

QString manifestText()
{
    return QStringLiteral(R"({
  "icons": [
    {"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
    {"src": "icon-512.png", "sizes": "512x512", "type": "image/png"},
    {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"}
  ]
}
)");
}

QString readmeText(const TIconBundle& bundle)
{
    const IconProvenance& made = bundle.provenance;
    QString text = QStringLiteral("App icons made by %1\n\n").arg(made.programVersion);
    text += QStringLiteral("Prompt: %1\nNegative prompt: %2\nSeed: %3\nEngine: %4\n\n")
                .arg(QuotedText(made.prompt), QuotedText(made.negativePrompt), QString::number(made.seed),
                     QuotedText(made.engineLibrary));
    text += QStringLiteral("Each size was drawn by the engine at that size; %1.\n\n")
                .arg(bundle.opaque ? u"every file keeps the engine's background"_qs
                                   : u"the background is transparent except where noted"_qs);
    for (const BundleFile& file : bundleFiles()) {
        if (!isWritten(file, bundle))
            continue;
        QStringList sizes;
        for (const int size : file.sizes)
            sizes.append(QString::number(size));
        text += QStringLiteral("%1\n    %2%3%4\n")
                    .arg(pathOf(file, bundle.name), QLatin1StringView(file.purpose),
                         sizes.isEmpty() ? QString() : QStringLiteral("; %1 px").arg(sizes.join(u", ")),
                         file.background == Background::Transparent ? QString() : u"; opaque"_qs);
    }
    text += QStringLiteral(
        "\nIn a web page's head:\n"
        "    <link rel=\"icon\" href=\"/favicon.ico\" sizes=\"16x16 32x32 48x48\">\n"
        "    <link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
        "    <link rel=\"manifest\" href=\"/manifest.webmanifest\">\n"
        "Linux: copy hicolor/ into /usr/share/icons/ (or ~/.local/share/icons/) and name the icon\n"
        "    Icon=%1 in the program's desktop entry.\n")
                .arg(bundle.name);
    return text;
}

// The file's content; the record is of the files made before it.
QByteArray bytesOf(const TIconBundle& bundle, const EncodedPictures& encoded, const BundleFile& file,
                   const QList<TFolderFile>& madeBefore)
{
    switch (file.container) {
    case Container::Manifest:
        return manifestText().toUtf8();
    case Container::Readme:
        return readmeText(bundle).toUtf8();
    case Container::Svg:
        return bundle.svg.toUtf8();
    case Container::Record:
        return BundleRecordText(madeBefore);
    default:
        return containerBytes(encoded, file);
    }
}

// Every file of the bundle with its content, in the order of bundleFiles, the record last.
QList<TFolderFile> filesOf(const TIconBundle& bundle)
{
    const EncodedPictures encoded(bundle);
    QList<TFolderFile> files;
    for (const BundleFile& file : bundleFiles()) {
        if (!isWritten(file, bundle))
            continue;
        const QString path = pathOf(file, bundle.name);
        const QByteArray bytes = bytesOf(bundle, encoded, file, files);
        if (bytes.isEmpty())
            throw SDError(QStringLiteral("Saving bitmap failed (%1).").arg(path));
        files.append({path, bytes});
    }
    return files;
}

QString foreignFilesMessage(const TBundleFolder& folder)
{
    return QStringLiteral("the folder \"%1\" holds files the bundle did not make: %2")
        .arg(QDir::toNativeSeparators(folder.path), ForeignEntriesText(folder.foreign));
}

} // namespace

QList<int> IconBundleSizes()
{
    QSet<int> sizes{maskableDrawnSize()};
    for (const BundleFile& file : bundleFiles())
        if (file.background != Background::FullBleed)
            for (const int size : file.sizes)
                sizes.insert(size);
    QList<int> sorted = sizes.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString IconBundleName(const QString& text)
{
    QString name;
    for (const QChar c : text.toLower()) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name += kept ? c : u'-';
    }
    while (name.contains(u"--"_qs))
        name.replace(u"--"_qs, u"-"_qs);
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    while (name.endsWith(u'-'))
        name.chop(1);
    return name.isEmpty() ? u"icon"_qs : name;
}

QString IconBundleNameForFolder(const QString& folder)
{
    return IconBundleName(QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName());
}

QStringList IconBundleFiles(const QString& name, bool withSvg)
{
    TIconBundle shape;
    shape.svg = withSvg ? u"svg"_qs : QString();
    QStringList paths;
    for (const BundleFile& file : bundleFiles())
        if (isWritten(file, shape))
            paths.append(pathOf(file, name));
    return paths;
}

QList<TForeignEntry> ForeignEntriesOfBundleFolder(const QString& folder, const QString& name)
{
    return ScanBundleFolder(folder, IconBundleFiles(name, true), RecordName).foreign;
}

void WriteIconBundle(const QString& folder, const TIconBundle& bundle, bool replaceForeign)
{
    const QList<TFolderFile> files = filesOf(bundle);
    QStringList paths;
    for (const TFolderFile& file : files)
        paths.append(file.path);
    const TBundleFolder target = ScanBundleFolder(folder, paths, RecordName);
    if (!target.foreign.isEmpty() && !replaceForeign)
        throw SDError(foreignFilesMessage(target));
    QStringList kept;
    for (const TForeignEntry& entry : target.foreign)
        if (!entry.replaced)
            kept.append(entry.path);
    ReplaceFolder(target.path, files, kept);
}
