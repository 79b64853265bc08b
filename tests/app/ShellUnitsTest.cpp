/*
 * Unit tests for the application shell: trimming control codes, formatting error text, loading
 * prompt templates from JSON, converting members to text, and saving bitmaps. The save tests check
 * that the encoder follows the extension, the ICO directory layout, the PNG text chunks that carry
 * provenance, refusal of empty images, and failed saves that leave the earlier file or link
 * untouched. Saved bytes are parsed directly with the small helpers below, so the checks do not
 * depend on the writer's own reading. thrownMessage turns an SDError into its message, which lets
 * every expectation be a string comparison.
 */
#include "BitmapWriter.h"
#include "ErrorBox.h"
#include "IcoEncoder.h"
#include "IconProvenance.h"
#include "PromptTemplates.h"
#include "SDError.h"
#include "StableDiffusion.h"
#include "Startup.h"
#include "TextTrim.h"
#include "WriteFaults.h"
#include "WriteFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A 128 x 128 picture with a transparent corner, so lost alpha shows.
QImage samplePicture()
{
    // Channels stay within 0 to 255: red and green run 0 to 254, blue 255 down to 128. The
    // top-left 16 x 16 block has alpha 0, so pixel (2,2) is transparent and (100,100) is opaque.
    QImage image(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 2, y * 2, 255 - x, (x < 16 && y < 16) ? 0 : 255));
    return image;
}

// Returns the SDError message, or the marker "<nothing thrown>" when the action returns normally.
// Exceptions of other types propagate and fail the test.
QString thrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SDError& error) {
        return error.message();
    }
    return QStringLiteral("<nothing thrown>");
}

// An unopenable file gives an empty array, so a missing file and an empty one compare alike.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ICO header and directory fields are little-endian. PNG chunk lengths use the big-endian reader
// below.
quint16 le16(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 le32(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
quint32 be32(const QByteArray& bytes, int at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

// The PNG streams of a file: the file itself, or each entry of an icon.
QList<QByteArray> pngStreams(const QByteArray& file)
{
    // An icon starts with reserved 0 and type 1. Any other start is taken as a single PNG stream.
    if (!file.startsWith(QByteArray("\0\0\1\0", 4)))
        return {file};
    QList<QByteArray> streams;
    // Each 16-byte directory entry follows the 6-byte header and holds the image length at +8 and
    // its offset at +12. For entry 1 at byte 22, the length is read at 30 and the offset at 34.
    for (int i = 0; i < le16(file, 4); ++i)
        streams.append(file.mid(le32(file, 6 + 16 * i + 12), le32(file, 6 + 16 * i + 8)));
    return streams;
}

// The keyword of every text chunk (tEXt, zTXt, iTXt) of a PNG stream, in order.
QStringList textChunkKeywords(const QByteArray& png)
{
    QStringList keywords;
    // Skips the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte
    // CRC, so the next chunk starts at at + 12 + length. The walk stops once fewer than 12 bytes
    // remain.
    for (int at = 8; at + 12 <= png.size(); at += 12 + int(be32(png, at))) {
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            const QByteArray data = png.mid(at + 8, be32(png, at));
            // All three text chunk types begin with a Latin-1 keyword ended by a zero byte.
            keywords.append(QString::fromLatin1(data.left(data.indexOf('\0'))));
        }
    }
    return keywords;
}

} // namespace

class ShellUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void trimRemovesOnlyControlCodesAtTheEnds_data();
    void trimRemovesOnlyControlCodesAtTheEnds();
    void errorTextGetsFinalDotAboveFullStop_data();
    void errorTextGetsFinalDotAboveFullStop();
    void applicationErrorNamesKindProgramAndMessage();

    void templatesLoad_data();
    void templatesLoad();
    void missingTemplatesFileNamesFullPathAndReason();
    void memberTextConversions_data();
    void memberTextConversions();

    void savesWithEncoderOfExtension_data();
    void savesWithEncoderOfExtension();
    void savedIcoHoldsPngEntriesOfEverySize();
    void savedPngCarriesProvenance_data();
    void savedPngCarriesProvenance();
    void failedSaveReportsAndKeepsExistingFile_data();
    void failedSaveReportsAndKeepsExistingFile();
    void saveReplacesExistingFile();
    void saveThroughLinkReplacesLinkedFile();
    void emptyBitmapIsRefusedByEveryWriter_data();
    void emptyBitmapIsRefusedByEveryWriter();

private:
    // One temporary directory shared by every slot, so each slot writes under its own file names.
    QTemporaryDir FDir;
};

