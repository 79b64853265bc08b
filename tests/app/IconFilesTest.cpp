/*
 * Tests for the icns and ico container encoders and for the icon bundle writer. Each test builds
 * pictures in memory, either coloured squares or tile-on-ground engine pictures, then encodes or
 * writes them into a temporary folder and reads the result back. The checks use the Pillow-based
 * describer, Qt's image and SVG readers, rsvg-convert and sha256sum. The folder-safety tests build
 * a starting folder with prepareFolder, snapshot it and the outside folder with folderTree, call
 * WriteIconBundle, and compare the snapshots. Data-driven slots get their rows from the matching
 * _data function through QFETCH.
 */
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

#include <functional>
#include <optional>

namespace {

// A square of one colour per size, so each entry shows which picture it holds.
QImage square(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // The hue is size % 360, so size 32 gives hue 32 and each size gets its own colour. Only size
    // 16 is half transparent (alpha 128), which checks that partial alpha survives encoding.
    image.fill(QColor::fromHsv(size % 360, 200, 220, size == 16 ? 128 : 255));
    return image;
}

// Gives red, green, blue, alpha in the same order as the describer's "centre" array, so the two
// compare directly.
QJsonArray rgba(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)}; }

QByteArray encodedInTemporaryFile(const QByteArray& bytes, const QString& suffix, QString& path)
{
    // The file is parented to qApp, so it outlives this function and its path still names a file
    // when the describer runs later. The XXXXXX is replaced with a unique part, and the suffix is
    // kept so readers can tell the format from the name.
    auto* file = new QTemporaryFile(QDir::temp().filePath("icon-XXXXXX." + suffix), qApp);
    // On a failed open or a short write, the result is an empty array and path is left untouched;
    // callers test for emptiness.
    if (!file->open() || file->write(bytes) != bytes.size())
        return {};
    // Flushes so an external process reading the path sees every byte.
    file->flush();
    path = file->fileName();
    return bytes;
}

// A PNG entry of square(size) for each size.
QList<TPngEntry> pngEntries(const QList<int>& sizes)
{
    QList<TPngEntry> entries;
    // Entries keep the order of sizes as given, so a caller can feed sizes out of order.
    for (const int size : sizes)
        entries.append({size, EncodePngStream(square(size), QImage())});
    return entries;
}

using Encoder = std::function<QByteArray(const QList<TPngEntry>&)>;

// Ground and Tile are the only two colours of the engine picture; the read-back tests look for
// Tile at the centre and for Ground in the maskable icon's margin.
const QRgb Ground = qRgb(200, 200, 200);
const QRgb Tile = qRgb(40, 90, 160);

// What the engine draws: a tile over the middle half on a flat ground.
QImage enginePicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Ground);
    // The tile starts at size/4 and spans size/2. For size 16 it covers 4 to 11 on both axes, so
    // the centre pixel (8,8) is always Tile.
    QPainter(&image).fillRect(size / 4, size / 4, size / 2, size / 2, QColor(Tile));
    return image;
}

// Builds a bundle named piggy-bank with a picture for every size IconBundleSizes returns. The
// literal %1 in the prompt lets the tests check that placeholders are never filled in. withSvg
// adds a 1024-unit square SVG.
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

// The sample bundle without the transparent background, quicker to write where the pictures do not matter.
TIconBundle opaqueBundle()
{
    TIconBundle bundle = sampleBundle(true);
    // opaque is the only change from the SVG sample.
    bundle.opaque = true;
    return bundle;
}

// Lists the files in the folder and all its subfolders, relative to the folder and sorted. Folders
// themselves never appear, so an empty folder leaves no trace in the list.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Frame sizes are kept in the order the describer reports them. An icns lists 32, 256 and 512
// twice because each serves both as a 1x frame and as the 2x frame of half its size.
// ExpectedPictureFiles is also indexed in step with the describer's output, so its order matters.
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

// SvgFiles appear only in a bundle that has an SVG; TextFiles appear in every bundle.
const QStringList SvgFiles{u"hicolor/scalable/apps/piggy-bank.svg"_qs, u"icon.svg"_qs};
const QStringList TextFiles{u"README.txt"_qs, u"bundle.sha256"_qs, u"manifest.webmanifest"_qs};

