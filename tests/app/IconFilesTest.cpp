#include "IcnsEncoder.h"
#include "IcoEncoder.h"
#include "IconBundle.h"
#include "FolderTree.h"
#include "IconFileReader.h"
#include "PngStream.h"
#include "SDError.h"
#include "WriteFaults.h"
#include "WriteFile.h"

#include <QColor>
#include <QDirIterator>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

namespace {

// A square of one colour per size, so each entry shows which picture it holds.
QImage square(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(size % 360, 200, 220, size == 16 ? 128 : 255));
    return image;
}

QJsonArray rgba(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)}; }

// A pixel Pillow read is the expected one; any colour is as clear as another.
bool isPixel(const QJsonValue& read, QRgb expected)
{
    return qAlpha(expected) == 0 ? read[3].toInt() == 0 : read.toArray() == rgba(expected);
}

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
const QRgb Fill = qRgb(230, 120, 30);
const QRgb Ink = qRgb(20, 160, 90);
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Clear = qRgba(0, 0, 0, 0);

// The fixture's drawings of an engine: its picture is a tile over the middle
// half on a flat ground; the icon the same tile on nothing; the background one
// colour to the edges; the foreground and monochrome layers a square over the
// central 40%.
QImage drawing(TIconLayer layer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(layer == TIconLayer::Picture ? Ground : layer == TIconLayer::Background ? Fill : Clear);
    const QRgb mark = layer == TIconLayer::Foreground ? Ink : layer == TIconLayer::Monochrome ? White : Tile;
    QPainter painter(&image);
    if (layer == TIconLayer::Picture || layer == TIconLayer::Icon)
        painter.fillRect(size / 4, size / 4, size / 2, size / 2, QColor(mark));
    else if (layer != TIconLayer::Background)
        painter.fillRect(size * 3 / 10, size * 3 / 10, size - 2 * (size * 3 / 10), size - 2 * (size * 3 / 10),
                         QColor(mark));
    return image;
}

QString svgDocument(const TIconDrawing& drawing)
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" id="layer%1" width="%2" height="%2" )"
                          R"(viewBox="0 0 %2 %2"><circle cx="%3" cy="%3" r="%3"/></svg>)")
        .arg(int(drawing.layer))
        .arg(drawing.size)
        .arg(drawing.size / 2.0);
}

enum class Engine { LayersAndSvg, SvgOnly, PicturesOnly };

TIconBundle sampleBundle(Engine engine, bool opaque = false)
{
    TIconBundle bundle;
    bundle.name = u"piggy-bank"_qs;
    bundle.provenance = {u"piggy bank %1"_qs, u"text"_qs, 7, u"libengine.so"_qs, u"Vantorel 9.9"_qs};
    bundle.opaque = opaque;
    bundle.engineDrawsSvg = engine != Engine::PicturesOnly;
    bundle.engineDrawsLayers = engine == Engine::LayersAndSvg;
    for (const TIconDrawing& job : IconBundleDrawings(bundle)) {
        if (job.svg)
            bundle.svgs.insert(job, svgDocument(job));
        else
            bundle.pictures.insert(job, drawing(job.layer, job.size));
    }
    return bundle;
}

