#include "IcnsEncoder.h"
#include "IcoEncoder.h"
#include "IconBundle.h"
#include "IconFileReader.h"
#include "PngStream.h"
#include "SDError.h"

#include <QColor>
#include <QDirIterator>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A square of one colour per size, so each entry shows which picture it holds.
QImage square(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(size % 360, 200, 220, size == 16 ? 128 : 255));
    return image;
}

QJsonArray rgba(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)}; }

QByteArray encodedInTemporaryFile(const QByteArray& bytes, const QString& suffix, QString& path)
{
    auto* file = new QTemporaryFile(QDir::temp().filePath("icon-XXXXXX." + suffix), qApp);
    if (!file->open() || file->write(bytes) != bytes.size())
        return {};
    file->flush();
    path = file->fileName();
    return bytes;
}

// A PNG entry of square(size) for each size.
QList<TPngEntry> pngEntries(const QList<int>& sizes)
{
    QList<TPngEntry> entries;
    for (const int size : sizes)
        entries.append({size, EncodePngStream(square(size), QImage())});
    return entries;
}

using Encoder = std::function<QByteArray(const QList<TPngEntry>&)>;

const QRgb Ground = qRgb(200, 200, 200);
const QRgb Tile = qRgb(40, 90, 160);

// What the engine draws: a tile over the middle half on a flat ground.
QImage enginePicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Ground);
    QPainter(&image).fillRect(size / 4, size / 4, size / 2, size / 2, QColor(Tile));
    return image;
}

TIconBundle sampleBundle(bool withSvg)
{
    TIconBundle bundle;
    bundle.name = u"piggy-bank"_qs;
    bundle.provenance = {u"piggy bank %1"_qs, u"text"_qs, 7, u"libengine.so"_qs, u"Vantorel 9.9"_qs};
    for (const int size : IconBundleSizes())
        bundle.pictures.insert(size, enginePicture(size));
    if (withSvg)
        bundle.svg = uR"(<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">)"
                     uR"(<rect width="1024" height="1024" fill="#c8c8c8"/></svg>)"_qs;
    return bundle;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

struct ExpectedFile {
    QString path;
    QList<int> pixelSizes;
    bool opaque; // RGB without alpha channel; otherwise RGBA with cleared corners
};

// Every picture file of a bundle named piggy-bank, as a user's platform wants it.
const QList<ExpectedFile> ExpectedPictureFiles{
    {u"icon.ico"_qs, {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}, false},
    {u"icon.icns"_qs, {16, 32, 32, 64, 128, 256, 256, 512, 512, 1024}, false},
    {u"hicolor/16x16/apps/piggy-bank.png"_qs, {16}, false},
    {u"hicolor/22x22/apps/piggy-bank.png"_qs, {22}, false},
    {u"hicolor/24x24/apps/piggy-bank.png"_qs, {24}, false},
    {u"hicolor/32x32/apps/piggy-bank.png"_qs, {32}, false},
    {u"hicolor/48x48/apps/piggy-bank.png"_qs, {48}, false},
    {u"hicolor/64x64/apps/piggy-bank.png"_qs, {64}, false},
    {u"hicolor/128x128/apps/piggy-bank.png"_qs, {128}, false},
    {u"hicolor/256x256/apps/piggy-bank.png"_qs, {256}, false},
    {u"hicolor/512x512/apps/piggy-bank.png"_qs, {512}, false},
    {u"favicon.ico"_qs, {16, 32, 48}, false},
    {u"apple-touch-icon.png"_qs, {180}, true},
    {u"icon-192.png"_qs, {192}, false},
    {u"icon-512.png"_qs, {512}, false},
    {u"icon-maskable-512.png"_qs, {512}, true},
    {u"mipmap-mdpi/ic_launcher.png"_qs, {48}, false},
    {u"mipmap-hdpi/ic_launcher.png"_qs, {72}, false},
    {u"mipmap-xhdpi/ic_launcher.png"_qs, {96}, false},
    {u"mipmap-xxhdpi/ic_launcher.png"_qs, {144}, false},
    {u"mipmap-xxxhdpi/ic_launcher.png"_qs, {192}, false},
    {u"store-icon-512.png"_qs, {512}, true},
    {u"store-icon-1024.png"_qs, {1024}, true},
};

const QStringList SvgFiles{u"hicolor/scalable/apps/piggy-bank.svg"_qs, u"icon.svg"_qs};
const QStringList TextFiles{u"README.txt"_qs, u"manifest.webmanifest"_qs};

} // namespace

Q_DECLARE_METATYPE(Encoder)
Q_DECLARE_METATYPE(TPngEntry)

class IconFilesTest : public QObject {
    Q_OBJECT

private slots:
    void containersHoldEveryPictureForAReader_data();
    void containersHoldEveryPictureForAReader();
    void containersRefuseUnfitEntries_data();
    void containersRefuseUnfitEntries();