void ShellUnitsTest::trimRemovesOnlyControlCodesAtTheEnds_data()
{
    // The rows show the rule: characters up to U+0020 are removed from both ends, while inner line
    // breaks, DEL (0x7f) and the no-break space stay.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks and line breaks only") << " \t\r\n \n" << "";
    QTest::newRow("spaces and final line break") << "  red apple \n" << "red apple";
    QTest::newRow("inner line break stays") << "\tfirst\nsecond\r\n" << "first\nsecond";
    // The literal is split after \x1f so that the following a is not read as another hex digit of
    // the escape.
    QTest::newRow("other control codes") << QStringLiteral("\x01\x1f" "a\x7f") << QStringLiteral("a\x7f");
    QTest::newRow("no-break space is kept") << QStringLiteral("\u00a0a\u00a0") << QStringLiteral("\u00a0a\u00a0");
}

void ShellUnitsTest::trimRemovesOnlyControlCodesAtTheEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimControl(text), trimmed);
}

void ShellUnitsTest::errorTextGetsFinalDotAboveFullStop_data()
{
    // A dot is added only when the last character's code is above that of the full stop. Hyphen
    // (0x2d) is just below it and gets none; slash (0x2f) is just above and gets one. Empty text
    // stays empty.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Model File does not exist" << "Model File does not exist.";
    QTest::newRow("full stop") << "Saving bitmap failed (a.ico)." << "Saving bitmap failed (a.ico).";
    QTest::newRow("exclamation mark") << "Load txt2img failed!" << "Load txt2img failed!";
    QTest::newRow("closing parenthesis") << "failed (x)" << "failed (x)";
    QTest::newRow("hyphen, just below") << "a-" << "a-";
    QTest::newRow("slash, just above") << "./cuda/" << "./cuda/.";
    QTest::newRow("empty") << "" << "";
}

void ShellUnitsTest::errorTextGetsFinalDotAboveFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFinalDot(message), shown);
}

void ShellUnitsTest::applicationErrorNamesKindProgramAndMessage()
{
    // The message gets its final dot, after a line naming the exception kind and the module.
    QCOMPARE(ApplicationErrorText("SDError", "vantorel", "Can not load ./cuda/libstable-diffusion.so"),
             QStringLiteral("Exception SDError in module vantorel.\nCan not load ./cuda/libstable-diffusion.so."));
}