// The sample bundle without the transparent background, quicker to write where the pictures do not matter.
TIconBundle opaqueBundle()
{
    return sampleBundle(Engine::LayersAndSvg, true);
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// What Pillow should read in a picture file of a bundle named piggy-bank.
struct ExpectedFile {
    QString path;
    QList<int> pixelSizes;
    const char* mode;
    QRgb corner;
    QRgb centre;
};

QList<ExpectedFile> windowsLogos(const char* logo, const QList<int>& sizes)
{
    QList<ExpectedFile> files;
    const int scales[] = {100, 125, 150, 200, 400};
    for (qsizetype i = 0; i < sizes.size(); ++i)
        files.append({QStringLiteral("windows/%1.scale-%2.png").arg(QLatin1StringView(logo)).arg(scales[i]),
                      {sizes[i]}, "RGBA", Clear, Tile});
    return files;
}

// Every picture file an engine with layers gives.
QList<ExpectedFile> layeredPictureFiles()
{
    QList<ExpectedFile> files{
        {u"icon.ico"_qs, {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}, "RGBA", Clear, Tile},
        {u"windows/Square44x44Logo.targetsize-16_altform-unplated.png"_qs, {16}, "RGBA", Clear, Tile},
        {u"windows/Square44x44Logo.targetsize-24_altform-unplated.png"_qs, {24}, "RGBA", Clear, Tile},
        {u"windows/Square44x44Logo.targetsize-32_altform-unplated.png"_qs, {32}, "RGBA", Clear, Tile},
        {u"windows/Square44x44Logo.targetsize-48_altform-unplated.png"_qs, {48}, "RGBA", Clear, Tile},
        {u"windows/Square44x44Logo.targetsize-256_altform-unplated.png"_qs, {256}, "RGBA", Clear, Tile},
        {u"icon.icns"_qs, {16, 32, 32, 64, 128, 256, 256, 512, 512, 1024}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon-1024.png"_qs, {1024}, "RGB", Fill, Ink},
        {u"AppIcon.appiconset/icon-1024-dark.png"_qs, {1024}, "RGBA", Clear, Ink},
        {u"AppIcon.appiconset/icon-1024-tinted.png"_qs, {1024}, "RGB", Black, White},
        {u"AppIcon.appiconset/icon_16x16.png"_qs, {16}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_16x16@2x.png"_qs, {32}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_32x32.png"_qs, {32}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_32x32@2x.png"_qs, {64}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_128x128.png"_qs, {128}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_128x128@2x.png"_qs, {256}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_256x256.png"_qs, {256}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_256x256@2x.png"_qs, {512}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_512x512.png"_qs, {512}, "RGBA", Clear, Tile},
        {u"AppIcon.appiconset/icon_512x512@2x.png"_qs, {1024}, "RGBA", Clear, Tile},
        {u"store-icon-1024.png"_qs, {1024}, "RGB", Fill, Ink},
        {u"favicon.ico"_qs, {16, 32, 48}, "RGBA", Clear, Tile},
        {u"apple-touch-icon.png"_qs, {180}, "RGB", Fill, Ink},
        {u"icon-192.png"_qs, {192}, "RGBA", Clear, Tile},
        {u"icon-512.png"_qs, {512}, "RGBA", Clear, Tile},
        {u"icon-maskable-512.png"_qs, {512}, "RGB", Fill, Ink},
        {u"store-icon-512.png"_qs, {512}, "RGBA", Fill, Ink},
    };
    files += windowsLogos("Square44x44Logo", {44, 55, 66, 88, 176});
    files += windowsLogos("Square71x71Logo", {71, 89, 107, 142, 284});
    files += windowsLogos("Square150x150Logo", {150, 188, 225, 300, 600});
    files += windowsLogos("Square310x310Logo", {310, 388, 465, 620}); // 1240 is more than the engine draws
    files += windowsLogos("StoreLogo", {50, 63, 75, 100, 200});
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        files.append({QStringLiteral("hicolor/%1x%1/apps/piggy-bank.png").arg(size), {size}, "RGBA", Clear, Tile});
    const QList<std::tuple<const char*, int, int>> densities{
        {"mdpi", 48, 108}, {"hdpi", 72, 162}, {"xhdpi", 96, 216}, {"xxhdpi", 144, 324}, {"xxxhdpi", 192, 432}};
    for (const auto& [density, launcher, layer] : densities) {
        const QString folder = QStringLiteral("mipmap-%1/").arg(QLatin1StringView(density));
        files.append({folder + "ic_launcher.png", {launcher}, "RGBA", Clear, Tile});
        files.append({folder + "ic_launcher_round.png", {launcher}, "RGBA", Clear, Ink});
        files.append({folder + "ic_launcher_foreground.png", {layer}, "RGBA", Clear, Ink});
        files.append({folder + "ic_launcher_background.png", {layer}, "RGB", Fill, Fill});
        files.append({folder + "ic_launcher_monochrome.png", {layer}, "RGBA", Clear, White});
    }
    return files;
}

const QStringList LayeredTextAndSvgFiles{u"AppIcon.appiconset/Contents.json"_qs,
                                         u"README.txt"_qs,
                                         u"bundle.sha256"_qs,
                                         u"favicon.svg"_qs,
                                         u"hicolor/scalable/apps/piggy-bank.svg"_qs,
                                         u"hicolor/symbolic/apps/piggy-bank-symbolic.svg"_qs,
                                         u"icon.svg"_qs,
                                         u"manifest-icons.json"_qs,
                                         u"mipmap-anydpi-v26/ic_launcher.xml"_qs,
                                         u"mipmap-anydpi-v26/ic_launcher_round.xml"_qs};

// The files an engine without layers gives: no adaptive layers, no dark,
// tinted or symbolic icons.
bool needsLayers(const QString& path)
{
    return path.contains("_foreground") || path.contains("_background") || path.contains("_monochrome") ||
           path.contains("-dark") || path.contains("-tinted") || path.contains("symbolic") ||
           path.contains("anydpi");
}

QStringList expectedFiles(Engine engine)
{
    QStringList files;
    for (const ExpectedFile& file : layeredPictureFiles())
        files.append(file.path);
    files += LayeredTextAndSvgFiles;
    QStringList kept;
    for (const QString& file : files)
        if ((engine == Engine::LayersAndSvg || !needsLayers(file)) &&
            (engine != Engine::PicturesOnly || !file.endsWith(".svg")))
            kept.append(file);
    kept.sort();
    return kept;
}

QJsonObject describedFile(const QString& path)
{
    const QJsonArray described = describeIconFiles({path});
    return described.isEmpty() ? QJsonObject() : described[0].toObject();
}

QString thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SDError& error) {
        return error.message();
    }
    return {};
}