// Returns the SDError message, or an empty string when the action returns normally. Any other
// exception type escapes to QtTest and fails the slot.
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
    // Splitting on '\n' leaves an empty last element after a final newline. A missing README gives
    // an empty list.
    return readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()).split(u'\n') : QStringList();
}

// A bundle's folder `app` as a user may have it before a bundle is written
// there, and `outside`, where its links lead.
void prepareFolder(const QString& root, const QString& setup)
{
    // outside is created in every setup with two files. The link setups point into it, so the
    // tests can prove that nothing reachable through a link changed. A failing QVERIFY here
    // returns only from this helper; the slot is already marked failed but keeps running.
    const QDir dir(root);
    QVERIFY(dir.mkpath("outside/icons"));
    writeFile(dir.filePath("outside/secret.txt"), "not the bundle's");
    writeFile(dir.filePath("outside/icons/keep.png"), "not the bundle's either");
    const QString app = dir.filePath("app");
    // The prefix matches all three "earlier bundle" setups. Each starts from a real opaque bundle
    // that the later steps alter.
    if (setup.startsWith("earlier bundle"))
        WriteIconBundle(app, opaqueBundle());
    // The appended line makes README.txt differ from what the bundle wrote, so the row expects it
    // to be named as not made by the bundle.
    if (setup == "earlier bundle, README edited") {
        QFile readme(QDir(app).filePath("README.txt"));
        QVERIFY(readme.open(QIODevice::Append));
        readme.write("my notes\n");
    }
    // With the record removed, the row pins only the start of the refusal message.
    if (setup == "earlier bundle without its record")
        QVERIFY(QFile::remove(QDir(app).filePath("bundle.sha256")));
    if (setup == "other files") {
        QVERIFY(dir.mkpath("app/docs") && dir.mkpath("app/hicolor"));
        writeFile(dir.filePath("app/README.txt"), "the project's own README");
        writeFile(dir.filePath("app/notes.txt"), "notes");
        writeFile(dir.filePath("app/docs/guide.txt"), "guide");
        writeFile(dir.filePath("app/hicolor/index.theme"), "[Icon Theme]");
        // The owner-only mode on docs becomes part of the snapshot, so a forced write that kept
        // docs but changed its mode would fail the kept-entry check.
        QVERIFY(QFile::setPermissions(dir.filePath("app/docs"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
    }
    if (setup == "README.txt links out") {
        // The parent folder must exist before the link can be created inside it.
        QVERIFY(dir.mkpath("app"));
        // README.txt is a link to outside/secret.txt. A forced write that wrote through the link
        // would change outside, which the outside snapshot catches.
        QVERIFY(QFile::link(dir.filePath("outside/secret.txt"), dir.filePath("app/README.txt")));
    }
    if (setup == "hicolor links out") {
        QVERIFY(dir.mkpath("app"));
        // hicolor links to outside/icons, the folder the bundle would otherwise write its PNGs
        // into.
        QVERIFY(QFile::link(dir.filePath("outside/icons"), dir.filePath("app/hicolor")));
    }
    if (setup == "folder named README.txt") {
        // A folder where the bundle writes a file; the forced row still expects a refusal.
        QVERIFY(dir.mkpath("app/README.txt"));
        writeFile(dir.filePath("app/README.txt/inner.txt"), "inner");
    }
    if (setup == "read-only README.txt") {
        QVERIFY(dir.mkpath("app"));
        writeFile(dir.filePath("app/README.txt"), "read only");
        // Read-only for everyone; the forced row expects the write to be refused.
        QVERIFY(QFile::setPermissions(dir.filePath("app/README.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
}

} // namespace

// Registering these types lets QTest columns and QFETCH carry encoder functions and entry lists.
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
    void bundleTextQuotesThePrompt_data();
    void bundleTextQuotesThePrompt();
    void bundleFolderKeepsWhatNoBundleMade_data();
    void bundleFolderKeepsWhatNoBundleMade();
    void failedBundleLeavesTheOldFolder_data();
    void failedBundleLeavesTheOldFolder();
    void bundleNameIsAFreedesktopIconName_data();
    void bundleNameIsAFreedesktopIconName();

private:
    // One temporary folder lives as long as the test object and is removed with it; slots keep
    // apart by writing into different subfolders.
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
    // The sizes are given out of order, yet the frames are expected in ascending order.
    QTest::newRow("icns, two sizes") << Encoder(IcnsOfPngEntries) << "icns" << QList<int>{128, 16}
                                     << QList<QList<int>>{{16, 1, 16}, {128, 1, 128}};
    // An ico has one frame per size, each at scale 1, and reaches up to 256.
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
    // An empty result means either the encoder refused or the temporary file could not be written;
    // both fail here.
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
        // square is one flat colour, so its corner equals its centre. Because the colour depends
        // on pixel size, frame {16, 2, 32} must show the 32-pixel square's colour, which proves
        // each frame holds the entry of its own pixel size.
        QCOMPARE(frame["centre"].toArray(), rgba(square(pixels).pixel(0, 0)));
    }
}

void IconFilesTest::containersRefuseUnfitEntries_data()
{
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QList<TPngEntry>>("entries");

    // A valid 16-pixel stream, used where only the declared size is wrong.
    const QByteArray png = EncodePngStream(square(16), QImage());
    QTest::newRow("icns, none") << Encoder(IcnsOfPngEntries) << QList<TPngEntry>{};
    // 48 has no icns slot, so the whole list is refused.
    QTest::newRow("icns, size without entry") << Encoder(IcnsOfPngEntries) << pngEntries({16, 48});
    QTest::newRow("icns, size twice") << Encoder(IcnsOfPngEntries) << pngEntries({32, 32});
    QTest::newRow("icns, empty stream") << Encoder(IcnsOfPngEntries) << QList<TPngEntry>{{32, {}}};
    QTest::newRow("ico, none") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{};
    // 512 is beyond the 256 limit of an ico; the valid 16 entry must not yield a partial file.
    QTest::newRow("ico, above 256") << Encoder(IcoOfPngEntries) << pngEntries({16, 512});
    QTest::newRow("ico, size 0") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{{0, png}};
    QTest::newRow("ico, empty stream") << Encoder(IcoOfPngEntries) << QList<TPngEntry>{{16, {}}};
}

void IconFilesTest::containersRefuseUnfitEntries()
{
    QFETCH(Encoder, encode);
    QFETCH(QList<TPngEntry>, entries);
    // Refusal is shown by an empty byte array, with nothing thrown.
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
    // Each row uses its own folder, so one row's files cannot satisfy the other's listing.
    const QString folder = FDir.filePath(withSvg ? "with-svg/out" : "without-svg/out");
    WriteIconBundle(folder, sampleBundle(withSvg));

    QStringList expected = TextFiles;
    for (const ExpectedFile& file : ExpectedPictureFiles)
        expected.append(file.path);
    if (withSvg)
        expected += SvgFiles;
    expected.sort();
    // The comparison is exact, so any extra or missing file fails it.
    QCOMPARE(filesUnder(folder), expected);
    // IconBundleFiles must name exactly the files the writer produced, with or without an SVG.
    QStringList listed = IconBundleFiles(u"piggy-bank"_qs, withSvg);
    listed.sort();
    QCOMPARE(listed, expected);

    if (!withSvg)
        return;
    for (const QString& svg : SvgFiles) {
        QSvgRenderer renderer(QDir(folder).filePath(svg));
        QVERIFY2(renderer.isValid(), qPrintable(svg));
        // The default size comes from the SVG's width and height attributes.
        QCOMPARE(renderer.defaultSize(), QSize(1024, 1024));
        QProcess rsvg;
        // Asking rsvg-convert for width 64 of a square picture should give 64 x 64. rendered.png
        // is overwritten for each SVG.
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
    // All paths go to one describer run, and its answer is read in the same order, so read[i]
    // matches ExpectedPictureFiles[i].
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
            // Opaque files must be RGB with minimum alpha 255; the rest must be RGBA with minimum
            // alpha 0, from the cleared corners.
            QVERIFY2(f["mode"].toString() == (expected.opaque ? "RGB" : "RGBA"), qPrintable(expected.path));
            QCOMPARE(f["minAlpha"].toInt(), expected.opaque ? 255 : 0);
            // Every frame, whatever its size, must still show the engine's tile at its centre.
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
    // The %1 must appear unsubstituted, and the seed and engine must appear exactly as given in
    // the bundle.
    for (const QString& expected : {u"Prompt: \"piggy bank %1\"\n"_qs, u"Negative prompt: \"text\"\n"_qs,
                                    u"Seed: 7\n"_qs, u"Engine: \"libengine.so\"\n"_qs, u"Vantorel 9.9"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& file : IconBundleFiles(u"piggy-bank"_qs, true))
        QVERIFY2(text.contains(file + u'\n'), qPrintable(file));

    QFile manifestFile(QDir(folder).filePath("manifest.webmanifest"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonArray icons = QJsonDocument::fromJson(manifestFile.readAll()).object()["icons"].toArray();
    // Three icons are expected. Each declared size must match the real file, so icon-192.png must
    // say "192x192"; the third icon must be the maskable one.
    QCOMPARE(icons.size(), 3);
    for (const QJsonValue& icon : icons) {
        const QImage image(QDir(folder).filePath(icon["src"].toString()));
        QCOMPARE(icon["sizes"].toString(), QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    QCOMPARE(icons[2]["purpose"].toString(), "maskable");

    const QImage png(QDir(folder).filePath("icon-512.png"));
    // The provenance is also stored as PNG text chunks, with the prompt kept literal.
    QCOMPARE(png.text("Prompt"), "piggy bank %1");
    QCOMPARE(png.text("Seed"), "7");
}

void IconFilesTest::bundleWithoutAPictureOfASizeFails()
{
    TIconBundle bundle = sampleBundle(false);
    // Without the 1024 picture the writer must throw, and the message must name the missing size.
    bundle.pictures.remove(1024);
    try {
        WriteIconBundle(FDir.filePath("incomplete"), bundle);
        QFAIL("nothing thrown");
    } catch (const SDError& error) {
        QCOMPARE(error.message(), "the bundle has no 1024 x 1024 picture");
    }
}

void IconFilesTest::bundleTextQuotesThePrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("line");
    // Escaped line breaks keep the forged Seed and Engine text inside the Prompt line, which the
    // Seed and Engine checks below rely on.
    QTest::newRow("line breaks") << "cat\nSeed: 1\r\nEngine: forged" << R"(Prompt: "cat\nSeed: 1\r\nEngine: forged")";
    QTest::newRow("NUL and escape") << QString::fromUtf8("a\0b\x1b[2J\x7f", 8) << R"(Prompt: "a\u0000b\u001b[2J\u007f")";
    QTest::newRow("place markers") << "x%1y %2" << R"(Prompt: "x%1y %2")";
    QTest::newRow("quotes and backslashes") << R"(say "hi"\)" << R"(Prompt: "say \"hi\"\\")";
    // Line separators and direction marks are escaped, while a plain accented letter stays as it
    // is.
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
    // Every row writes to the same folder, and passes true as the folder tests do for force.
    WriteIconBundle(folder, bundle, true);
    const QStringList lines = readmeLines(folder);
    // Exactly one line may start with "Prompt: ", and it must equal the quoted form.
    QCOMPARE(lines.filter(QRegularExpression("^Prompt: ")), QStringList{line});
    QCOMPARE(lines.filter(QRegularExpression("^Seed: ")), QStringList{"Seed: 7"});
    QCOMPARE(lines.filter(QRegularExpression("^Engine: ")), QStringList{R"(Engine: "libengine.so")"});
}

void IconFilesTest::bundleFolderKeepsWhatNoBundleMade_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("force");
    // The refusal only needs to appear inside the thrown message.
    QTest::addColumn<QString>("refusal");  // empty: the bundle is written
    QTest::addColumn<QStringList>("kept"); // entries of the folder that stay as they were
    // An empty setup leaves app uncreated; only outside exists.
    QTest::newRow("missing folder") << "" << false << "" << QStringList();
    QTest::newRow("earlier bundle") << "earlier bundle" << false << "" << QStringList();
    QTest::newRow("earlier bundle, README edited") << "earlier bundle, README edited" << false
                                                   << "holds files the bundle did not make: README.txt" << QStringList();
    QTest::newRow("earlier bundle without its record") << "earlier bundle without its record" << false
                                                       << "holds files the bundle did not make: " << QStringList();
    // Entries the bundle did not make are listed sorted, with folders and links marked.
    QTest::newRow("other files") << "other files" << false
                                 << "holds files the bundle did not make: README.txt, docs (a folder), "
                                    "hicolor/index.theme, notes.txt"
                                 << QStringList();
    // When forced, the foreign files and the docs folder, with its mode, must stay; README.txt is
    // replaced.
    QTest::newRow("other files, forced") << "other files" << true << ""
                                         << QStringList{"docs", "docs/guide.txt", "hicolor/index.theme", "notes.txt"};
    QTest::newRow("README.txt links out") << "README.txt links out" << false
                                          << "holds files the bundle did not make: README.txt (a link)" << QStringList();
    QTest::newRow("README.txt links out, forced") << "README.txt links out" << true << "" << QStringList();
    QTest::newRow("hicolor links out") << "hicolor links out" << false
                                       << "holds files the bundle did not make: hicolor (a link)" << QStringList();
    QTest::newRow("hicolor links out, forced") << "hicolor links out" << true << "" << QStringList();
    // Force does not cover a folder standing where a file goes, nor a read-only file.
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
    // A fresh root for each row, removed when the slot returns.
    const QTemporaryDir root;
    prepareFolder(root.path(), setup);
    const QString app = QDir(root.path()).filePath("app");
    // For a missing folder the snapshot is empty, and a refusal must leave it that way.
    const QMap<QString, QByteArray> before = folderTree(app);
    const QMap<QString, QByteArray> outside = folderTree(QDir(root.path()).filePath("outside"));

    const QString message = thrownMessage([&] { WriteIconBundle(app, opaqueBundle(), force); });
    QVERIFY2(refusal.isEmpty() ? message.isEmpty() : message.contains(refusal), qPrintable(message));
    QCOMPARE(folderTree(QDir(root.path()).filePath("outside")), outside);
    // Only app and outside may remain, so no temporary or backup entry is left beside the bundle.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"app", "outside"}));
    const QMap<QString, QByteArray> after = folderTree(app);
    if (!refusal.isEmpty()) {
        // A refused write must leave every entry, mode, link target and content exactly as it was.
        QCOMPARE(after, before);
        return;
    }
    for (const QString& entry : kept)
        QVERIFY2(after.value(entry) == before.value(entry), qPrintable(entry));
    QVERIFY(readmeLines(app).constFirst().startsWith("App icons made by "));
    // In the linked-hicolor row this proves the link was replaced by a real folder, rather than
    // written through.
    QVERIFY(after.value("hicolor").startsWith("folder "));
    QVERIFY(after.value("hicolor/scalable/apps/piggy-bank.svg").startsWith("file "));
    QProcess check;
    check.setWorkingDirectory(app);
    // Every line of bundle.sha256 must name a file relative to app whose hash matches. --strict
    // also fails on malformed lines, and --quiet prints only failures, which are shown if the
    // check fails.
    check.start("sha256sum", {"--check", "--strict", "--quiet", "bundle.sha256"});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
}

void IconFilesTest::failedBundleLeavesTheOldFolder_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // These reasons are the standard C library texts for a full device and for a file over its
    // size limit.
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
        // Only the full-disk row mounts a small file system over disk. The row is skipped when
        // mounting is not possible.
        small.emplace(disk);
        if (!small->Mounted())
            QSKIP(qPrintable("cannot mount a small file system: " + small->Reason()));
    }
    const QString app = QDir(disk).filePath("app");
    // Creates the project's own files that the forced write would take over.
    QVERIFY(QDir().mkpath(app + "/docs"));
    writeFile(app + "/README.txt", "the project's own README");
    writeFile(app + "/docs/guide.txt", "guide");
    const QMap<QString, QByteArray> before = folderTree(app);

    QString message;
    {
        // The limit lives only in this block, so it ends before the checks read anything back.
        std::optional<TFileSizeLimit> limit;
        if (fault == "file size limit")
            limit.emplace(1024);
        message = thrownMessage([&] { WriteIconBundle(app, opaqueBundle(), true); });
    }
    // The message must name a file inside app and end with the system's reason for the failure.
    QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"%1/").arg(app)) && message.endsWith(reason),
             qPrintable(message));
    // Even though the write was forced, the project's own README and docs must come back
    // unchanged.
    QCOMPARE(folderTree(app), before);
    // disk must hold only app afterwards, with no leftovers.
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"app"});
}

void IconFilesTest::bundleNameIsAFreedesktopIconName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Lowercase letters, digits, underscore and hyphen are kept as they are.
    QTest::newRow("kept") << "notes_2-go" << "notes_2-go";
    QTest::newRow("spaces and case") << "Piggy Bank" << "piggy-bank";
    // Dots, slashes and the parent-folder part do not survive; "../my.app/" becomes my-app.
    QTest::newRow("path and dots") << "../my.app/" << "my-app";
    // When nothing usable is left, the name falls back to "icon".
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