void ShellUnitsTest::templatesLoad_data()
{
    // An empty error means the file must load and yield exactly these names.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error"); // a prefix of the expected message

    const QStringList none;
    QTest::newRow("empty array") << QByteArray("[]") << none << "";
    // Scalars keep the text they were written with, so 1.50 stays "1.50", and null becomes an
    // empty name.
    QTest::newRow("names converted as text")
        << QByteArray(R"([{"template":"Mail"},{"template":5},{"template":1.50},{"template":-0e1},)"
                      R"({"template":true},{"template":false},{"template":null}])")
        << QStringList{"Mail", "5", "1.50", "-0e1", "true", "false", ""} << "";
    // A 1 followed by 399 zeros, far past the range of a double, which shows numbers are kept as
    // text and never converted.
    const QByteArray fourHundredDigits = '1' + QByteArray(399, '0');
    QTest::newRow("numbers of any size or precision as written")
        << QByteArray(R"([{"template":1e400},{"template":123456789012345678901234567890},)"
                      R"({"template":-0.12345678901234567890123456789E-400},{"template":)" +
                      fourHundredDigits + "}]")
        << QStringList{"1e400", "123456789012345678901234567890", "-0.12345678901234567890123456789E-400",
                       QString::fromLatin1(fourHundredDigits)}
        << "";
    // "1." has no fraction digits, so the whole file is rejected even though its first element is
    // valid.
    QTest::newRow("malformed numbers") << QByteArray(R"([{"template":1e400},{"template":1.}])") << none
                                       << "Invalid JSON in file";
    // Within one object, a repeated key yields its first value.
    QTest::newRow("first of repeated names counts")
        << QByteArray(R"([{"template":"first","template":"second"}])") << QStringList{"first"} << "";
    QTest::newRow("equal names stay separate")
        << QByteArray(R"([{"template":"A"},{"template":"A"}])") << QStringList{"A", "A"} << "";
    QTest::newRow("utf-8 and escapes")
        << QByteArray("[{\"template\":\"gr\xc3\xbcn \\u00e9\"}]") << QStringList{QStringLiteral("gr\u00fcn \u00e9")}
        << "";
    QTest::newRow("names are case sensitive")
        << QByteArray(R"([{"Template":"x"}])") << none << "Value 'template' not found";
    QTest::newRow("top level object") << QByteArray(R"({"template":"x"})") << none << "Invalid class typecast";
    QTest::newRow("element not an object") << QByteArray(R"([{"template":"x"},"y"])") << none
                                           << "Invalid class typecast";
    QTest::newRow("template is an object") << QByteArray(R"([{"template":{}}])") << none
                                           << "Conversion from object to string is not supported";
    QTest::newRow("template is an array") << QByteArray(R"([{"template":[1]}])") << none
                                          << "Conversion from array to string is not supported";
    QTest::newRow("broken syntax") << QByteArray(R"([{"template":"x"})") << none << "Invalid JSON in file";
    QTest::newRow("empty file") << QByteArray() << none << "Invalid JSON in file";
    // A leading UTF-8 byte-order mark is not accepted.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[]") << none << "Invalid JSON in file";
    QTest::newRow("text after the value") << QByteArray("[] []") << none << "Invalid JSON in file";
    // 140000 unclosed brackets must end in the same invalid-JSON error.
    QTest::newRow("unterminated deep nesting") << QByteArray(140000, '[') << none << "Invalid JSON in file";
    // The explicit length keeps the zero byte and the second array in the content, and anything
    // after the value fails.
    QTest::newRow("zero byte after the value") << QByteArray("[]\0[]", 5) << none << "Invalid JSON in file";
}

void ShellUnitsTest::templatesLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    // Every row overwrites the same file in FDir.
    const QString path = FDir.filePath("templates.json");
    writeFile(path, content);

    // A fresh object per row, so names from an earlier row cannot carry over.
    TPromptTemplates templates;
    const QString message = thrownMessage([&] { templates.Load(path); });
    if (error.isEmpty()) {
        QCOMPARE(message, QStringLiteral("<nothing thrown>"));
        QCOMPARE(templates.Names(), names);
    } else {
        // Only the prefix is compared, so the message may carry more detail after it.
        QVERIFY2(message.startsWith(error), qPrintable(message));
    }
}

void ShellUnitsTest::missingTemplatesFileNamesFullPathAndReason()
{
    // The parent directory does not exist, so opening fails. The message quotes the full path and
    // the system's reason.
    const QString path = FDir.filePath("missing/templates.json");
    TPromptTemplates templates;
    QCOMPARE(thrownMessage([&] { templates.Load(path); }),
             QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
}

void ShellUnitsTest::memberTextConversions_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("text");
    QTest::newRow("string with line break") << QByteArray(R"({"prompt":"a\nb"})") << "a\nb";
    QTest::newRow("number as written") << QByteArray(R"({"prompt":2.50E+3})") << "2.50E+3";
    QTest::newRow("true") << QByteArray(R"({"prompt":true})") << "true";
    QTest::newRow("null") << QByteArray(R"({"prompt":null})") << "";
    QTest::newRow("absent") << QByteArray(R"({"negative":"x"})") << "Value 'prompt' not found";
    QTest::newRow("object") << QByteArray(R"({"prompt":{"a":1}})")
                            << "Conversion from object to string is not supported";
}

void ShellUnitsTest::memberTextConversions()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, text);
    rapidjson::Document document;
    // Numbers are parsed as strings, which is how MemberText can return 2.50E+3 exactly as
    // written.
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(object.constData());
    QVERIFY(!document.HasParseError());
    QString got;
    try {
        // Errors become the compared text, so the "absent" and "object" rows expect messages.
        got = MemberText(document, "prompt");
    } catch (const SDError& error) {
        got = error.message();
    }
    QCOMPARE(got, text);
}