    void bundleHoldsEveryPlatformsFiles_data();
    void bundleHoldsEveryPlatformsFiles();
    void bundlePicturesReadBackWithTheirSizesAndAlpha();
    void maskableIconKeepsThePictureInTheSafeZone();
    void bundleTextNamesTheFilesAndHowTheyWereMade();
    void bundleWithoutAPictureOfASizeFails();
    void bundleNameIsAFreedesktopIconName_data();
    void bundleNameIsAFreedesktopIconName();

private:
    QTemporaryDir FDir;
};

void IconFilesTest::containersHoldEveryPictureForAReader_data()
{
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QList<int>>("sizes");
    // Each frame Pillow should find: point size, scale, pixel size.
    QTest::addColumn<QList<QList<int>>>("frames");

    QTest::newRow("icns, every size") << Encoder(IcnsOfPngEntries) << "icns" << QList<int>{16, 32, 64, 128, 256, 512, 1024}
                                      << QList<QList<int>>{{16, 1, 16},   {16, 2, 32},   {32, 1, 32},
                                                           {32, 2, 64},   {128, 1, 128}, {128, 2, 256},
                                                           {256, 1, 256}, {256, 2, 512}, {512, 1, 512},
                                                           {512, 2, 1024}};
    QTest::newRow("icns, two sizes") << Encoder(IcnsOfPngEntries) << "icns" << QList<int>{128, 16}
                                     << QList<QList<int>>{{16, 1, 16}, {128, 1, 128}};
    QTest::newRow("ico, 16 to 256") << Encoder(IcoOfPngEntries) << "ico"
                                    << QList<int>{16, 20, 24, 32, 40, 48, 64, 96, 128, 256}
                                    << QList<QList<int>>{{16, 1, 16},   {20, 1, 20},  {24, 1, 24},  {32, 1, 32},
                                                         {40, 1, 40},   {48, 1, 48},  {64, 1, 64},  {96, 1, 96},
                                                         {128, 1, 128}, {256, 1, 256}};
}

void IconFilesTest::containersHoldEveryPictureForAReader()
{
    QFETCH(Encoder, encode);
    QFETCH(QString, suffix);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<QList<int>>, frames);

    QString path;
    QVERIFY(!encodedInTemporaryFile(encode(pngEntries(sizes)), suffix, path).isEmpty());
    const QJsonArray files = describeIconFiles({path});
    QCOMPARE(files.size(), 1);
    const QJsonArray read = files[0].toObject()["frames"].toArray();
    QCOMPARE(read.size(), frames.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonObject frame = read[i].toObject();
        const int points = frames[i][0], scale = frames[i][1], pixels = frames[i][2];
        QCOMPARE(frame["size"].toArray(), (QJsonArray{points, points}));
        QCOMPARE(frame["scale"].toInt(), scale);
        QCOMPARE(frame["pixels"].toArray(), (QJsonArray{pixels, pixels}));
        QCOMPARE(frame["mode"].toString(), "RGBA");
        QCOMPARE(frame["centre"].toArray(), rgba(square(pixels).pixel(0, 0)));
    }
}

void IconFilesTest::containersRefuseUnfitEntries_data()
{
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QList<TPngEntry>>("entries");

    const QByteArray png = EncodePngStream(square(16), QImage());
    QTest::newRow("icns, none") << Encoder(IcnsOfPngEntries) << QList<TPngEntry>{};
    QTest::newRow("icns, size without entry") << Encoder(IcnsOfPngEntries) << pngEntries({16, 48});
    QTest::newRow("icns, size twice") << Encoder(IcnsOfPngEntries) << pngEntries({32, 32});
    QTest::newRow("icns, empty stream") << Encoder(IcnsOfPngEntries) << QList<TPngEntry>{{32, {}}};
    QTest::newRow("ico, none") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{};
    QTest::newRow("ico, above 256") << Encoder(IcoOfPngEntries) << pngEntries({16, 512});
    QTest::newRow("ico, size 0") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{{0, png}};
    QTest::newRow("ico, empty stream") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{{16, {}}};
}

void IconFilesTest::containersRefuseUnfitEntries()
{
    QFETCH(Encoder, encode);
    QFETCH(QList<TPngEntry>, entries);
    QVERIFY(encode(entries).isEmpty());
}

void IconFilesTest::bundleHoldsEveryPlatformsFiles_data()
{
    QTest::addColumn<bool>("withSvg");
    QTest::newRow("engine with SVG") << true;
    QTest::newRow("engine without SVG") << false;
}

void IconFilesTest::bundleHoldsEveryPlatformsFiles()
{
    QFETCH(bool, withSvg);
    const QString folder = FDir.filePath(withSvg ? "with-svg/out" : "without-svg/out");
    WriteIconBundle(folder, sampleBundle(withSvg));

    QStringList expected = TextFiles;
    for (const ExpectedFile& file : ExpectedPictureFiles)
        expected.append(file.path);
    if (withSvg)
        expected += SvgFiles;
    expected.sort();
    QCOMPARE(filesUnder(folder), expected);
    QStringList listed = IconBundleFiles(u"piggy-bank"_qs, withSvg);
    listed.sort();
    QCOMPARE(listed, expected);

    if (!withSvg)
        return;
    for (const QString& svg : SvgFiles) {
        QSvgRenderer renderer(QDir(folder).filePath(svg));
        QVERIFY2(renderer.isValid(), qPrintable(svg));
        QCOMPARE(renderer.defaultSize(), QSize(1024, 1024));
        QProcess rsvg;
        rsvg.start(u"rsvg-convert"_qs, {u"-w"_qs, u"64"_qs, u"-o"_qs, FDir.filePath("rendered.png"),
                                        QDir(folder).filePath(svg)});
        QVERIFY2(rsvg.waitForFinished(60000) && rsvg.exitCode() == 0, rsvg.readAllStandardError().constData());
        QCOMPARE(QImage(FDir.filePath("rendered.png")).size(), QSize(64, 64));
    }
}

