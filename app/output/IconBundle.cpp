/*
 * Describes every file of an app-icon bundle for Windows, macOS, iOS, Linux desktops, the web and
 * Android in one static table, and writes the files that the engine's abilities allow.
 * IconBundleDrawings derives from that table each picture and SVG document the bundle must carry.
 * filesOf renders each needed (look, size) picture once in parallel, packs PNG, ICO and ICNS
 * containers, adds text files and the README, and finally adds a record of the other files.
 * WriteIconBundle makes all contents before touching the disk, checks the target folder for
 * entries the bundle did not make, and replaces the folder in one step.
 */
#include "IconBundle.h"

#include "AppearanceVariants.h"
#include "BackgroundTransparency.h"
#include "BundleRecord.h"
#include "FolderReplacement.h"
#include "IcnsEncoder.h"
#include "IcoEncoder.h"
#include "PngStream.h"
#include "QuotedText.h"
#include "SDError.h"
#include "TransparentPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <optional>
#include <utility>

// Hashes the three fields a drawing is told apart by, so drawings can be members of the QSets in
// IconBundleDrawings.
size_t qHash(const TIconDrawing& drawing, size_t seed) noexcept
{
    return qHashMulti(seed, int(drawing.layer), drawing.size, drawing.svg);
}

namespace {

// How a file shows the icon.
enum class Look {
    Transparent,     // the icon with its true alpha; the engine's background when the bundle is opaque
    FullBleed,       // the tile's fill to the edges with the symbol inside the safe zone, no alpha channel
    FullBleedAlpha,  // the same as a 32-bit picture
    Maskable,        // full bleed; without layers the picture at 80% on its own background
    Round,           // full bleed as a launcher shows it (the central 72/108), in a circle
    Background,      // the adaptive icon's layers
    Foreground,
    Monochrome,
    Dark,            // the symbol, light enough for a dark ground, on a transparent one
    Tinted,          // the dark variant in grey scale on black
};

// How a file's bytes are made: Png, Ico and Icns from encoded pictures, Svg from the bundle's
// documents, Text from the row's text function, and Record from the files made before it.
enum class Container { Png, Ico, Icns, Svg, Text, Record };

// What the engine must offer for a file to be written.
enum class Needs { Nothing, Svg, Layers };

// Decides the heading a file is listed under in the README.
enum class Platform { Windows, MacOs, Ios, Linux, Web, Android, Anywhere };

// One row of the bundle table. sizes holds one pixel size for a PNG, every entry for ICO and ICNS,
// the drawn size for an SVG and nothing for text. text is set only on Text rows, and purpose
// becomes the file's line in the README.
struct BundleFile {
    QString path; // NamePlaceholder stands for the icon name
    Platform platform;
    Container container;
    Look look;
    QList<int> sizes;
    Needs needs;
    const char* purpose;
    QByteArray (*text)(const TIconBundle&) = nullptr;
};

const QString NamePlaceholder = u"NAME"_qs;
// The record's path, also handed to ScanBundleFolder.
const QString RecordName = u"bundle.sha256"_qs;
// Without layers the maskable picture is drawn at 80% of the side, so 512 gives 409 px.
constexpr int MaskableSafeZonePercent = 80;
// An adaptive layer spans 108 dp, of which a launcher shows the central 72, so a round icon of
// side s is cut from a full-bleed square of side s * 108 / 72.
constexpr int AdaptiveCanvasDp = 108;
constexpr int AdaptiveVisibleDp = 72;

// Windows resource scales, in percent; a logo of side s is s * scale / 100 px,
// rounded half up, where that is no larger than the engine draws.
constexpr int WindowsScales[] = {100, 125, 150, 200, 400};
// Drawings go up to 1024 px, so Square310x310Logo at 400% (1240 px) is left out while at 200% (620
// px) it is kept.
constexpr int LargestDrawing = 1024;
constexpr int WindowsUnplatedSizes[] = {16, 24, 32, 48, 256};

// Pixel sides of a launcher icon and of an adaptive layer at one Android density, keeping the 48 :
// 108 ratio of their dp sizes.
struct AndroidDensity {
    const char* name;
    int launcherSize; // 48 dp
    int layerSize;    // 108 dp
};
constexpr AndroidDensity AndroidDensities[] = {
    {"mdpi", 48, 108}, {"hdpi", 72, 162}, {"xhdpi", 96, 216}, {"xxhdpi", 144, 324}, {"xxxhdpi", 192, 432}};

// One image of the asset catalogue.
struct CatalogueImage {
    const char* file;
    int points;
    int scale;
    const char* idiom;
    const char* appearance; // the luminosity it is for; nullptr: any
    Look look;
    const char* purpose;
};
constexpr CatalogueImage CatalogueImages[] = {
    {"icon-1024.png", 1024, 1, "universal", nullptr, Look::FullBleed,
     "the app icon: full bleed, no alpha channel; the system masks it"},
    {"icon-1024-dark.png", 1024, 1, "universal", "dark", Look::Dark,
     "its dark variant: the symbol on a transparent ground, lightened where it would not read on a dark one"},
    {"icon-1024-tinted.png", 1024, 1, "universal", "tinted", Look::Tinted,
     "its tinted variant: the symbol in grey scale on black"},
    {"icon_16x16.png", 16, 1, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_16x16@2x.png", 16, 2, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_32x32.png", 32, 1, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_32x32@2x.png", 32, 2, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_128x128.png", 128, 1, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_128x128@2x.png", 128, 2, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_256x256.png", 256, 1, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_256x256@2x.png", 256, 2, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_512x512.png", 512, 1, "mac", nullptr, Look::Transparent, "the macOS sizes"},
    {"icon_512x512@2x.png", 512, 2, "mac", nullptr, Look::Transparent, "the macOS sizes"},
};
const QString CatalogueFolder = u"AppIcon.appiconset/"_qs;

// The looks drawn from separate layers, which only an engine that draws layers can give.
bool needsLayers(Look look)
{
    return look == Look::Background || look == Look::Foreground || look == Look::Monochrome || look == Look::Dark ||
           look == Look::Tinted;
}

// An SVG row is written when the engine draws SVG or layers, a layer row only with layers, and
// every other row always.
bool isWritten(const BundleFile& file, const TIconBundle& bundle)
{
    switch (file.needs) {
    case Needs::Svg:
        return bundle.engineDrawsSvg || bundle.engineDrawsLayers;
    case Needs::Layers:
        return bundle.engineDrawsLayers;
    case Needs::Nothing:
        break;
    }
    return true;
}

// Names only the images that are written: without layers the dark and tinted images are skipped,
// matching bundleFiles, which marks them Needs::Layers. A mac image carries its scale, such as
// "2x", and a universal one the ios platform; sizes read as "1024x1024".
QByteArray catalogueText(const TIconBundle& bundle)
{
    QJsonArray images;
    for (const CatalogueImage& image : CatalogueImages) {
        if (needsLayers(image.look) && !bundle.engineDrawsLayers)
            continue;
        const QString points = QStringLiteral("%1x%1").arg(image.points);
        QJsonObject entry{{u"filename"_qs, QString::fromLatin1(image.file)},
                          {u"idiom"_qs, QString::fromLatin1(image.idiom)},
                          {u"size"_qs, points}};
        if (QLatin1StringView(image.idiom) == "mac")
            entry.insert(u"scale"_qs, QStringLiteral("%1x").arg(image.scale));
        else
            entry.insert(u"platform"_qs, u"ios"_qs);
        if (image.appearance)
            entry.insert(u"appearances"_qs,
                         QJsonArray{QJsonObject{{u"appearance"_qs, u"luminosity"_qs},
                                                {u"value"_qs, QString::fromLatin1(image.appearance)}}});
        images.append(entry);
    }
    const QJsonObject catalogue{{u"images"_qs, images},
                                {u"info"_qs, QJsonObject{{u"author"_qs, u"vantorel"_qs}, {u"version"_qs, 1}}}};
    return QJsonDocument(catalogue).toJson();
}

// Both mipmap-anydpi-v26 files get this same document; it names the three layer pictures written
// under each density's mipmap folder.
QByteArray adaptiveIconText(const TIconBundle&)
{
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<adaptive-icon xmlns:android="http://schemas.android.com/apk/res/android">
    <background android:drawable="@mipmap/ic_launcher_background"/>
    <foreground android:drawable="@mipmap/ic_launcher_foreground"/>
    <monochrome android:drawable="@mipmap/ic_launcher_monochrome"/>
</adaptive-icon>
)");
}