void ShellUnitsTest::savesWithEncoderOfExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("keepsAlpha");
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("png") << "a.png" << png << true;
    QTest::newRow("upper-case PNG") << "b.PNG" << png << true;
    // The hdp extension is written as PNG bytes.
    QTest::newRow("hdp as png") << "c.hdp" << png << true;
    // JPEG and BMP rows expect the transparent corner to come back near white, each channel at
    // least 245.
    QTest::newRow("jpg") << "d.jpg" << QByteArray("\xff\xd8\xff") << false;
    QTest::newRow("jpeg") << "e.JPEG" << QByteArray("\xff\xd8\xff") << false;
    QTest::newRow("bmp") << "f.bmp" << QByteArray("BM") << false;
    QTest::newRow("tif") << "g.tif" << QByteArray("II*\0", 4) << true;
    QTest::newRow("tiff") << "h.tiff" << QByteArray("II*\0", 4) << true;
    QTest::newRow("gif") << "i.gif" << QByteArray("GIF89a") << true;
}

void ShellUnitsTest::savesWithEncoderOfExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, signature);
    QFETCH(bool, keepsAlpha);
    const QString path = FDir.filePath(fileName);
    SaveBitmapToFile(samplePicture(), path);

    // The leading bytes show which encoder ran. b.PNG and e.JPEG show the extension is matched
    // without regard to case.
    QVERIFY(readFile(path).startsWith(signature));
    const QImage back(path);
    QCOMPARE(back.size(), QSize(128, 128));
    if (keepsAlpha) {
        // (0,0) lies in the transparent corner and (100,100) in the opaque area.
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(back.pixel(100, 100)), 255);
    } else {
        const QRgb corner = back.pixel(2, 2);
        QVERIFY2(qRed(corner) >= 245 && qGreen(corner) >= 245 && qBlue(corner) >= 245,
                 qPrintable(QString::number(corner, 16)));
    }
}

void ShellUnitsTest::savedIcoHoldsPngEntriesOfEverySize()
{
    // A mixed-case extension must still produce an icon.
    const QString path = FDir.filePath("icon.Ico");
    const QImage picture = samplePicture();
    SaveBitmapToFile(picture, path);
    const QByteArray ico = readFile(path);

    // The file must be longer than the header plus one directory entry per size.
    QVERIFY(ico.size() > 6 + 16 * int(IcoSizes.size()));
    // Reserved 0, type 1 and a count equal to the number of IcoSizes.
    QCOMPARE(le16(ico, 0), quint16(0));
    QCOMPARE(le16(ico, 2), quint16(1));
    QCOMPARE(le16(ico, 4), quint16(IcoSizes.size()));
    // Images must follow the directory back to back in IcoSizes order. With n sizes, the first
    // starts at 6 + 16n, and each later one starts at the previous offset plus its length.
    quint32 expectedOffset = 6 + 16 * quint32(IcoSizes.size());
    for (size_t i = 0; i < IcoSizes.size(); ++i) {
        const int entry = 6 + 16 * int(i);
        const int size = IcoSizes[i];
        // Width and height bytes hold the size cut to 8 bits, so a size of 256 is stored as 0.
        QCOMPARE(quint8(ico[entry]), quint8(size));
        QCOMPARE(quint8(ico[entry + 1]), quint8(size));
        // One plane, 32 bits per pixel.
        QCOMPARE(le16(ico, entry + 4), quint16(1));
        QCOMPARE(le16(ico, entry + 6), quint16(32));
        const quint32 length = le32(ico, entry + 8);
        const quint32 offset = le32(ico, entry + 12);
        QCOMPARE(offset, expectedOffset);
        QVERIFY(offset + length <= quint32(ico.size()));
        expectedOffset += length;

        const QByteArray data = ico.mid(offset, length);
        QVERIFY(data.startsWith("\x89PNG\r\n\x1a\n"));
        QImage image;
        QVERIFY(image.loadFromData(data, "PNG"));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // An entry of 128 must equal the source pixel for pixel, so it is neither scaled nor
        // lossy.
        if (size == 128)
            QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), picture);
    }
    // No bytes may follow the last image.
    QCOMPARE(expectedOffset, quint32(ico.size()));
}

void ShellUnitsTest::savedPngCarriesProvenance_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("negative");
    QTest::addColumn<qint64>("seed");
    // An empty negative prompt and seed 0 must still be stored and read back.
    QTest::newRow("png, short texts") << "a.png" << "red apple" << "" << qint64(0);
    // Text beyond Latin-1 and a line break must survive, and the seed sits just under the 32-bit
    // signed maximum.
    QTest::newRow("icon, long texts beyond Latin-1")
        << "b.ico" << QString::fromUtf8("Füchse — a fox made of origami, flat design, \u2713 clean edges")
        << "blurry,\ntext" << qint64(2147483646);
    QTest::newRow("hdp as png") << "c.hdp" << "calculator" << "photo" << qint64(12345);
}