void IconFilesTest::bundlePicturesReadBackWithTheirSizesAndAlpha()
{
    const QString folder = FDir.filePath("alpha");
    WriteIconBundle(folder, sampleBundle(false));
    QStringList paths;
    for (const ExpectedFile& file : ExpectedPictureFiles)
        paths.append(QDir(folder).filePath(file.path));
    const QJsonArray read = describeIconFiles(paths);
    QCOMPARE(read.size(), ExpectedPictureFiles.size());

    for (qsizetype i = 0; i < read.size(); ++i) {
        const ExpectedFile& expected = ExpectedPictureFiles[i];
        const QJsonArray frames = read[i].toObject()["frames"].toArray();
        QList<int> pixelSizes;
        for (const QJsonValue& frame : frames) {
            const QJsonObject f = frame.toObject();
            pixelSizes.append(f["pixels"].toArray()[0].toInt());
            QCOMPARE(f["pixels"].toArray()[1].toInt(), pixelSizes.constLast());
            QVERIFY2(f["mode"].toString() == (expected.opaque ? "RGB" : "RGBA"), qPrintable(expected.path));
            QCOMPARE(f["minAlpha"].toInt(), expected.opaque ? 255 : 0);
            QCOMPARE(f["centre"].toArray(), rgba(Tile));
        }
        QCOMPARE(pixelSizes, expected.pixelSizes);
    }
}

void IconFilesTest::maskableIconKeepsThePictureInTheSafeZone()
{
    const QString folder = FDir.filePath("maskable");
    WriteIconBundle(folder, sampleBundle(false));
    const QImage maskable = QImage(QDir(folder).filePath("icon-maskable-512.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(maskable.size(), QSize(512, 512));
    // Outside the central 80% only the ground shows, full bleed.
    const QRect safeZone(51, 51, 410, 410);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (!safeZone.contains(x, y) && maskable.pixel(x, y) != (Ground | 0xFF000000u))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the safe zone is not the ground").arg(x).arg(y)));
    QCOMPARE(maskable.pixel(256, 256), Tile | 0xFF000000u);
}

void IconFilesTest::bundleTextNamesTheFilesAndHowTheyWereMade()
{
    const QString folder = FDir.filePath("text");
    WriteIconBundle(folder, sampleBundle(true));

    QFile readme(QDir(folder).filePath("README.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const QString& expected : {u"Prompt: piggy bank %1\n"_qs, u"Negative prompt: text\n"_qs, u"Seed: 7\n"_qs,
                                    u"Engine: libengine.so\n"_qs, u"Vantorel 9.9"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& file : IconBundleFiles(u"piggy-bank"_qs, true))
        QVERIFY2(text.contains(file + u'\n'), qPrintable(file));

    QFile manifestFile(QDir(folder).filePath("manifest.webmanifest"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonArray icons = QJsonDocument::fromJson(manifestFile.readAll()).object()["icons"].toArray();
    QCOMPARE(icons.size(), 3);
    for (const QJsonValue& icon : icons) {
        const QImage image(QDir(folder).filePath(icon["src"].toString()));
        QCOMPARE(icon["sizes"].toString(), QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    QCOMPARE(icons[2]["purpose"].toString(), "maskable");

    const QImage png(QDir(folder).filePath("icon-512.png"));
    QCOMPARE(png.text("Prompt"), "piggy bank %1");
    QCOMPARE(png.text("Seed"), "7");
}

void IconFilesTest::bundleWithoutAPictureOfASizeFails()
{
    TIconBundle bundle = sampleBundle(false);
    bundle.pictures.remove(1024);
    try {
        WriteIconBundle(FDir.filePath("incomplete"), bundle);
        QFAIL("nothing thrown");
    } catch (const SDError& error) {
        QCOMPARE(error.message(), "the bundle has no 1024 x 1024 picture");
    }
}

void IconFilesTest::bundleNameIsAFreedesktopIconName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("kept") << "notes_2-go" << "notes_2-go";
    QTest::newRow("spaces and case") << "Piggy Bank" << "piggy-bank";
    QTest::newRow("path and dots") << "../my.app/" << "my-app";
    QTest::newRow("nothing left") << "éé!" << "icon";
}

void IconFilesTest::bundleNameIsAFreedesktopIconName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(IconBundleName(text), name);
}

QTEST_MAIN(IconFilesTest)
#include "IconFilesTest.moc"