QStringList readmeLines(const QString& folder)
{
    QFile readme(QDir(folder).filePath("README.txt"));
    return readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()).split(u'\n') : QStringList();
}

// A bundle's folder `app` as a user may have it before a bundle is written
// there, and `outside`, where its links lead.
void prepareFolder(const QString& root, const QString& setup)
{
    const QDir dir(root);
    QVERIFY(dir.mkpath("outside/icons"));
    writeFile(dir.filePath("outside/secret.txt"), "not the bundle's");
    writeFile(dir.filePath("outside/icons/keep.png"), "not the bundle's either");
    const QString app = dir.filePath("app");
    if (setup.startsWith("earlier bundle"))
        WriteIconBundle(app, opaqueBundle());
    if (setup == "earlier bundle, README edited") {
        QFile readme(QDir(app).filePath("README.txt"));
        QVERIFY(readme.open(QIODevice::Append));
        readme.write("my notes\n");
    }
    if (setup == "earlier bundle without its record")
        QVERIFY(QFile::remove(QDir(app).filePath("bundle.sha256")));
    if (setup == "other files") {
        QVERIFY(dir.mkpath("app/docs") && dir.mkpath("app/hicolor"));
        writeFile(dir.filePath("app/README.txt"), "the project's own README");
        writeFile(dir.filePath("app/notes.txt"), "notes");
        writeFile(dir.filePath("app/docs/guide.txt"), "guide");
        writeFile(dir.filePath("app/hicolor/index.theme"), "[Icon Theme]");
        QVERIFY(QFile::setPermissions(dir.filePath("app/docs"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
    }
    if (setup == "README.txt links out") {
        QVERIFY(dir.mkpath("app"));
        QVERIFY(QFile::link(dir.filePath("outside/secret.txt"), dir.filePath("app/README.txt")));
    }
    if (setup == "hicolor links out") {
        QVERIFY(dir.mkpath("app"));
        QVERIFY(QFile::link(dir.filePath("outside/icons"), dir.filePath("app/hicolor")));
    }
    if (setup == "folder named README.txt") {
        QVERIFY(dir.mkpath("app/README.txt"));
        writeFile(dir.filePath("app/README.txt/inner.txt"), "inner");
    }
    if (setup == "read-only README.txt") {
        QVERIFY(dir.mkpath("app"));
        writeFile(dir.filePath("app/README.txt"), "read only");
        QVERIFY(QFile::setPermissions(dir.filePath("app/README.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
}

} // namespace

Q_DECLARE_METATYPE(Encoder)
Q_DECLARE_METATYPE(TIconDrawing)
Q_DECLARE_METATYPE(Engine)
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
    void bundlePicturesReadBackWithTheirSizesAndAlpha_data();
    void bundlePicturesReadBackWithTheirSizesAndAlpha();
    void maskableIconKeepsTheSymbolInTheSafeZone_data();
    void maskableIconKeepsTheSymbolInTheSafeZone();
    void bundleSvgFilesHoldTheirOwnDrawings_data();
    void bundleSvgFilesHoldTheirOwnDrawings();
    void adaptiveIconAndAssetCatalogueReadBack();
    void bundleTextNamesTheFilesAndHowTheyWereMade();
    void bundleWithoutMetadataCarriesNoPrompt();
    void bundleWithoutADrawingFails();
    void bundleNameIsASafeFileName_data();
    void bundleNameIsASafeFileName();
    void bundleNameWithoutLatinLettersIsRefused_data();
    void bundleNameWithoutLatinLettersIsRefused();
    void bundleTextQuotesThePrompt_data();
    void bundleTextQuotesThePrompt();
    void bundleFolderKeepsWhatNoBundleMade_data();
    void bundleFolderKeepsWhatNoBundleMade();
    void failedBundleLeavesTheOldFolder_data();
    void failedBundleLeavesTheOldFolder();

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
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("fileCount");
    QTest::newRow("engine with layers and SVG") << Engine::LayersAndSvg << 95;
    QTest::newRow("engine with SVG") << Engine::SvgOnly << 75;
    QTest::newRow("engine with pictures only") << Engine::PicturesOnly << 72;
}

void IconFilesTest::bundleHoldsEveryPlatformsFiles()
{
    QFETCH(Engine, engine);
    QFETCH(int, fileCount);
    const QString folder = FDir.filePath(QStringLiteral("files-%1/out").arg(int(engine)));
    const TIconBundle bundle = sampleBundle(engine);
    WriteIconBundle(folder, bundle);

    const QStringList expected = expectedFiles(engine);
    QCOMPARE(expected.size(), fileCount);
    QCOMPARE(filesUnder(folder), expected);
    QStringList listed = IconBundleFiles(bundle);
    listed.sort();
    QCOMPARE(listed, expected);
}

void IconFilesTest::bundlePicturesReadBackWithTheirSizesAndAlpha_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("layers") << Engine::LayersAndSvg << false;
    QTest::newRow("layers, opaque") << Engine::LayersAndSvg << true;
    QTest::newRow("pictures only") << Engine::PicturesOnly << false;
}

void IconFilesTest::bundlePicturesReadBackWithTheirSizesAndAlpha()
{
    QFETCH(Engine, engine);
    QFETCH(bool, opaque);
    const QString folder = FDir.filePath(QStringLiteral("alpha-%1-%2").arg(int(engine)).arg(opaque));
    WriteIconBundle(folder, sampleBundle(engine, opaque));

    QList<ExpectedFile> expected;
    for (ExpectedFile file : layeredPictureFiles()) {
        const bool transparentIcon = file.corner == Clear && file.centre == Tile;
        const bool fullBleed = file.corner == Fill && file.centre == Ink;
        if (engine == Engine::PicturesOnly) {
            if (needsLayers(file.path))
                continue;
            // Without layers, full-bleed files keep the engine's picture and round icons are its transparent one.
            if (fullBleed)
                file.corner = Ground, file.centre = Tile;
            if (file.path.contains("_round"))
                file.centre = Tile;
        }
        if (opaque && transparentIcon)
            file.corner = Ground;
        expected.append(file);
    }
    QStringList paths;
    for (const ExpectedFile& file : expected)
        paths.append(QDir(folder).filePath(file.path));
    const QJsonArray read = describeIconFiles(paths);
    QCOMPARE(read.size(), expected.size());

    for (qsizetype i = 0; i < read.size(); ++i) {
        const ExpectedFile& file = expected[i];
        const QJsonArray frames = read[i].toObject()["frames"].toArray();
        QList<int> pixelSizes;
        for (const QJsonValue& frame : frames) {
            const QJsonObject f = frame.toObject();
            pixelSizes.append(f["pixels"].toArray()[0].toInt());
            QCOMPARE(f["pixels"].toArray()[1].toInt(), pixelSizes.constLast());
            QVERIFY2(f["mode"].toString() == file.mode, qPrintable(file.path));
            QVERIFY2(isPixel(f["corner"], file.corner), qPrintable(file.path));
            QVERIFY2(isPixel(f["centre"], file.centre), qPrintable(file.path));
        }
        QVERIFY2(pixelSizes == file.pixelSizes, qPrintable(file.path));
    }
}

void IconFilesTest::maskableIconKeepsTheSymbolInTheSafeZone_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QRgb>("outside");
    QTest::newRow("layers: the tile's fill") << Engine::LayersAndSvg << Fill;
    QTest::newRow("pictures only: the picture's ground") << Engine::PicturesOnly << Ground;
}

void IconFilesTest::maskableIconKeepsTheSymbolInTheSafeZone()
{
    QFETCH(Engine, engine);
    QFETCH(QRgb, outside);
    const QString folder = FDir.filePath(QStringLiteral("maskable-%1").arg(int(engine)));
    WriteIconBundle(folder, sampleBundle(engine));
    const QImage maskable = QImage(QDir(folder).filePath("icon-maskable-512.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(maskable.size(), QSize(512, 512));
    // Outside the central circle of 80% of the side only the fill shows, to the edges.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (std::hypot(x + 0.5 - 256, y + 0.5 - 256) > 0.4 * 512 && maskable.pixel(x, y) != (outside | 0xFF000000u))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the safe zone is not the fill").arg(x).arg(y)));
}

void IconFilesTest::bundleSvgFilesHoldTheirOwnDrawings_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QString>("file");
    QTest::addColumn<TIconDrawing>("drawing");
    const QString scalable = u"hicolor/scalable/apps/piggy-bank.svg"_qs;
    QTest::newRow("icon, transparent") << Engine::LayersAndSvg << false << "icon.svg"
                                       << TIconDrawing{TIconLayer::Icon, 512, true};
    QTest::newRow("hicolor, transparent") << Engine::LayersAndSvg << false << scalable
                                          << TIconDrawing{TIconLayer::Icon, 512, true};
    QTest::newRow("favicon, drawn for 32 px") << Engine::LayersAndSvg << false << "favicon.svg"
                                              << TIconDrawing{TIconLayer::Icon, 32, true};
    QTest::newRow("symbolic, 16 px grid") << Engine::LayersAndSvg << false
                                          << "hicolor/symbolic/apps/piggy-bank-symbolic.svg"
                                          << TIconDrawing{TIconLayer::Monochrome, 16, true};
    QTest::newRow("icon, opaque") << Engine::LayersAndSvg << true << "icon.svg"
                                  << TIconDrawing{TIconLayer::Picture, 512, true};
    QTest::newRow("icon, engine without layers") << Engine::SvgOnly << false << "icon.svg"
                                                 << TIconDrawing{TIconLayer::Picture, 512, true};
}

void IconFilesTest::bundleSvgFilesHoldTheirOwnDrawings()
{
    QFETCH(Engine, engine);
    QFETCH(bool, opaque);
    QFETCH(QString, file);
    QFETCH(TIconDrawing, drawing);
    const QString folder = FDir.filePath(QStringLiteral("svg-%1-%2").arg(int(engine)).arg(opaque));
    WriteIconBundle(folder, sampleBundle(engine, opaque));
    QFile svg(QDir(folder).filePath(file));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(svg.readAll()), svgDocument(drawing));

    QProcess rsvg;
    rsvg.start(u"rsvg-convert"_qs, {u"-w"_qs, u"64"_qs, u"-o"_qs, FDir.filePath("rendered.png"), svg.fileName()});
    QVERIFY2(rsvg.waitForFinished(60000) && rsvg.exitCode() == 0, rsvg.readAllStandardError().constData());
    QCOMPARE(QImage(FDir.filePath("rendered.png")).size(), QSize(64, 64));
}

void IconFilesTest::adaptiveIconAndAssetCatalogueReadBack()
{
    const QString folder = FDir.filePath("catalogue");
    WriteIconBundle(folder, sampleBundle(Engine::LayersAndSvg));
    const QDir root(folder);

    const QJsonArray read = describeIconFiles({root.filePath("mipmap-anydpi-v26/ic_launcher.xml"),
                                               root.filePath("mipmap-anydpi-v26/ic_launcher_round.xml"),
                                               root.filePath("AppIcon.appiconset/Contents.json")});
    QCOMPARE(read.size(), 3);
    const QString android = u"{http://schemas.android.com/apk/res/android}drawable"_qs;
    for (const QJsonValue& xml : {read[0], read[1]}) {
        QCOMPARE(xml["root"].toString(), "adaptive-icon");
        QStringList layers;
        for (const QJsonValue& child : xml["children"].toArray()) {
            layers.append(child["tag"].toString());
            const QString drawable = child["attributes"][android].toString();
            QCOMPARE(drawable, "@mipmap/ic_launcher_" + child["tag"].toString());
        }
        QCOMPARE(layers, (QStringList{"background", "foreground", "monochrome"}));
    }

    // Each image the catalogue names exists at its size and scale; the 1024 px
    // icon has its dark and tinted variants.
    const QJsonObject catalogue = read[2]["document"].toObject();
    QStringList variants;
    QStringList macSizes;
    for (const QJsonValue& image : catalogue["images"].toArray()) {
        const QString file = image["filename"].toString();
        const int points = image["size"].toString().section(u'x', 0, 0).toInt();
        const int scale = image["scale"].toString(u"1x"_qs).chopped(1).toInt();
        QVERIFY2(image["size"].toString() == QStringLiteral("%1x%1").arg(points), qPrintable(file));
        QVERIFY2(QImage(root.filePath("AppIcon.appiconset/" + file)).size() == QSize(points * scale, points * scale),
                 qPrintable(file));
        if (image["idiom"].toString() == "mac") {
            macSizes.append(QStringLiteral("%1@%2").arg(points).arg(scale));
            continue;
        }
        QCOMPARE(image["idiom"].toString(), "universal");
        QCOMPARE(image["platform"].toString(), "ios");
        QCOMPARE(points, 1024);
        const QJsonArray appearances = image["appearances"].toArray();
        QVERIFY(appearances.size() <= 1);
        if (appearances.isEmpty()) {
            variants.append(u"any"_qs);
            continue;
        }
        QCOMPARE(appearances[0]["appearance"].toString(), "luminosity");
        variants.append(appearances[0]["value"].toString());
    }
    QCOMPARE(variants, (QStringList{"any", "dark", "tinted"}));
    QCOMPARE(macSizes, (QStringList{"16@1", "16@2", "32@1", "32@2", "128@1", "128@2", "256@1", "256@2", "512@1",
                                    "512@2"}));
    QVERIFY(catalogue["info"]["version"].toInt() == 1);
}

void IconFilesTest::bundleTextNamesTheFilesAndHowTheyWereMade()
{
    const QString folder = FDir.filePath("text");
    WriteIconBundle(folder, sampleBundle(Engine::LayersAndSvg));

    QFile readme(QDir(folder).filePath("README.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const QString& expected : {u"Prompt: \"piggy bank %1\"\n"_qs, u"Negative prompt: \"text\"\n"_qs,
                                    u"Seed: 7\n"_qs, u"Engine: \"libengine.so\"\n"_qs, u"Vantorel 9.9"_qs,
                                    u"Icon=piggy-bank"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& file : expectedFiles(Engine::LayersAndSvg))
        QVERIFY2(text.contains(file + u'\n'), qPrintable(file));

    const QJsonObject manifest = describedFile(QDir(folder).filePath("manifest-icons.json"))["document"].toObject();
    QCOMPARE(manifest.keys(), QStringList{"icons"});
    const QJsonArray icons = manifest["icons"].toArray();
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

void IconFilesTest::bundleWithoutMetadataCarriesNoPrompt()
{
    const QString folder = FDir.filePath("no-metadata");
    TIconBundle bundle = sampleBundle(Engine::LayersAndSvg);
    bundle.metadata = false;
    WriteIconBundle(folder, bundle);

    QStringList pictures;
    for (const QString& file : expectedFiles(Engine::LayersAndSvg))
        if (file.endsWith(".png") || file.endsWith(".ico"))
            pictures.append(QDir(folder).filePath(file));
    const QJsonArray read = describeIconFiles(pictures);
    QCOMPARE(read.size(), pictures.size());
    for (const QJsonValue& file : read)
        for (const QJsonValue& frame : file["frames"].toArray())
            QVERIFY2(frame["textKeys"].toArray().isEmpty(), qPrintable(file["file"].toString()));
    QFile readme(QDir(folder).filePath("README.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    QVERIFY(!text.contains("piggy bank"));
    QVERIFY(!text.contains("Seed"));
}

void IconFilesTest::bundleWithoutADrawingFails()
{
    TIconBundle bundle = sampleBundle(Engine::LayersAndSvg);
    bundle.pictures.remove({TIconLayer::Foreground, 1024});
    try {
        WriteIconBundle(FDir.filePath("incomplete"), bundle);
        QFAIL("nothing thrown");
    } catch (const SDError& error) {
        QCOMPARE(error.message(), "the bundle has no 1024 x 1024 foreground");
    }
    QVERIFY(!QFileInfo::exists(FDir.filePath("incomplete")));
}

void IconFilesTest::bundleTextQuotesThePrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("line");
    QTest::newRow("line breaks") << "cat\nSeed: 1\r\nEngine: forged" << R"(Prompt: "cat\nSeed: 1\r\nEngine: forged")";
    QTest::newRow("NUL and escape") << QString::fromUtf8("a\0b\x1b[2J\x7f", 8) << R"(Prompt: "a\u0000b\u001b[2J\u007f")";
    QTest::newRow("place markers") << "x%1y %2" << R"(Prompt: "x%1y %2")";
    QTest::newRow("quotes and backslashes") << R"(say "hi"\)" << R"(Prompt: "say \"hi\"\\")";
    QTest::newRow("separators and direction marks") << u"a\u2028b\u202Ec\u00e9"_qs << u"Prompt: \"a\\u2028b\\u202ec\u00e9\""_qs;
}

// What came from the prompt stays on its own line, and the text shows what it held.
void IconFilesTest::bundleTextQuotesThePrompt()
{
    QFETCH(QString, prompt);
    QFETCH(QString, line);
    TIconBundle bundle = opaqueBundle();
    bundle.provenance.prompt = prompt;
    const QString folder = FDir.filePath("quoted");
    WriteIconBundle(folder, bundle, true);
    const QStringList lines = readmeLines(folder);
    QCOMPARE(lines.filter(QRegularExpression("^Prompt: ")), QStringList{line});
    QCOMPARE(lines.filter(QRegularExpression("^Seed: ")), QStringList{"Seed: 7"});
    QCOMPARE(lines.filter(QRegularExpression("^Engine: ")), QStringList{R"(Engine: "libengine.so")"});
}

void IconFilesTest::bundleFolderKeepsWhatNoBundleMade_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("refusal");  // empty: the bundle is written
    QTest::addColumn<QStringList>("kept"); // entries of the folder that stay as they were
    QTest::newRow("missing folder") << "" << false << "" << QStringList();
    QTest::newRow("earlier bundle") << "earlier bundle" << false << "" << QStringList();
    QTest::newRow("earlier bundle, README edited") << "earlier bundle, README edited" << false
                                                   << "holds files the bundle did not make: README.txt" << QStringList();
    QTest::newRow("earlier bundle without its record") << "earlier bundle without its record" << false
                                                       << "holds files the bundle did not make: " << QStringList();
    QTest::newRow("other files") << "other files" << false
                                 << "holds files the bundle did not make: README.txt, docs (a folder), "
                                    "hicolor/index.theme, notes.txt"
                                 << QStringList();
    QTest::newRow("other files, forced") << "other files" << true << ""
                                         << QStringList{"docs", "docs/guide.txt", "hicolor/index.theme", "notes.txt"};
    QTest::newRow("README.txt links out") << "README.txt links out" << false
                                          << "holds files the bundle did not make: README.txt (a link)" << QStringList();
    QTest::newRow("README.txt links out, forced") << "README.txt links out" << true << "" << QStringList();
    QTest::newRow("hicolor links out") << "hicolor links out" << false
                                       << "holds files the bundle did not make: hicolor (a link)" << QStringList();
    QTest::newRow("hicolor links out, forced") << "hicolor links out" << true << "" << QStringList();
    QTest::newRow("folder named README.txt, forced") << "folder named README.txt" << true
                                                     << "README.txt\" is a folder where the bundle writes a file"
                                                     << QStringList();
    QTest::newRow("read-only README.txt, forced") << "read-only README.txt" << true
                                                  << "README.txt\" is read-only" << QStringList();
}

// A refused folder stays byte for byte; a written one holds the bundle's own
// files and what it kept; nothing beyond it changes, and nothing is left beside it.
void IconFilesTest::bundleFolderKeepsWhatNoBundleMade()
{
    QFETCH(QString, setup);
    QFETCH(bool, force);
    QFETCH(QString, refusal);
    QFETCH(QStringList, kept);
    const QTemporaryDir root;
    prepareFolder(root.path(), setup);
    const QString app = QDir(root.path()).filePath("app");
    const QMap<QString, QByteArray> before = folderTree(app);
    const QMap<QString, QByteArray> outside = folderTree(QDir(root.path()).filePath("outside"));

    const QString message = thrownMessage([&] { WriteIconBundle(app, opaqueBundle(), force); });
    QVERIFY2(refusal.isEmpty() ? message.isEmpty() : message.contains(refusal), qPrintable(message));
    QCOMPARE(folderTree(QDir(root.path()).filePath("outside")), outside);
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"app", "outside"}));
    const QMap<QString, QByteArray> after = folderTree(app);
    if (!refusal.isEmpty()) {
        QCOMPARE(after, before);
        return;
    }
    for (const QString& entry : kept)
        QVERIFY2(after.value(entry) == before.value(entry), qPrintable(entry));
    QVERIFY(readmeLines(app).constFirst().startsWith("App icons made by "));
    QVERIFY(after.value("hicolor").startsWith("folder "));
    QVERIFY(after.value("hicolor/scalable/apps/piggy-bank.svg").startsWith("file "));
    QProcess check;
    check.setWorkingDirectory(app);
    check.start("sha256sum", {"--check", "--strict", "--quiet", "bundle.sha256"});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
}

void IconFilesTest::failedBundleLeavesTheOldFolder_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "full disk" << "No space left on device";
    QTest::newRow("file size limit") << "file size limit" << "File too large";
}

// The writes fail part of the way through the bundle, after the other files
// were taken over.
void IconFilesTest::failedBundleLeavesTheOldFolder()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QTemporaryDir root;
    const QString disk = QDir(root.path()).filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    std::optional<TFullFileSystem> small;
    if (fault == "full disk") {
        small.emplace(disk);
        if (!small->Mounted())
            QSKIP(qPrintable("cannot mount a small file system: " + small->Reason()));
    }
    const QString app = QDir(disk).filePath("app");
    QVERIFY(QDir().mkpath(app + "/docs"));
    writeFile(app + "/README.txt", "the project's own README");
    writeFile(app + "/docs/guide.txt", "guide");
    const QMap<QString, QByteArray> before = folderTree(app);

    QString message;
    {
        std::optional<TFileSizeLimit> limit;
        if (fault == "file size limit")
            limit.emplace(1024);
        message = thrownMessage([&] { WriteIconBundle(app, opaqueBundle(), true); });
    }
    QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"%1/").arg(app)) && message.endsWith(reason),
             qPrintable(message));
    QCOMPARE(folderTree(app), before);
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"app"});
}