// Lists the three web PNGs of the table by their bundle paths.
QByteArray manifestIconsText(const TIconBundle&)
{
    return QByteArrayLiteral(R"({
  "icons": [
    {"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
    {"src": "icon-512.png", "sizes": "512x512", "type": "image/png"},
    {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"}
  ]
}
)");
}

// Declared ahead so that a table row can point at it.
QByteArray readmeText(const TIconBundle& bundle);

const QList<BundleFile>& bundleFiles()
{
    // Built once, on first use. Its order is the order of files in filesOf, in the README and in
    // the record; the record row comes last so that it can cover every other file.
    static const QList<BundleFile> files = [] {
        // A Png row with a single size.
        const auto picture = [](QString path, Platform platform, Look look, int size, Needs needs, const char* purpose) {
            return BundleFile{std::move(path), platform, Container::Png, look, {size}, needs, purpose};
        };
        QList<BundleFile> list{
            {u"icon.ico"_qs, Platform::Windows, Container::Ico, Look::Transparent,
             {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}, Needs::Nothing, "the program's icon"}};
        const QList<std::pair<const char*, int>> logos{{"Square44x44Logo", 44},
                                                       {"Square71x71Logo", 71},
                                                       {"Square150x150Logo", 150},
                                                       {"Square310x310Logo", 310},
                                                       {"StoreLogo", 50}};
        for (const auto& [logo, side] : logos)
            for (const int scale : WindowsScales) {
                // Rounds half up: 44 at 125% gives (5500 + 50) / 100 = 55, and 71 at 125% gives
                // 8925 / 100 = 89.
                const int size = (side * scale + 50) / 100;
                if (size <= LargestDrawing)
                    list.append(picture(QStringLiteral("windows/%1.scale-%2.png").arg(QLatin1StringView(logo)).arg(scale),
                                        Platform::Windows, Look::Transparent, size, Needs::Nothing,
                                        "the package's logos at each display scale (44: app list, 71 to 310: "
                                        "tiles, Store: the package's logo)"));
            }
        for (const int size : WindowsUnplatedSizes)
            list.append(picture(QStringLiteral("windows/Square44x44Logo.targetsize-%1_altform-unplated.png").arg(size),
                                Platform::Windows, Look::Transparent, size, Needs::Nothing,
                                "the taskbar's and Start's icon at its exact size, without a plate"));

        // Its sizes are those of IcnsSizes, the only sizes IcnsOfPngEntries accepts.
        list.append({u"icon.icns"_qs, Platform::MacOs, Container::Icns, Look::Transparent,
                     {16, 32, 64, 128, 256, 512, 1024}, Needs::Nothing,
                     "the application bundle's icon (16 to 512 pt, at 1x and @2x)"});
        for (const CatalogueImage& image : CatalogueImages) {
            const bool mac = QLatin1StringView(image.idiom) == "mac";
            list.append(picture(CatalogueFolder + QLatin1StringView(image.file), mac ? Platform::MacOs : Platform::Ios,
                                image.look, image.points * image.scale,
                                needsLayers(image.look) ? Needs::Layers : Needs::Nothing, image.purpose));
        }
        list.append({CatalogueFolder + u"Contents.json"_qs, Platform::Ios, Container::Text, Look::Transparent, {},
                     Needs::Nothing, "the asset catalogue naming each picture's idiom, size and appearance",
                     catalogueText});
        list.append(picture(u"store-icon-1024.png"_qs, Platform::Ios, Look::FullBleed, 1024, Needs::Nothing,
                            "the app stores' icon (iOS and macOS): full bleed, no alpha channel"));

        // NAME in these paths is NamePlaceholder, which pathOf replaces with the icon name.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            list.append(picture(QStringLiteral("hicolor/%1x%1/apps/NAME.png").arg(size), Platform::Linux,
                                Look::Transparent, size, Needs::Nothing, "the hicolor icon theme"));
        list.append({u"hicolor/scalable/apps/NAME.svg"_qs, Platform::Linux, Container::Svg, Look::Transparent, {512},
                     Needs::Svg, "the hicolor theme's scalable icon"});
        list.append({u"hicolor/symbolic/apps/NAME-symbolic.svg"_qs, Platform::Linux, Container::Svg, Look::Monochrome,
                     {16}, Needs::Layers, "the symbolic icon: one colour on the 16 px grid, for panels and menus"});

        list.append({u"favicon.ico"_qs, Platform::Web, Container::Ico, Look::Transparent, {16, 32, 48}, Needs::Nothing,
                     "the site's favicon"});
        list.append({u"favicon.svg"_qs, Platform::Web, Container::Svg, Look::Transparent, {32}, Needs::Svg,
                     "the scalable favicon, drawn for 32 px"});
        list.append(picture(u"apple-touch-icon.png"_qs, Platform::Web, Look::FullBleed, 180, Needs::Nothing,
                            "the icon a phone puts on its home screen: full bleed, no alpha channel"));
        list.append(picture(u"icon-192.png"_qs, Platform::Web, Look::Transparent, 192, Needs::Nothing,
                            "the manifest's icon"));
        list.append(picture(u"icon-512.png"_qs, Platform::Web, Look::Transparent, 512, Needs::Nothing,
                            "the manifest's large icon"));
        list.append(picture(u"icon-maskable-512.png"_qs, Platform::Web, Look::Maskable, 512, Needs::Nothing,
                            "the manifest's maskable icon: full bleed, the symbol inside the central 80% circle"));
        list.append({u"manifest-icons.json"_qs, Platform::Web, Container::Text, Look::Transparent, {}, Needs::Nothing,
                     "the \"icons\" member of a web app manifest naming the three above, to merge into the site's "
                     "manifest",
                     manifestIconsText});

        for (const AndroidDensity& density : AndroidDensities) {
            const QString folder = QStringLiteral("mipmap-%1/").arg(QLatin1StringView(density.name));
            list.append(picture(folder + u"ic_launcher.png"_qs, Platform::Android, Look::Transparent,
                                density.launcherSize, Needs::Nothing, "the launcher icon before adaptive icons"));
            list.append(picture(folder + u"ic_launcher_round.png"_qs, Platform::Android, Look::Round,
                                density.launcherSize, Needs::Nothing, "the round launcher icon before adaptive icons"));
            list.append(picture(folder + u"ic_launcher_foreground.png"_qs, Platform::Android, Look::Foreground,
                                density.layerSize, Needs::Layers,
                                "the adaptive icon's foreground: the symbol inside the central 66 of 108 dp"));
            list.append(picture(folder + u"ic_launcher_background.png"_qs, Platform::Android, Look::Background,
                                density.layerSize, Needs::Layers, "the adaptive icon's background: the tile's fill"));
            list.append(picture(folder + u"ic_launcher_monochrome.png"_qs, Platform::Android, Look::Monochrome,
                                density.layerSize, Needs::Layers,
                                "the adaptive icon's monochrome layer, which themed icons show"));
        }
        for (const char* name : {"ic_launcher", "ic_launcher_round"})
            list.append({QStringLiteral("mipmap-anydpi-v26/%1.xml").arg(QLatin1StringView(name)), Platform::Android,
                         Container::Text, Look::Transparent, {}, Needs::Layers,
                         "the adaptive icon: background, foreground and monochrome layers", adaptiveIconText});
        list.append(picture(u"store-icon-512.png"_qs, Platform::Android, Look::FullBleedAlpha, 512, Needs::Nothing,
                            "the app store listing's icon: full bleed, 32-bit"));

        list.append({u"icon.svg"_qs, Platform::Anywhere, Container::Svg, Look::Transparent, {512}, Needs::Svg,
                     "the scalable icon"});
        list.append({u"README.txt"_qs, Platform::Anywhere, Container::Text, Look::Transparent, {}, Needs::Nothing,
                     "this list", readmeText});
        // bytesOf builds this row from every file made before it.
        list.append({RecordName, Platform::Anywhere, Container::Record, Look::Transparent, {}, Needs::Nothing,
                     "the SHA-256 sum of each file above (sha256sum -c checks them); a later bundle into this "
                     "folder replaces only the files whose sums still match"});
        return list;
    }();
    return files;
}