void ShellUnitsTest::savedPngCarriesProvenance()
{
    QFETCH(QString, fileName);
    QFETCH(QString, prompt);
    QFETCH(QString, negative);
    QFETCH(qint64, seed);
    // ProvenanceOfRun fills in the engine library and the program version by itself.
    const IconProvenance given = ProvenanceOfRun(prompt, negative, seed);
    QCOMPARE(given.engineLibrary, QString::fromLatin1(SDLibraryFileName));
    QVERIFY(given.programVersion.startsWith("Vantorel "));
    const QString path = FDir.filePath(fileName);
    SaveBitmapToFile(samplePicture(), path, &given);

    const QList<QByteArray> streams = pngStreams(readFile(path));
    // An icon holds one PNG stream per size and each one must carry the text. Other files hold one
    // stream.
    QCOMPARE(streams.size(), fileName.endsWith(".ico") ? int(IcoSizes.size()) : 1);
    // Both lists are sorted before comparing, so chunk order does not matter, but a missing or
    // repeated keyword fails.
    QStringList expectedKeywords{PromptKeyword, NegativePromptKeyword, SeedKeyword, EngineLibraryKeyword,
                                 ProgramVersionKeyword};
    expectedKeywords.sort();
    for (const QByteArray& png : streams) {
        QStringList keywords = textChunkKeywords(png);
        keywords.sort();
        QCOMPARE(keywords, expectedKeywords);
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        // Read back through the decoded image, independent of the raw chunk walk above.
        const IconProvenance read = ProvenanceOf(image);
        QCOMPARE(read.prompt, prompt);
        QCOMPARE(read.negativePrompt, negative);
        QCOMPARE(read.seed, seed);
        QCOMPARE(read.engineLibrary, given.engineLibrary);
        QCOMPARE(read.programVersion, given.programVersion);
    }
}

void ShellUnitsTest::failedSaveReportsAndKeepsExistingFile_data()
{
    QTest::addColumn<QString>("fileName");
    // What is at the file name before: "file", "nothing", "folder", "link to device" or "link to pipe".
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fault");   // "", "full disk" or "file size limit"
    // Holds a %1 for the path, filled in before the prefix comparison.
    QTest::addColumn<QString>("error");
    const QString cannotCreate = QStringLiteral("Cannot create file \"%1\". ");
    const QString savingFailed = QStringLiteral("Saving bitmap failed (%1).");
    // With no encoder for the extension, the generic failure names the path exactly as given.
    QTest::newRow("unknown extension") << "keep.xyz" << "file" << "" << savingFailed;
    QTest::newRow("no extension") << "keep" << "file" << "" << savingFailed;
    QTest::newRow("missing directory") << "nowhere/icon.ico" << "nothing" << "" << cannotCreate;
    // The replacement is written beside the file first; a name at the length
    // limit leaves no room for that, which no permission setting bypasses.
    QTest::newRow("no room for the replacement") << QString(248, u'n') + ".ico" << "file" << "" << cannotCreate;
    QTest::newRow("disk full") << "keep.png" << "file" << "full disk" << cannotCreate + "No space left on device";
    QTest::newRow("file size limit") << "keep.ico" << "file" << "file size limit" << cannotCreate + "File too large";
    QTest::newRow("folder") << "folder.png" << "folder" << "" << cannotCreate + "Is a directory";
    QTest::newRow("link to a device") << "full.png" << "link to device" << "" << cannotCreate + "Not a regular file";
    QTest::newRow("link to a pipe") << "pipe.gif" << "link to pipe" << "" << cannotCreate + "Not a regular file";
}