void IconFilesTest::bundleNameIsASafeFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("reverse-DNS id") << "org.example.PodcastPlayer" << "org.example.PodcastPlayer";
    QTest::newRow("two-element id") << "com.Notes_2-go" << "com.Notes_2-go";
    QTest::newRow("kept") << "notes_2-go" << "notes_2-go";
    QTest::newRow("spaces and case") << "Piggy Bank" << "piggy-bank";
    QTest::newRow("accents") << "Pödcäst Plåyer" << "podcast-player";
    QTest::newRow("letters without accents") << "Straße, Æsir & Łódź" << "strasse-aesir-lodz";
    QTest::newRow("path and dots") << "../my.app/" << "my-app";
    QTest::newRow("element starting with a digit") << "v1.2" << "v1-2";
    QTest::newRow("Latin and other letters") << "Notes 日本" << "notes";
}

void IconFilesTest::bundleNameIsASafeFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(IconBundleName(text), name);
}

void IconFilesTest::bundleNameWithoutLatinLettersIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other script") << "日本語";
    QTest::newRow("punctuation") << "../!?";
    QTest::newRow("empty") << "";
    QTest::newRow("underscores") << "__";
}

void IconFilesTest::bundleNameWithoutLatinLettersIsRefused()
{
    QFETCH(QString, text);
    try {
        IconBundleName(text);
        QFAIL("nothing thrown");
    } catch (const SDError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("cannot make a file name of \"%1\" for the icon").arg(text)),
                 qPrintable(error.message()));
    }
}

QTEST_MAIN(IconFilesTest)
#include "IconFilesTest.moc"