QString pathOf(const BundleFile& file, const QString& name)
{
    // Replaces every NAME in the path: hicolor/48x48/apps/NAME.png for the name notes becomes
    // hicolor/48x48/apps/notes.png.
    return QString(file.path).replace(NamePlaceholder, name);
}

bool isPictureFile(const BundleFile& file)
{
    // Rows whose bytes are encoded pictures; only these are encoded, and only these list their
    // pixel sizes in the README.
    return file.container == Container::Png || file.container == Container::Ico || file.container == Container::Icns;
}

bool withLayers(const TIconBundle& bundle) { return bundle.engineDrawsLayers; }

// 48 gives 72, the full-bleed square a 48 px round icon is cut from.
int roundSourceSize(int size) { return size * AdaptiveCanvasDp / AdaptiveVisibleDp; }

// Rounded down by integer division: 512 gives 409 and 192 gives 153.
int maskableFallbackSize(int size) { return size * MaskableSafeZonePercent / 100; }

// The drawings a picture of a file at `size` is made of.
QList<TIconDrawing> drawingsOf(Look look, int size, const TIconBundle& bundle)
{
    const bool layers = withLayers(bundle);
    // This must name each drawing that pictureOf takes for the same look and size.
    // IconBundleDrawings builds the bundle's list from here, and a drawing absent from the bundle
    // makes drawn throw.
    switch (look) {
    case Look::Transparent:
        return {bundle.opaque ? TIconDrawing{TIconLayer::Picture, size} : TransparentDrawing(size, layers)};
    case Look::FullBleed:
    case Look::FullBleedAlpha:
        if (!layers)
            return {{TIconLayer::Picture, size}};
        return {{TIconLayer::Background, size}, {TIconLayer::Foreground, size}};
    case Look::Maskable:
        if (!layers)
            return {{TIconLayer::Picture, maskableFallbackSize(size)}};
        return {{TIconLayer::Background, size}, {TIconLayer::Foreground, size}};
    case Look::Round:
        if (!layers)
            return drawingsOf(Look::Transparent, size, bundle);
        // For a 48 px icon, each layer is drawn at 72, and pictureOf cuts the central 48 from it.
        return {{TIconLayer::Background, roundSourceSize(size)}, {TIconLayer::Foreground, roundSourceSize(size)}};
    case Look::Background:
        return {{TIconLayer::Background, size}};
    case Look::Foreground:
        return {{TIconLayer::Foreground, size}};
    case Look::Monochrome:
        return {{TIconLayer::Monochrome, size}};
    case Look::Dark:
    case Look::Tinted:
        return {{TIconLayer::Foreground, size}, {TIconLayer::Monochrome, size}};
    }
    return {};
}