void ShellUnitsTest::failedSaveReportsAndKeepsExistingFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(QString, error);
    // Each row gets its own folder, so the leftover check at the end sees only this row's files
    // and nodes.
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(fileName);
    const QByteArray before("previous content");
    std::optional<TFullFileSystem> fullDisk;
    if (fault == "full disk") {
        fullDisk.emplace(folder.path());
        // Mounting a small file system can fail without privileges, and then the row is skipped
        // rather than failed.
        if (!fullDisk->Mounted())
            QSKIP(qPrintable("cannot mount a small file system to fill: " + fullDisk->Reason()));
    }
    if (target == "file")
        writeFile(path, before);
    else if (target == "folder")
        QVERIFY(QDir(folder.path()).mkdir(fileName));
    // The nodes are made here, so that a writer that replaces them harms nothing else.
    const QString node = QDir(folder.path()).filePath("node");
    // Making a device node usually needs privileges, so failure skips the row.
    if (target == "link to device" && ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP(qPrintable("cannot make a device node: " + QString::fromLocal8Bit(std::strerror(errno))));
    if (target == "link to pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0666), 0);
    // The name becomes a link to the node, so the saver meets something that is not a regular
    // file.
    if (target.startsWith("link"))
        QVERIFY(QFile::link(node, path));
    // The disk is filled only after the earlier file is written, so that file exists intact.
    if (fullDisk)
        fullDisk->Fill();

    QString message;
    {
        // The limit lives in this block and applies only during the save, not while the checks
        // read files afterwards.
        std::optional<TFileSizeLimit> limit;
        if (fault == "file size limit")
            limit.emplace(1024);
        message = thrownMessage([&] { SaveBitmapToFile(samplePicture(), path); });
    }
    // Messages beginning with "Cannot" name the path with native separators; the generic failure
    // uses it as given.
    const QString expected = error.arg(error.startsWith("Cannot") ? QDir::toNativeSeparators(path) : path);
    // Several expected prefixes end in a space, so the no-trailing-space check demands a reason
    // after the prefix and not just the prefix alone.
    QVERIFY2(message.startsWith(expected) && !message.endsWith(u' '), qPrintable(message));
    // Whatever was at the name before must be unchanged after the failure.
    if (target == "file")
        QCOMPARE(readFile(path), before);
    else if (target == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (target == "nothing")
        QVERIFY(!QFile::exists(path));
    else {
        // The link must still lead to the node, and the node must still not be a regular file.
        QCOMPARE(QFileInfo(path).symLinkTarget(), node);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(node).constData(), &status), 0);
        QVERIFY(!S_ISREG(status.st_mode));
    }
    // entryList's filter matches substrings, so this finds any file, hidden ones included, whose
    // name contains the file name followed by a dot, such as a replacement left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(fileName + u'.'), QStringList());
}

void ShellUnitsTest::saveReplacesExistingFile()
{
    const QString path = FDir.filePath("replace.png");
    // The old content is far larger than the PNG that replaces it.
    writeFile(path, QByteArray(100000, 'x'));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    SaveBitmapToFile(samplePicture(), path);
    QCOMPARE(QImage(path).size(), QSize(128, 128));
    // ReadUser and WriteUser report the running user's access, so they are masked off before the
    // owner and group bits are compared.
    const QFile::Permissions forAnyUser = QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(forAnyUser, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

// A link to a file keeps leading there; the file it leads to gets the picture.
void ShellUnitsTest::saveThroughLinkReplacesLinkedFile()
{
    const QString linked = FDir.filePath("linked.png");
    const QString link = FDir.filePath("link.png");
    writeFile(linked, "previous content");
    QVERIFY(QFile::link(linked, link));
    SaveBitmapToFile(samplePicture(), link);
    // The link must still be a link to the same file and must not have become a regular file
    // itself.
    QCOMPARE(QFileInfo(link).symLinkTarget(), linked);
    QCOMPARE(QImage(linked).size(), QSize(128, 128));
}

void ShellUnitsTest::emptyBitmapIsRefusedByEveryWriter_data()
{
    QTest::addColumn<QString>("fileName");
    for (const char* name : {"empty.ico", "empty.png", "empty.bmp", "empty.jpg", "empty.tif", "empty.gif"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ShellUnitsTest::emptyBitmapIsRefusedByEveryWriter()
{
    QFETCH(QString, fileName);
    const QString path = FDir.filePath(fileName);
    // A null image gives the same failure for every extension and creates no file.
    QCOMPARE(thrownMessage([&] { SaveBitmapToFile(QImage(), path); }), QStringLiteral("Saving bitmap failed (%1).").arg(path));
    QVERIFY(!QFile::exists(path));
}

// Creates the application object and runs the slots in declaration order.
QTEST_MAIN(ShellUnitsTest)
#include "ShellUnitsTest.moc"