TIconDrawing svgDrawingOf(const BundleFile& file, const TIconBundle& bundle)
{
    // An SVG row's only size is its drawing size.
    const int size = file.sizes.constFirst();
    if (file.look == Look::Monochrome)
        return {TIconLayer::Monochrome, size, true};
    // The layered icon when the engine draws layers and the bundle is transparent; otherwise the
    // whole picture, background included.
    return {withLayers(bundle) && !bundle.opaque ? TIconLayer::Icon : TIconLayer::Picture, size, true};
}

QString layerName(TIconLayer layer)
{
    switch (layer) {
    case TIconLayer::Picture:
        return u"picture"_qs;
    case TIconLayer::Icon:
        return u"icon"_qs;
    case TIconLayer::Background:
        return u"background"_qs;
    case TIconLayer::Foreground:
        return u"foreground"_qs;
    case TIconLayer::Monochrome:
        return u"monochrome layer"_qs;
    }
    return {};
}

QString drawingName(const TIconDrawing& drawing)
{
    // Both %1 take the size, and %2 and %3 take the layer name and the suffix, as in "512 x 512
    // icon SVG".
    return QStringLiteral("%1 x %1 %2%3").arg(drawing.size).arg(layerName(drawing.layer), drawing.svg ? u" SVG"_qs : QString());
}

QImage drawn(const TIconBundle& bundle, const TIconDrawing& drawing)
{
    // A missing drawing comes back as a null image, whose 0 x 0 size fails this check just as a
    // wrong size does.
    const QImage picture = bundle.pictures.value(drawing);
    if (picture.width() != drawing.size || picture.height() != drawing.size)
        throw SDError(QStringLiteral("the bundle has no %1").arg(drawingName(drawing)));
    return picture;
}

QString drawnSvg(const TIconBundle& bundle, const TIconDrawing& drawing)
{
    // A missing document comes back as an empty string and is taken as absent.
    const QString svg = bundle.svgs.value(drawing);
    if (svg.isEmpty())
        throw SDError(QStringLiteral("the bundle has no %1").arg(drawingName(drawing)));
    return svg;
}

QImage overBackground(const QImage& background, const QImage& foreground)
{
    // The background is converted so that it can be painted on; the foreground is laid over it
    // through its alpha.
    QImage square = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&square);
    painter.drawImage(0, 0, foreground);
    return square;
}

QImage fullBleed(const TIconBundle& bundle, int size)
{
    return overBackground(drawn(bundle, {TIconLayer::Background, size}), drawn(bundle, {TIconLayer::Foreground, size}));
}

// The picture drawn smaller, centred on its own background colour to the edges.
QImage onItsBackground(const QImage& picture, int size)
{
    QImage square(size, size, QImage::Format_RGB32);
    square.fill(BackgroundColourOf(picture));
    QPainter painter(&square);
    // The square is RGB32 with no alpha. When the difference is odd, the extra border pixel goes
    // to the right and bottom: 512 - 409 = 103 gives a margin of 51.
    const int margin = (size - picture.width()) / 2;
    painter.drawImage(margin, margin, picture);
    return square;
}

QImage inCircle(const QImage& square)
{
    // The corners outside the ellipse stay transparent, and antialiasing softens its edge.
    QImage round(square.size(), QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // With the square as a brush, the ellipse shows the square's pixels in their own places.
    painter.setBrush(square);
    painter.drawEllipse(round.rect());
    return round;
}

QImage transparentPicture(const TIconBundle& bundle, int size)
{
    // An opaque bundle keeps the engine's whole picture; otherwise TransparentPicture works on the
    // drawing that TransparentDrawing names for this size.
    if (bundle.opaque)
        return drawn(bundle, {TIconLayer::Picture, size});
    const TIconDrawing drawing = TransparentDrawing(size, withLayers(bundle));
    return TransparentPicture(drawing, drawn(bundle, drawing));
}

QImage pictureOf(const TIconBundle& bundle, Look look, int size)
{
    const bool layers = withLayers(bundle);
    switch (look) {
    case Look::Transparent:
        return transparentPicture(bundle, size);
    // RGB888 drops the alpha channel, which a full-bleed file must not have.
    case Look::FullBleed:
        return (layers ? fullBleed(bundle, size) : drawn(bundle, {TIconLayer::Picture, size}))
            .convertToFormat(QImage::Format_RGB888);
    case Look::FullBleedAlpha:
        return (layers ? fullBleed(bundle, size) : drawn(bundle, {TIconLayer::Picture, size}))
            .convertToFormat(QImage::Format_ARGB32);
    case Look::Maskable:
        return (layers ? fullBleed(bundle, size)
                       : onItsBackground(drawn(bundle, {TIconLayer::Picture, maskableFallbackSize(size)}), size))
            .convertToFormat(QImage::Format_RGB888);
    case Look::Round: {
        if (!layers)
            return transparentPicture(bundle, size);
        // For 48 px the source is 72 and the margin 12, so the central 48 x 48 of the full-bleed
        // square is cut out and then made round.
        const int source = roundSourceSize(size);
        const int margin = (source - size) / 2;
        return inCircle(fullBleed(bundle, source).copy(margin, margin, size, size)).convertToFormat(QImage::Format_ARGB32);
    }
    case Look::Background:
        // The background layer is stored without alpha.
        return drawn(bundle, {TIconLayer::Background, size}).convertToFormat(QImage::Format_RGB888);
    case Look::Foreground:
        return drawn(bundle, {TIconLayer::Foreground, size});
    case Look::Monochrome:
        return drawn(bundle, {TIconLayer::Monochrome, size});
    case Look::Dark:
        return DarkVariant(drawn(bundle, {TIconLayer::Foreground, size}), drawn(bundle, {TIconLayer::Monochrome, size}));
    case Look::Tinted:
        // Built from the dark variant and stored without alpha.
        return TintedVariant(DarkVariant(drawn(bundle, {TIconLayer::Foreground, size}),
                                         drawn(bundle, {TIconLayer::Monochrome, size})))
            .convertToFormat(QImage::Format_RGB888);
    }
    return {};
}

// Each picture the files need, made and encoded once however many files hold
// it, all at once on the machine's cores.
class EncodedPictures {
public:
    // Throws SDError when the bundle lacks a drawing or an SVG document.
    explicit EncodedPictures(const TIconBundle& bundle)
    {
        // Checks every drawing and document first, so a missing one throws here, on the calling
        // thread, before any encoding starts.
        for (const TIconDrawing& drawing : IconBundleDrawings(bundle))
            if (drawing.svg)
                drawnSvg(bundle, drawing);
            else
                drawn(bundle, drawing);
        // Each (look, size) is listed once: Transparent at 32 px serves icon.ico, favicon.ico,
        // hicolor/32x32 and catalogue images, yet is made one time.
        QList<Key> needed;
        for (const BundleFile& file : bundleFiles())
            if (isPictureFile(file) && isWritten(file, bundle))
                for (const int size : file.sizes)
                    if (!needed.contains(Key{file.look, size}))
                        needed.append({file.look, size});
        // blockingMapped keeps the input order, so pngs[i] belongs to needed[i], and it returns
        // only when every picture is encoded.
        const QList<QByteArray> pngs = QtConcurrent::blockingMapped(needed, [&bundle](const Key& key) {
            QImage image = pictureOf(bundle, key.first, key.second);
            // Provenance is attached only when the bundle carries metadata.
            if (bundle.metadata)
                AttachProvenance(image, bundle.provenance);
            return EncodePngStream(image, image);
        });
        for (qsizetype i = 0; i < needed.size(); ++i)
            FPngs.insert(needed[i], pngs[i]);
    }

    // An unknown look or size gives an empty array, which the container builders and filesOf turn
    // into a failure.
    QByteArray Png(const BundleFile& file, int size) const { return FPngs.value({file.look, size}); }

private:
    using Key = std::pair<Look, int>;
    // The encoded PNG of each needed (look, size).
    QMap<Key, QByteArray> FPngs;
};

QByteArray containerBytes(const EncodedPictures& encoded, const BundleFile& file)
{
    // One entry per size, in the row's order. ICO keeps that order, ICNS reorders the entries by
    // entry type, and a PNG takes its only entry.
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

QString platformName(Platform platform)
{
    switch (platform) {
    case Platform::Windows:
        return u"Windows"_qs;
    case Platform::MacOs:
        return u"macOS"_qs;
    case Platform::Ios:
        return u"iOS and the app stores"_qs;
    case Platform::Linux:
        return u"Linux desktops"_qs;
    case Platform::Web:
        return u"Web"_qs;
    case Platform::Android:
        return u"Android"_qs;
    case Platform::Anywhere:
        return u"Anywhere"_qs;
    }
    return {};
}

QByteArray readmeText(const TIconBundle& bundle)
{
    const IconProvenance& made = bundle.provenance;
    QString text = QStringLiteral("App icons made by %1\n\n").arg(made.programVersion);
    if (bundle.metadata)
        text += QStringLiteral("Prompt: %1\nNegative prompt: %2\nSeed: %3\nEngine: %4\n\n")
                    .arg(QuotedText(made.prompt), QuotedText(made.negativePrompt), QString::number(made.seed),
                         QuotedText(made.engineLibrary));
    text += QStringLiteral("Each size was drawn by the engine at that size; %1.\n")
                .arg(bundle.opaque ? u"every file keeps the engine's background"_qs
                                   : u"the background is transparent except where noted"_qs);
    // A heading is written whenever a file's platform differs from that of the previous written
    // file, so a platform whose rows are not consecutive gets a heading for each run.
    std::optional<Platform> platform;
    for (const BundleFile& file : bundleFiles()) {
        if (!isWritten(file, bundle))
            continue;
        if (platform != file.platform) {
            platform = file.platform;
            text += QStringLiteral("\n%1\n").arg(platformName(file.platform));
        }
        QStringList sizes;
        for (const int size : file.sizes)
            sizes.append(QString::number(size));
        // Only picture rows list their sizes, as in "; 16, 32, 48 px".
        const bool pixels = isPictureFile(file);
        text += QStringLiteral("  %1\n      %2%3\n")
                    .arg(pathOf(file, bundle.name), QLatin1StringView(file.purpose),
                         pixels ? QStringLiteral("; %1 px").arg(sizes.join(u", ")) : QString());
    }
    // %1 is the icon name for the desktop entry, and %2 is the SVG favicon link, written only
    // under the same condition isWritten applies to favicon.svg.
    text += QStringLiteral(
        "\nIn a web page's head:\n"
        "    <link rel=\"icon\" href=\"/favicon.ico\" sizes=\"16x16 32x32 48x48\">\n"
        "%2"
        "    <link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
        "    <link rel=\"manifest\" href=\"/manifest.webmanifest\">\n"
        "manifest-icons.json is not a whole manifest: copy its \"icons\" member into the site's\n"
        "    manifest.webmanifest beside its \"name\", \"start_url\" and \"display\", with the\n"
        "    \"src\" paths as the site serves the pictures.\n"
        "Linux: copy hicolor/ into /usr/share/icons/ (or ~/.local/share/icons/) and name the icon\n"
        "    Icon=%1 in the program's desktop entry.\n"
        "Android: copy the mipmap-* folders into the app's res/ folder; the manifest names\n"
        "    android:icon=\"@mipmap/ic_launcher\" and android:roundIcon=\"@mipmap/ic_launcher_round\".\n"
        "Apple: copy AppIcon.appiconset into the app's asset catalogue (a folder ending in .xcassets).\n"
        "Windows: copy windows/ into the package's Assets folder and name each logo in its manifest\n"
        "    without the scale (Assets\\Square150x150Logo.png).\n")
                .arg(bundle.name,
                     bundle.engineDrawsSvg || bundle.engineDrawsLayers
                         ? u"    <link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n"_qs
                         : QString());
    return text.toUtf8();
}

// The file's content; the record is of the files made before it.
QByteArray bytesOf(const TIconBundle& bundle, const EncodedPictures& encoded, const BundleFile& file,
                   const QList<TFolderFile>& madeBefore)
{
    switch (file.container) {
    case Container::Text:
        // Only Text rows set text.
        return file.text(bundle);
    case Container::Svg:
        return drawnSvg(bundle, svgDrawingOf(file, bundle)).toUtf8();
    case Container::Record:
        return BundleRecordText(madeBefore);
    default:
        return containerBytes(encoded, file);
    }
}

// Every file of the bundle with its content, in the order of bundleFiles, the record last.
QList<TFolderFile> filesOf(const TIconBundle& bundle)
{
    // All pictures are encoded before any file's bytes are made, so a missing drawing throws
    // before the first file.
    const EncodedPictures encoded(bundle);
    QList<TFolderFile> files;
    for (const BundleFile& file : bundleFiles()) {
        if (!isWritten(file, bundle))
            continue;
        const QString path = pathOf(file, bundle.name);
        // files holds the files made so far, which the record row needs.
        const QByteArray bytes = bytesOf(bundle, encoded, file, files);
        // An empty result means a picture or container step failed, such as a PNG that could not
        // be encoded.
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

bool isIdElement(const QString& element)
{
    // The first character may be any Unicode letter, but the check below admits only ASCII, so an
    // element starting with é is rejected as well.
    if (element.isEmpty() || !(element[0].isLetter() || element[0] == u'_'))
        return false;
    return std::all_of(element.cbegin(), element.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'-';
    });
}

// An application id of the desktop entry rules: two or more elements joined by
// dots, each of ASCII letters, digits, "_" and "-", not starting with a digit.
bool isReverseDnsId(const QString& text)
{
    constexpr qsizetype LongestId = 255;
    const QStringList elements = text.split(u'.');
    // org.example.Notes has 17 characters and three valid elements; "Notes" alone, or "a..b" with
    // its empty element, is not an id.
    return text.size() <= LongestId && elements.size() >= 2 && std::all_of(elements.cbegin(), elements.cend(), isIdElement);
}

// Latin letters that no accent removal makes plain.
QString plainLetters(QChar c)
{
    // The keys are lowercase because IconBundleName lowers the text first, so Æ becomes æ and then
    // ae.
    static const QHash<QChar, QString> letters{{u'ß', u"ss"_qs}, {u'æ', u"ae"_qs}, {u'œ', u"oe"_qs},
                                               {u'ø', u"o"_qs},  {u'đ', u"d"_qs},  {u'ð', u"d"_qs},
                                               {u'þ', u"th"_qs}, {u'ł', u"l"_qs},  {u'ı', u"i"_qs}};
    return letters.value(c);
}

} // namespace

QList<TIconDrawing> IconBundleDrawings(const TIconBundle& bundle)
{
    // The sets merge drawings that several files share.
    QSet<TIconDrawing> pictures;
    QSet<TIconDrawing> svgs;
    for (const BundleFile& file : bundleFiles()) {
        if (!isWritten(file, bundle))
            continue;
        if (file.container == Container::Svg)
            svgs.insert(svgDrawingOf(file, bundle));
        else if (isPictureFile(file))
            for (const int size : file.sizes)
                for (const TIconDrawing& drawing : drawingsOf(file.look, size, bundle))
                    pictures.insert(drawing);
    }
    QList<TIconDrawing> drawings = pictures.values();
    QList<TIconDrawing> documents = svgs.values();
    // Sorting by size and then layer gives a fixed order despite the sets; pictures come first and
    // SVG documents after them.
    const auto smallestFirst = [](const TIconDrawing& a, const TIconDrawing& b) {
        return std::pair(a.size, a.layer) < std::pair(b.size, b.layer);
    };
    std::sort(drawings.begin(), drawings.end(), smallestFirst);
    std::sort(documents.begin(), documents.end(), smallestFirst);
    return drawings + documents;
}

QString IconBundleName(const QString& text)
{
    // A reverse-DNS id is used as it is, case included.
    if (isReverseDnsId(text))
        return text;
    QString name;
    // NFKD splits an accented letter into a base letter and combining marks, which are dropped
    // below: "Café Notes!" becomes cafe-notes- and, once trimmed, cafe-notes.
    for (const QChar c : text.toLower().normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        const QString plain = plainLetters(c);
        // Any other character, such as a space or punctuation, becomes a hyphen; runs of hyphens
        // are collapsed next.
        name += kept ? QString(c) : plain.isEmpty() ? u"-"_qs : plain;
    }
    while (name.contains(u"--"_qs))
        name.replace(u"--"_qs, u"-"_qs);
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    while (name.endsWith(u'-'))
        name.chop(1);
    // A name that is empty or made only of underscores is refused.
    if (!std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c != u'_'; }))
        throw SDError(QStringLiteral("cannot make a file name of \"%1\" for the icon: it has no Latin letter or digit; "
                                     "name the icon with Latin letters or digits, or a reverse-DNS id such as "
                                     "org.example.Notes")
                          .arg(text));
    return name;
}

QString IconBundleNameForFolder(const QString& folder)
{
    // cleanPath drops a trailing separator so that the last component is the folder's name:
    // /home/me/My Icons/ gives my-icons.
    return IconBundleName(QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName());
}

QStringList IconBundleFiles(const TIconBundle& bundle)
{
    QStringList paths;
    // Paths in table order, with the record last and NAME already replaced.
    for (const BundleFile& file : bundleFiles())
        if (isWritten(file, bundle))
            paths.append(pathOf(file, bundle.name));
    return paths;
}

QList<TForeignEntry> ForeignEntriesOfBundleFolder(const QString& folder, const QString& name)
{
    // A bundle claiming every ability, so the scan is given each file that any bundle of this name
    // can write.
    TIconBundle everyFile;
    everyFile.name = name;
    everyFile.engineDrawsSvg = true;
    everyFile.engineDrawsLayers = true;
    return ScanBundleFolder(folder, IconBundleFiles(everyFile), RecordName).foreign;
}

void WriteIconBundle(const QString& folder, const TIconBundle& bundle, bool replaceForeign)
{
    // All contents are made first, so a failure throws before the folder is scanned or touched.
    const QList<TFolderFile> files = filesOf(bundle);
    QStringList paths;
    for (const TFolderFile& file : files)
        paths.append(file.path);
    const TBundleFolder target = ScanBundleFolder(folder, paths, RecordName);
    // Foreign entries stop the write unless the caller allows replacing them; the message lists
    // them.
    if (!target.foreign.isEmpty() && !replaceForeign)
        throw SDError(foreignFilesMessage(target));
    // Foreign entries not marked replaced are carried into the new folder; every other entry of
    // the old folder is dropped.
    QStringList kept;
    for (const TForeignEntry& entry : target.foreign)
        if (!entry.replaced)
            kept.append(entry.path);
    ReplaceFolder(target.path, files, kept);
}
