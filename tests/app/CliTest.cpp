/*
 * End-to-end tests of the command-line program: each test copies the built program and a recording
 * engine double into a fresh temporary tree, runs the program as a child process from the tree's
 * project folder, and checks its exit code, standard output, standard error, the files it wrote
 * and the engine calls the double recorded. init builds the tree before every test and cleanup
 * deletes it, so no test sees another's files or record. Start and Run turn placeholder arguments
 * into paths of the tree and give the double its record path and behaviour script through the
 * environment. CallsTo reads that record back, one tab-separated call per line.
 */
#include "FolderTree.h"
#include "IconProvenance.h"
#include "RandomSeed.h"
#include "StableDiffusion.h"
#include "Txt2ImgArgs.h"
#include "WriteFaults.h"
#include "WriteFile.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run; exitCode stays -1 and both texts stay empty when the process timed out or did
// not exit normally, so any comparison of exitCode then fails.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// A file that cannot be opened reads as an empty array, so a missing file compares as empty
// content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One engine call as the double's record file gives it.
struct RecordedCall {
    // The first tab-separated field of a record line.
    QString function;
    // The remaining fields in order; tests index them with the Arg constants, as in args[ArgSeed].
    QStringList args;
};

} // namespace

// Runs the installed command-line program as a user would: from a project
// folder beside a temporary install tree whose engine is the recording double.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void singleIconUsesTheWindowSettings();
    void countNumbersTheFilesAndSeeds();
    void seedsGoOnFromZeroAfterTheLargest();
    void setMakesEveryIconIntoTheFolder();
    void relativePathsAreTakenFromTheStartFolder();
    void progressShowsOneLinePerPicture_data();
    void progressShowsOneLinePerPicture();
    void transparentClearsTheFlatBackground_data();
    void transparentClearsTheFlatBackground();
    void engineLogOnlyWhenVerbose_data();
    void engineLogOnlyWhenVerbose();
    void sizeSetsTheEnginesWidthAndHeight_data();
    void sizeSetsTheEnginesWidthAndHeight();
    void svgComesFromTheEnginesOptionalFunction_data();
    void svgComesFromTheEnginesOptionalFunction();
    void bundleDrawsEverySizeFromTheSamePromptAndSeed_data();
    void bundleDrawsEverySizeFromTheSamePromptAndSeed();
    void bundleFolderIsCheckedBeforeAnyPicture_data();
    void bundleFolderIsCheckedBeforeAnyPicture();
    void forcedBundleKeepsOtherFiles();
    void failedBundleLeavesTheOldFolder();
    void interruptedBundleLeavesTheOldFolder();
    void upscaleEnlargesWithTheUpscalerFile_data();
    void upscaleEnlargesWithTheUpscalerFile();
    void upscaleRefusesAResultOverItsBound();
    void helpDocumentsEveryOption();
    void versionNamesTheProgram();
    void failedWriteKeepsTheOldFile();
    void failureExitsWithOneAndAMessage_data();
    void failureExitsWithOneAndAMessage();

private:
    // Every path of the tree is taken relative to the temporary root.
    QString path(const QString& relative) const { return QDir(FRoot->path()).filePath(relative); }
    Finished Run(QStringList arguments, const QString& script = QString(), const QString& program = "bin/vantorel-cli");
    void Start(QProcess& process, QStringList arguments, const QString& script = QString(),
               const QString& program = "bin/vantorel-cli");
    QList<RecordedCall> CallsTo(const QString& function) const;

    // Held by pointer so init can make a new temporary folder for each test and cleanup can delete
    // it with all its content.
    std::unique_ptr<QTemporaryDir> FRoot;
};

void CliTest::init()
{
    FRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(FRoot->isValid());
    // bin/cuda receives the engine, Models the model, out the outputs and project the start
    // folder, which is why the model is expected as "../Models/nano.ckpt".
    QVERIFY(QDir(FRoot->path()).mkpath("bin/cuda") && QDir(FRoot->path()).mkpath("Models") &&
            QDir(FRoot->path()).mkpath("out") && QDir(FRoot->path()).mkpath("project"));
    QVERIFY(QFile::copy(VANTOREL_CLI_FILE, path("bin/vantorel-cli")));
    // Installed under the engine's real library name so the program loads the double; several
    // tests replace this file with another double.
    QVERIFY(QFile::copy(ENGINE_DOUBLE_FILE, path("bin/cuda/") + SDLibraryFileName));
    // The model file has to exist: the "model missing" row removes it to get the program's
    // missing-model error.
    writeFile(path("Models/nano.ckpt"), "model");
}

void CliTest::cleanup() { FRoot.reset(); }

// Runs it from project/; "OUT/", "SET" and "IN" in the arguments stand for the
// output folder, the set file and the input picture of the tree.
void CliTest::Start(QProcess& process, QStringList arguments, const QString& script, const QString& program)
{
    // "OUT/" is replaced wherever it occurs in an argument, so "OUT/calc.png" becomes
    // <root>/out/calc.png, while "SET" and "IN" are replaced only when they are the whole
    // argument.
    arguments.replaceInStrings(QStringLiteral("OUT/"), path("out/"));
    arguments.replaceInStrings(QRegularExpression("^SET$"), path("set.json"));
    arguments.replaceInStrings(QRegularExpression("^IN$"), path("in.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The double writes each engine call to this one record file of the tree, where CallsTo reads
    // it.
    environment.insert("ENGINE_DOUBLE_RECORD", path("record.txt"));
    // An empty script when none is given; otherwise it steers the double, for example "nullImages"
    // or "log=" followed by a line.
    environment.insert("ENGINE_DOUBLE_SCRIPT", script);
    process.setProcessEnvironment(environment);
    // Relative output paths such as "x.ico" therefore land in project/.
    process.setWorkingDirectory(path("project"));
    process.start(path(program), arguments);
}

Finished CliTest::Run(QStringList arguments, const QString& script, const QString& program)
{
    QProcess process;
    Start(process, arguments, script, program);
    Finished finished;
    // Two minutes at most; a run that times out or crashes returns the default Finished with
    // exitCode -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

QList<RecordedCall> CliTest::CallsTo(const QString& function) const
{
    QFile file(path("record.txt"));
    QList<RecordedCall> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    // Blank lines are skipped; split never returns an empty list, so takeFirst always has a field
    // to take.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split(u'\t');
        // takeFirst removed the function name, so the stored args start at the engine's first
        // argument.
        if (fields.takeFirst() == function)
            calls.append({function, fields});
    }
    return calls;
}

void CliTest::singleIconUsesTheWindowSettings()
{
    // The leading and trailing blanks of the prompt and the negative prompt must not reach the
    // engine or the metadata.
    const Finished run = Run({"--prompt", " calculator\n", "--negative", "text ", "--seed", "42", "-o", "OUT/calc.png"},
                             "steps=3");
    QCOMPARE(run.exitCode, 0);
    // stdout carries only the "wrote" line with the seed and stderr only the [1/1] progress line.
    QCOMPARE(run.out, QStringLiteral("wrote %1 (seed 42)\n").arg(path("out/calc.png")));
    QCOMPARE(run.err, QStringLiteral("[1/1] %1\n").arg(path("out/calc.png")));

    QImageReader reader(path("out/calc.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    // 128 x 128 is the size used when --size is not given.
    QCOMPARE(saved.size(), QSize(128, 128));
    // The prompt, negative prompt, seed and engine are read back from the saved PNG's metadata.
    const IconProvenance provenance = ProvenanceOf(saved);
    QCOMPARE(provenance.prompt, "calculator");
    QCOMPARE(provenance.negativePrompt, "text");
    QCOMPARE(provenance.seed, 42);
    QCOMPARE(provenance.engineLibrary, SDLibraryFileName);
    QVERIFY(provenance.programVersion.startsWith("Vantorel "));

    const auto contexts = CallsTo("new_sd_ctx");
    QCOMPARE(contexts.size(), 1);
    // The model path is relative to the project start folder, one level above it.
    QCOMPARE(contexts[0].args[0], "../Models/nano.ckpt");
    const auto jobs = CallsTo("txt2img");
    QCOMPARE(jobs.size(), 1);
    const QStringList& args = jobs[0].args;
    QCOMPARE(args[ArgPrompt], "calculator");
    QCOMPARE(args[ArgNegative], "text");
    // These are the values used when no option sets them; the script's steps=3 does not show up in
    // the sample steps, which stay 20.
    QCOMPARE(args[ArgClipSkip], "-1");
    QCOMPARE(args[ArgCfgScale], "7");
    QCOMPARE(args[ArgWidth], "128");
    QCOMPARE(args[ArgHeight], "128");
    QCOMPARE(args[ArgSampleMethod], "0");
    QCOMPARE(args[ArgSampleSteps], "20");
    QCOMPARE(args[ArgSeed], "42");
    QCOMPARE(args[ArgBatchCount], "1");
}

// Ten pictures: numbered with two digits so that they sort, consecutive seeds, one model load.
void CliTest::countNumbersTheFilesAndSeeds()
{
    const Finished run = Run({"--prompt", "mail", "--count", "10", "--seed", "7", "-o", "OUT/mail.ico"});
    QCOMPARE(run.exitCode, 0);
    QStringList expectedFiles;
    QStringList expectedSeeds;
    QString expectedOut;
    for (int i = 1; i <= 10; ++i) {
        // Padded to two digits: 1 becomes "01", 10 stays "10", so name order equals number order.
        const QString name = QStringLiteral("mail-%1.ico").arg(i, 2, 10, QChar(u'0'));
        expectedFiles.append(name);
        // Picture i gets seed 7 + i - 1, so the ten seeds run from 7 to 16.
        expectedSeeds.append(QString::number(6 + i));
        expectedOut += QStringLiteral("wrote %1 (seed %2)\n").arg(path("out/" + name)).arg(6 + i);
    }
    QCOMPARE(QDir(path("out")).entryList(QDir::Files, QDir::Name), expectedFiles);
    QCOMPARE(run.out, expectedOut);
    QStringList seeds;
    for (const RecordedCall& call : CallsTo("txt2img"))
        seeds.append(call.args[ArgSeed]);
    QCOMPARE(seeds, expectedSeeds);
    // Ten pictures, but the model is loaded once.
    QCOMPARE(CallsTo("new_sd_ctx").size(), 1);
    // The extension of -o chooses the file type, here ico for every numbered file.
    QCOMPARE(QImageReader(path("out/mail-01.ico")).format(), QByteArray("ico"));
}

void CliTest::seedsGoOnFromZeroAfterTheLargest()
{
    // The start seed is one below the largest, so the third picture wraps to 0.
    QCOMPARE(Run({"--prompt", "x", "--count", "3", "--seed", "9223372036854775806", "-o", "OUT/x.png"}).exitCode, 0);
    QStringList seeds;
    for (const RecordedCall& call : CallsTo("txt2img"))
        seeds.append(call.args[ArgSeed]);
    QCOMPARE(seeds, (QStringList{"9223372036854775806", "9223372036854775807", "0"}));
}

// The entries without a negative prompt get --negative; a name may end in the set's extension.
void CliTest::setMakesEveryIconIntoTheFolder()
{
    // A null negative takes --negative, an empty one stays empty, a missing seed is drawn at
    // random and a seed given as a string is accepted.
    writeFile(path("set.json"), "\xEF\xBB\xBF" R"([
        {"name": "calculator", "prompt": "calculator", "negative": "text", "seed": 9007199254740993},
        {"name": "mail", "prompt": " envelope ", "negative": null},
        {"name": "terminal.GIF", "prompt": "terminal", "negative": "", "seed": "12"}
    ])");
    // --format applies only to names without an extension; "terminal.GIF" keeps its own extension
    // and case.
    const Finished run = Run({"--set", "SET", "--format", ".gif", "--negative", "blurry", "-o", "OUT/set/icons"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QDir(path("out/set/icons")).entryList(QDir::Files, QDir::Name),
             (QStringList{"calculator.gif", "mail.gif", "terminal.GIF"}));

    const auto jobs = CallsTo("txt2img");
    QCOMPARE(jobs.size(), 3);
    QCOMPARE(jobs[0].args[ArgPrompt], "calculator");
    QCOMPARE(jobs[0].args[ArgNegative], "text");
    // The seed must reach the engine digit for digit, with no loss from reading it as a JSON
    // number.
    QCOMPARE(jobs[0].args[ArgSeed], "9007199254740993");
    QCOMPARE(jobs[1].args[ArgPrompt], "envelope");
    QCOMPARE(jobs[1].args[ArgNegative], "blurry");
    QCOMPARE(jobs[2].args[ArgNegative], "");
    const qint64 randomSeed = jobs[1].args[ArgSeed].toLongLong();
    // The entry without a seed gets a random one from 0 to MaxRandomSeed, which the program also
    // prints.
    QVERIFY(randomSeed >= 0 && randomSeed <= MaxRandomSeed);
    QCOMPARE(jobs[2].args[ArgSeed], "12");
    QVERIFY(run.out.contains(QStringLiteral("wrote %1 (seed %2)\n").arg(path("out/set/icons/mail.gif")).arg(randomSeed)));
}

// Also when started through a link, as from a folder on PATH.
void CliTest::relativePathsAreTakenFromTheStartFolder()
{
    writeFile(path("project/icons.json"), R"([{"name": "mail", "prompt": "mail"}])");
    // Both the set file and the output folder "set" are relative, so they resolve in project/.
    QCOMPARE(Run({"--set", "icons.json", "-o", "set"}).exitCode, 0);
    // A symbolic link in another folder, through which the program is started next.
    QVERIFY(QDir(FRoot->path()).mkdir("path") && QFile::link(path("bin/vantorel-cli"), path("path/vantorel-cli")));
    const Finished single = Run({"--prompt", "x", "-o", "x.ico"}, QString(), "path/vantorel-cli");
    QCOMPARE(single.exitCode, 0);
    // The output path is printed as given, not made absolute; the seed is random, so it is read
    // from the last recorded txt2img call.
    QCOMPARE(single.out, "wrote x.ico (seed " + CallsTo("txt2img").last().args[ArgSeed] + ")\n");
    QVERIFY(QFileInfo(path("project/set/mail.png")).isFile());
    QVERIFY(QFileInfo(path("project/x.ico")).isFile());
    QCOMPARE(CallsTo("new_sd_ctx").first().args[0], "../Models/nano.ckpt");
}

void CliTest::progressShowsOneLinePerPicture_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("progress");
    QTest::newRow("lines") << QStringList() << "[1/2] OUT/a-1.png\n[2/2] OUT/a-2.png\n";
    // --quiet drops the progress lines on stderr but leaves the two "wrote" lines on stdout.
    QTest::newRow("quiet") << QStringList{"--quiet"} << "";
}

void CliTest::progressShowsOneLinePerPicture()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, progress);
    const Finished run = Run(QStringList{"--prompt", "a", "--count", "2", "-o", "OUT/a.png"} + extra, "steps=20");
    QCOMPARE(run.exitCode, 0);
    // progress is a local copy, so replace turns its OUT/ into the tree's out/ folder before the
    // comparison.
    QCOMPARE(run.err, progress.replace("OUT/", path("out/")));
    QCOMPARE(run.out.count("wrote "), 2);
}

void CliTest::transparentClearsTheFlatBackground_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("job");  // the engine function that drew the picture
    QTest::newRow("png as made") << ENGINE_DOUBLE_FILE << "OUT/x.png" << false << "txt2img";
    QTest::newRow("png, the engine's icon layer") << ENGINE_DOUBLE_FILE << "OUT/x.png" << true << "txt2layer";
    QTest::newRow("ico, the engine's icon layer") << ENGINE_DOUBLE_FILE << "OUT/x.ico" << true << "txt2layer";
    // An engine double without layer functions: the program draws with txt2img and guesses the
    // background to clear it.
    QTest::newRow("png guessed without layers") << ENGINE_DOUBLE_NO_LAYERS_FILE << "OUT/x.png" << true << "txt2img";
}

void CliTest::transparentClearsTheFlatBackground()
{
    QFETCH(QString, engine);
    QFETCH(QString, file);
    QFETCH(bool, transparent);
    QFETCH(QString, job);
    const QString installed = path("bin/cuda/") + SDLibraryFileName;
    // The installed engine is swapped for the row's double before the run.
    QVERIFY(QFile::remove(installed) && QFile::copy(engine, installed));
    QStringList arguments{"--prompt", "x", "--seed", "3", "-o", file};
    if (transparent)
        arguments.append("--transparent");
    // The squareOnFlatBackground script's picture has a (40, 40, 40) centre, checked below; the
    // corner's alpha shows whether the background was cleared.
    QCOMPARE(Run(arguments, "squareOnFlatBackground").exitCode, 0);
    const auto jobs = CallsTo(job);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].args[ArgSeed], "3");
    // The icon layer is requested as the last argument, 0.
    if (job == "txt2layer")
        QCOMPARE(jobs[0].args.last(), "0");
    // Exactly one drawing call in total, whichever function the program chose.
    QCOMPARE(CallsTo("txt2img").size() + CallsTo("txt2layer").size(), 1);
    // file.replace changes the local copy, turning OUT/ into out/ for the path of the saved file.
    const QImage saved(path(file.replace("OUT/", "out/")));
    QVERIFY(!saved.isNull());
    QCOMPARE(qAlpha(saved.pixel(0, 0)), transparent ? 0 : 255);
    QCOMPARE(saved.pixel(saved.width() / 2, saved.height() / 2), qRgb(40, 40, 40));
}

// A log line about the prompt is shown always, after the picture's name, and
// fails the run with --strict; other log lines only with --verbose.
void CliTest::engineLogOnlyWhenVerbose_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("shown");  // empty: the line is not shown
    QTest::addColumn<int>("exitCode");
    const QString warning = QStringLiteral("Not understood: unknown words \"blorf\"");
    const QString shownWarning = "[1/1] OUT/x.png: " + warning + "\n";
    QTest::newRow("log") << QStringList() << "sampling now" << "" << 0;
    QTest::newRow("log, verbose") << QStringList{"--verbose"} << "sampling now" << "sampling now\n" << 0;
    QTest::newRow("log, strict") << QStringList{"--strict"} << "sampling now" << "" << 0;
    QTest::newRow("warning") << QStringList() << warning << shownWarning << 0;
    QTest::newRow("warning, quiet") << QStringList{"--quiet"} << warning << shownWarning << 0;
    // The verbose row ends its log line in a newline; the count below uses the trimmed line, so
    // the line must appear exactly once.
    QTest::newRow("warning, verbose") << QStringList{"--verbose"} << warning + "\n" << shownWarning << 0;
    QTest::newRow("warning, strict") << QStringList{"--strict"} << warning << shownWarning << 1;
}

void CliTest::engineLogOnlyWhenVerbose()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, logLine);
    QFETCH(QString, shown);
    QFETCH(int, exitCode);
    // The "log=" script makes the double emit the row's line through the engine's log.
    const Finished run = Run(QStringList{"--prompt", "x", "-o", "OUT/x.png"} + extra, "log=" + logLine);
    QCOMPARE(run.exitCode, exitCode);
    if (shown.isEmpty())
        QVERIFY2(!run.err.contains(logLine), qPrintable(run.err));
    else
        QCOMPARE(run.err.count(logLine.trimmed()), 1);
    QVERIFY2(run.err.contains(shown.replace("OUT/", path("out/"))), qPrintable(run.err));
    QVERIFY(QFileInfo(path("out/x.png")).isFile());
    // The --strict message appears exactly in the row that fails with exit code 1.
    QCOMPARE(run.err.contains("vantorel-cli: --strict"), exitCode == 1);
}

void CliTest::sizeSetsTheEnginesWidthAndHeight_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("size");
    QTest::newRow("default") << QStringList() << 128;
    // 16 and 1024 are the bounds; the failure rows check that 15 and 1025 are refused.
    QTest::newRow("smallest") << QStringList{"--size", "16"} << 16;
    QTest::newRow("largest") << QStringList{"--size", "1024"} << 1024;
}

void CliTest::sizeSetsTheEnginesWidthAndHeight()
{
    QFETCH(QStringList, extra);
    QFETCH(int, size);
    QCOMPARE(Run(QStringList{"--prompt", "x", "-o", "OUT/x.png"} + extra).exitCode, 0);
    const auto jobs = CallsTo("txt2img");
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].args[ArgWidth].toInt(), size);
    QCOMPARE(jobs[0].args[ArgHeight].toInt(), size);
    // The saved picture has the size that was asked of the engine.
    QCOMPARE(QImage(path("out/x.png")).size(), QSize(size, size));
}

void CliTest::svgComesFromTheEnginesOptionalFunction_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("job");  // empty: the engine draws no SVG
    // A transparent SVG comes from the icon layer; --opaque, or an engine without layers, uses
    // plain txt2svg, and an engine without txt2svg fails.
    QTest::newRow("transparent, from the icon layer") << ENGINE_DOUBLE_FILE << QStringList() << "txt2svg_layer";
    QTest::newRow("opaque") << ENGINE_DOUBLE_FILE << QStringList{"--opaque"} << "txt2svg";
    QTest::newRow("engine without layers") << ENGINE_DOUBLE_NO_LAYERS_FILE << QStringList() << "txt2svg";
    QTest::newRow("engine without txt2svg") << ENGINE_DOUBLE_NO_TXT2SVG_FILE << QStringList() << "";
}

void CliTest::svgComesFromTheEnginesOptionalFunction()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, extra);
    QFETCH(QString, job);
    const QString installed = path("bin/cuda/") + SDLibraryFileName;
    QVERIFY(QFile::remove(installed) && QFile::copy(engine, installed));

    const Finished run =
        Run(QStringList{"--prompt", "x", "--seed", "5", "--size", "48", "-o", "OUT/x.svg"} + extra, "steps=2");
    QFile svg(path("out/x.svg"));
    if (job.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        // The same text as TFMXStableDiffusion::NoSvgMessage, prefixed with the program's name.
        QCOMPARE(run.err, QStringLiteral("vantorel-cli: The engine %1 cannot draw SVG (it has no txt2svg)\n")
                              .arg(SDLibraryFileName));
        QVERIFY(!svg.exists());
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("wrote %1 (seed 5)\n").arg(path("out/x.svg")));
    const auto jobs = CallsTo(job);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].args[ArgWidth], "48");
    QCOMPARE(jobs[0].args[ArgSeed], "5");
    if (job == "txt2svg_layer")
        QCOMPARE(jobs[0].args.last(), "0");
    QVERIFY(CallsTo("txt2img").isEmpty());
    // Exactly one SVG call in total, and no raster drawing.
    QCOMPARE(CallsTo("txt2svg").size() + CallsTo("txt2svg_layer").size(), 1);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // The SVG's viewBox carries the requested size, 48.
    QVERIFY(svg.readAll().contains(R"(viewBox="0 0 48 48")"));
}

void CliTest::bundleDrawsEverySizeFromTheSamePromptAndSeed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("folders");  // each bundle's folder in OUT
    QTest::addColumn<QStringList>("names");    // and its icon's name
    QTest::newRow("prompt") << QStringList{"--bundle", "OUT/Notes", "--prompt", "notes", "--seed", "7"}
                            << QStringList{"Notes"} << QStringList{"notes"};
    QTest::newRow("named, without metadata")
        << QStringList{"--bundle", "OUT/Notes", "--prompt", "notes", "--seed", "7", "--name", "org.example.Podcast",
                       "--no-metadata"}
        << QStringList{"Notes"} << QStringList{"org.example.Podcast"};
    QTest::newRow("set, opaque") << QStringList{"--bundle", "OUT/", "--set", "SET", "--opaque"}
                                 << QStringList{"mail", "notes"} << QStringList{"mail", "notes"};
    // A "%1" in the folder name must stay as it is; the icon name made from it becomes "x-1y".
    QTest::newRow("place markers in the name") << QStringList{"--bundle", "OUT/x%1y", "--prompt", "notes", "--seed", "7"}
                                               << QStringList{"x%1y"} << QStringList{"x-1y"};
}

void CliTest::bundleDrawsEverySizeFromTheSamePromptAndSeed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, names);
    // Both set entries use the prompt "notes" and seed 7, so the checks below hold for the set row
    // as well.
    writeFile(path("set.json"), R"([{"name": "mail", "prompt": "notes", "seed": 7}, {"name": "notes", "prompt": "notes", "seed": 7}])");
    const Finished run = Run(arguments, "squareOnFlatBackground");
    QCOMPARE(run.exitCode, 0);

    constexpr int ArgLayer = ArgSeed + 1; // the layer functions' last argument
    QSet<int> sizes;
    QSet<QString> layers; // "size layer" of each layer the engine drew
    for (const char* function : {"txt2img", "txt2svg", "txt2layer", "txt2svg_layer"})
        for (const RecordedCall& call : CallsTo(function)) {
            QCOMPARE(call.args[ArgPrompt], "notes");
            QCOMPARE(call.args[ArgSeed], "7");
            // Every drawing is square, whichever function drew it.
            QCOMPARE(call.args[ArgHeight], call.args[ArgWidth]);
            sizes.insert(call.args[ArgWidth].toInt());
            if (QByteArray(function).contains("layer"))
                layers.insert(QStringLiteral("%1 %2 %3").arg(function, call.args[ArgWidth], call.args[ArgLayer]));
        }
    // The smallest and largest sizes of the files, and the touch icon's, each drawn at its size.
    for (const int size : {16, 180, 1024})
        QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));
    // The adaptive icon's foreground (2) at xxxhdpi, the background (1) of the
    // full-bleed store icon, the symbolic icon's monochrome (3) SVG.
    for (const char* layer : {"txt2layer 432 2", "txt2layer 1024 1", "txt2svg_layer 16 3"})
        QVERIFY2(layers.contains(layer), layer);
    // One model load serves every size, and in the set row both bundles.
    QCOMPARE(CallsTo("new_sd_ctx").size(), 1);

    const bool opaque = arguments.contains("--opaque");
    const bool metadata = !arguments.contains("--no-metadata");
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QDir folder(path("out/" + folders[i]));
        // The progress label is "[i/n]" followed by the bundle's folder.
        const QString label = QStringLiteral("[%1/%2] %3").arg(QString::number(i + 1), QString::number(folders.size()),
                                                                 folder.path());
        // Each bundle reports its smallest raster size and its SVG at 512 x 512.
        QVERIFY2(run.err.contains(label + " 16 x 16\n") && run.err.contains(label + " SVG 512 x 512\n"),
                 qPrintable(run.err));
        for (const QString& file :
             {"hicolor/16x16/apps/" + names[i] + ".png", "hicolor/scalable/apps/" + names[i] + ".svg",
              u"AppIcon.appiconset/Contents.json"_qs, u"windows/StoreLogo.scale-100.png"_qs,
              u"mipmap-mdpi/ic_launcher_round.png"_qs, u"favicon.svg"_qs, u"README.txt"_qs, u"bundle.sha256"_qs})
            QVERIFY2(folder.exists(file), qPrintable(file));
        // Every file in the folder, subfolders included, has its own "wrote" line with seed 7.
        for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            QVERIFY2(run.out.contains(QStringLiteral("wrote %1 (seed 7)\n").arg(file)), qPrintable(file));
        }
        const QImage launcher(folder.filePath("mipmap-mdpi/ic_launcher.png"));
        QCOMPARE(launcher.size(), QSize(48, 48));
        // The mdpi launcher is 48 x 48; its corner is clear unless --opaque was given.
        QCOMPARE(qAlpha(launcher.pixel(0, 0)), opaque ? 255 : 0);
        // With --no-metadata the Prompt text is absent, so text() gives an empty string.
        QCOMPARE(launcher.text("Prompt"), metadata ? "notes" : "");
        // The store icon has no alpha channel even in a transparent bundle.
        QVERIFY(!QImage(folder.filePath("store-icon-1024.png")).hasAlphaChannel());
    }
}

void CliTest::bundleFolderIsCheckedBeforeAnyPicture_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList prompt{"--prompt", "notes"};
    // The message names the unexpected file and, for a single bundle, suggests --force.
    QTest::newRow("other files") << QStringList{"--bundle", "OUT/app"} + prompt
                                 << "app\" holds files the bundle did not make: notes.txt; give --force";
    QTest::newRow("other files in a set's folder")
        << QStringList{"--bundle", "OUT/", "--set", "SET"} << "app\" holds files the bundle did not make: notes.txt";
    // Even --force does not allow a folder where the bundle must write a file.
    QTest::newRow("folder where a file goes, forced") << QStringList{"--bundle", "OUT/blocked", "--force"} + prompt
                                                      << "README.txt\" is a folder where the bundle writes a file";
    QTest::newRow("empty name") << QStringList{"--bundle", ""} + prompt << "the bundle's folder has no name";
    QTest::newRow("root folder") << QStringList{"--bundle", "/", "--force"} + prompt
                                 << "a bundle cannot be written into the root folder \"/\"";
    // Folders of the install tree itself are refused, in either direction of nesting.
    QTest::newRow("the program's folder") << QStringList{"--bundle", "../bin", "--force"} + prompt
                                          << "is in the program's own folder";
    QTest::newRow("in the models folder") << QStringList{"--bundle", "../Models/icons", "--force"} + prompt
                                          << "is in the program's own folder";
    QTest::newRow("the install tree") << QStringList{"--bundle", "..", "--force"} + prompt
                                      << "holds the program's own folder";
}

// Refused before the engine is loaded; nothing in the tree changes.
void CliTest::bundleFolderIsCheckedBeforeAnyPicture()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The set's second entry, "app", has its folder already holding notes.txt.
    writeFile(path("set.json"), R"([{"name": "first", "prompt": "a"}, {"name": "app", "prompt": "b"}])");
    // Prepared for the rows: out/app with a foreign file, and a folder standing where
    // blocked/README.txt must go.
    QVERIFY(QDir().mkpath(path("out/app")) && QDir().mkpath(path("out/blocked/README.txt")));
    writeFile(path("out/app/notes.txt"), "notes");
    // Snapshots of the output folder, the tree root and bin are taken before the run and compared
    // after it.
    const QMap<QString, QByteArray> out = folderTree(path("out"));
    const QStringList tree = QDir(FRoot->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList bin = QDir(path("bin")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const Finished run = Run(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, "");
    // No engine context was made, so the refusal came before the engine was loaded.
    QVERIFY(CallsTo("new_sd_ctx").isEmpty());
    QCOMPARE(folderTree(path("out")), out);
    QCOMPARE(QDir(FRoot->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), tree);
    QCOMPARE(QDir(path("bin")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), bin);
    // Models must still hold only the model, so the rows pointing into it created nothing there.
    QCOMPARE(QDir(path("Models")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"nano.ckpt"});
}

void CliTest::forcedBundleKeepsOtherFiles()
{
    QVERIFY(QDir().mkpath(path("out/app")));
    writeFile(path("out/app/README.txt"), "the project's own README");
    writeFile(path("out/app/notes.txt"), "notes");
    // --force lets the bundle go into a folder that holds files it did not make.
    const Finished run = Run({"--bundle", "OUT/app", "--prompt", "notes", "--seed", "3", "--force"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("wrote %1 (seed 3)\n").arg(path("out/app/bundle.sha256"))),
             qPrintable(run.out));
    // A file the bundle does not make is kept untouched.
    QCOMPARE(readFile(path("out/app/notes.txt")), "notes");
    // README.txt is one of the bundle's own files, so the project's version is replaced by the
    // bundle's.
    QVERIFY(readFile(path("out/app/README.txt")).startsWith("App icons made by "));
}

// A second bundle into the folder of a first one fails at a file larger than the limit.
void CliTest::failedBundleLeavesTheOldFolder()
{
    // A first, successful bundle gives the folder that the failing second run must leave as it
    // was.
    QCOMPARE(Run({"--bundle", "OUT/app", "--prompt", "notes", "--seed", "3"}).exitCode, 0);
    const QMap<QString, QByteArray> before = folderTree(path("out"));
    Finished run;
    {
        // The limit exists only inside this block, around the one Run, so the snapshot and checks
        // run without it.
        const TFileSizeLimit limit(1024);
        run = Run({"--bundle", "OUT/app", "--prompt", "notes", "--seed", "4"});
    }
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("vantorel-cli: Cannot create file \"%1/").arg(path("out/app"))) &&
                 run.err.contains("File too large"),
             qPrintable(run.err));
    QCOMPARE(run.out, "");
    // The whole output tree, the old bundle included, is byte for byte as before.
    QCOMPARE(folderTree(path("out")), before);
}

// SIGTERM as soon as the new folder appears beside the old one, while the
// user's files are being taken over into it.
void CliTest::interruptedBundleLeavesTheOldFolder()
{
    QCOMPARE(Run({"--bundle", "OUT/app", "--prompt", "notes", "--seed", "3"}).exitCode, 0);
    QVERIFY(QDir().mkpath(path("out/app/keep")));
    // Many files to take over into the new folder, so the signal arrives while that work is going
    // on.
    for (int i = 0; i < 3000; ++i)
        writeFile(path(QStringLiteral("out/app/keep/%1.txt").arg(i)), QByteArray::number(i));
    const QMap<QString, QByteArray> before = folderTree(path("out"));

    // Watches out/ for created entries; the new folder beside the old one is the first entry made
    // there.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // The guard closes the watch on every way out, including a failing QVERIFY that returns early.
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(path("out")).constData(), IN_CREATE) >= 0);
    QProcess process;
    Start(process, {"--bundle", "OUT/app", "--prompt", "notes", "--seed", "4", "--force"});
    QVERIFY(process.waitForStarted());
    pollfd ready{watch, POLLIN, 0};
    // Waits up to a minute for the creation event; 1 means the watch became readable.
    QCOMPARE(::poll(&ready, 1, 60000), 1);
    QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
    QVERIFY(process.waitForFinished(60000));
    // Killed by SIGTERM, the process ends with a crash exit rather than an exit code.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.readAllStandardOutput(), "");
    // The old folder and its 3000 files are unchanged, and no new folder remains.
    QCOMPARE(folderTree(path("out")), before);
}

void CliTest::upscaleEnlargesWithTheUpscalerFile_data()
{
    QTest::addColumn<int>("cornerAlpha");
    QTest::addColumn<int>("upscales");  // colour, and alpha as grey when there is transparency
    QTest::newRow("opaque") << 255 << 1;
    QTest::newRow("transparent corner") << 0 << 2;
}

void CliTest::upscaleEnlargesWithTheUpscalerFile()
{
    QFETCH(int, cornerAlpha);
    QFETCH(int, upscales);
    // The upscaler file the program looks for in Models; the "upscaler file missing" row runs
    // without it.
    writeFile(path("Models/lanczos3.upscaler"), "nano-upscaler 1\nfilter lanczos3\n");
    QImage input(40, 30, QImage::Format_ARGB32);
    input.fill(qRgb(10, 20, 30));
    input.setPixel(0, 0, qRgba(10, 20, 30, cornerAlpha));
    // The Prompt text must be carried over to the enlarged picture, as checked at the end.
    input.setText("Prompt", "calculator");
    QVERIFY(input.save(path("in.png")));

    const Finished run = Run({"--upscale", "3", "-i", "IN", "-o", "OUT/big.png"});
    QCOMPARE(run.exitCode, 0);
    // 40 x 30 enlarged by 3 gives 120 x 90, which the "wrote" line reports.
    QCOMPARE(run.out, QStringLiteral("wrote %1 (120 x 90)\n").arg(path("out/big.png")));
    const auto contexts = CallsTo("new_upscaler_ctx");
    QCOMPARE(contexts.size(), upscales);
    QCOMPARE(contexts[0].args[0], "../Models/lanczos3.upscaler");
    const auto jobs = CallsTo("upscale");
    QCOMPARE(jobs.size(), upscales);
    for (const RecordedCall& job : jobs) {
        // Each upscale call receives the 40 x 30 picture with three channels and the factor 3.
        QCOMPARE(job.args[1], "40x30x3");
        QCOMPARE(job.args[2], "3");
    }
    // Upscaling needs no Stable Diffusion context, matching RunUpscaleImage, which never calls
    // ActivateForJob.
    QVERIFY(CallsTo("new_sd_ctx").isEmpty());
    const QImage output(path("out/big.png"));
    QCOMPARE(output.size(), QSize(120, 90));
    int leastAlpha = 255;
    for (int y = 0; y < output.height(); ++y)
        for (int x = 0; x < output.width(); ++x)
            leastAlpha = std::min(leastAlpha, qAlpha(output.pixel(x, y)));
    // The least alpha is 255 exactly when the input was opaque, so the transparent corner survived
    // the enlargement.
    QCOMPARE(leastAlpha == 255, cornerAlpha == 255);
    QCOMPARE(output.text("Prompt"), "calculator");
}

void CliTest::upscaleRefusesAResultOverItsBound()
{
    writeFile(path("Models/lanczos3.upscaler"), "nano-upscaler 1\nfilter lanczos3\n");
    QImage input(513, 20, QImage::Format_RGB32);
    input.fill(qRgb(10, 20, 30));
    QVERIFY(input.save(path("in.png")));

    // 513 x 8 = 4104 exceeds the 4096-pixel bound while 20 x 8 = 160 does not; one side over is
    // enough to refuse.
    const Finished run = Run({"--upscale", "8", "-i", "IN", "-o", "OUT/big.png"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("--upscale 8 of a 513 x 20 picture would be 4104 x 160 pixels; the result may be at "
                              "most 4096 pixels a side"),
             qPrintable(run.err));
    QVERIFY(CallsTo("upscale").isEmpty());
    // Refused before any upscale call, and no output file is made.
    QVERIFY(!QFile::exists(path("out/big.png")));
}

void CliTest::helpDocumentsEveryOption()
{
    const Finished run = Run({"--help"});
    QCOMPARE(run.exitCode, 0);
    for (const char* option : {"--prompt TEXT", "--negative TEXT", "--seed N", "--count N", "-o, --output PATH",
                               "--set FILE.json", "--format EXT", "--transparent", "--verbose", "-q, --quiet",
                               "--strict", "--version", "-h, --help", "--size N", "--bundle DIR", "--opaque", "--force",
                               "--name ID", "--no-metadata", "--upscale FACTOR", "-i, --input FILE",
                               "\"name\"", "\"prompt\"", "\"negative\"", "\"seed\"", "Exit status"})
        QVERIFY2(run.out.contains(option), option);
    // --help does not set the engine's log callback, which the next test also checks for
    // --version.
    QVERIFY(CallsTo("sd_set_log_callback").isEmpty());
}

void CliTest::versionNamesTheProgram()
{
    const Finished run = Run({"--version"});
    QCOMPARE(run.exitCode, 0);
    // The output must start with the program's name and a version of at least two numbers.
    QVERIFY2(QRegularExpression("^vantorel-cli \\(Vantorel\\) [0-9]+\\.[0-9]+").match(run.out).hasMatch(),
             qPrintable(run.out));
    QVERIFY(CallsTo("sd_set_log_callback").isEmpty());
}

// A write that fails with a limit on file sizes, inherited by the program.
void CliTest::failedWriteKeepsTheOldFile()
{
    writeFile(path("out/keep.bmp"), "previous content");
    Finished run;
    {
        const TFileSizeLimit limit(1024);
        // The program inherits the file size limit, so writing the new picture fails.
        run = Run({"--prompt", "x", "-o", "OUT/keep.bmp"});
    }
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("vantorel-cli: Cannot create file \"%1\". File too large")
                                  .arg(path("out/keep.bmp"))),
             qPrintable(run.err));
    QCOMPARE(run.out, "");
    QFile kept(path("out/keep.bmp"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old content survives the failed write.
    QCOMPARE(kept.readAll(), "previous content");
    // No other file remains, not even a hidden temporary one beside keep.bmp.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bmp"});
}

void CliTest::failureExitsWithOneAndAMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("setFile");  // written to SET when not empty
    QTest::addColumn<QString>("removed");     // a file of the tree taken away first
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");

    const QStringList single{"--prompt", "calculator", "-o", "OUT/calc.png"};
    const QStringList set{"--set", "SET", "-o", "OUT/"};
    const QByteArray oneIcon = R"([{"name": "a", "prompt": "a"}])";
    // Returns QTestData& so each row's values can be chained with <<.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    row("unknown option") << QStringList{"--bogus"} << QByteArray() << "" << "" << "Unknown option 'bogus'.";
    row("no prompt") << QStringList{"-o", "OUT/x.png"} << QByteArray() << "" << "" << "give --prompt TEXT";
    row("blank prompt") << QStringList{"--prompt", " \t", "-o", "OUT/x.png"} << QByteArray() << "" << ""
                        << "--prompt is empty";
    row("no output") << QStringList{"--prompt", "x"} << QByteArray() << "" << "" << "-o is missing";
    row("unknown file type") << QStringList{"--prompt", "x", "-o", "OUT/x.webp"} << QByteArray() << "" << ""
                             << "cannot tell the file type of";
    row("size too small") << single + QStringList{"--size", "15"} << QByteArray() << "" << ""
                          << "--size must be a whole number from 16 to 1024";
    row("size too large") << single + QStringList{"--size", "1025"} << QByteArray() << "" << ""
                          << "--size must be a whole number from 16 to 1024";
    row("size of a bundle") << QStringList{"--bundle", "OUT/b", "--prompt", "x", "--size", "64"} << QByteArray() << ""
                            << "" << "--size cannot be used with --bundle";
    row("opaque without a bundle or an svg") << single + QStringList{"--opaque"} << QByteArray() << "" << ""
                                             << "--opaque cannot be used with anything but --bundle or an .svg file";
    row("name without a bundle") << single + QStringList{"--name", "notes"} << QByteArray() << "" << ""
                                 << "--name cannot be used with anything but --bundle";
    row("name of a set's bundles") << QStringList{"--bundle", "OUT/", "--set", "SET", "--name", "notes"} << oneIcon
                                   << "" << "" << "--name cannot be used with --set";
    // A name with no Latin letters leaves nothing to make a file name from.
    row("name without Latin letters") << QStringList{"--bundle", "OUT/b", "--prompt", "x", "--name", "日本"}
                                      << QByteArray() << "" << "" << "cannot make a file name of \"日本\" for the icon";
    row("set entry without Latin letters") << QStringList{"--bundle", "OUT/", "--set", "SET"}
                                           << QByteArray(R"([{"name": "日本", "prompt": "a"}])") << "" << ""
                                           << "cannot make a file name of \"日本\" for the icon";
    row("no metadata of an upscaled picture") << QStringList{"--upscale", "2", "-i", "IN", "-o", "OUT/up.png",
                                                             "--no-metadata"}
                                              << QByteArray() << "" << "" << "--no-metadata cannot be used with --upscale";
    row("force without a bundle") << single + QStringList{"--force"} << QByteArray() << "" << ""
                                  << "--force cannot be used with anything but --bundle";
    row("upscale factor 1") << QStringList{"--upscale", "1", "-i", "IN", "-o", "OUT/up.png"} << QByteArray() << ""
                            << "" << "--upscale must be a whole number from 2 to 8";
    // The set file holding "not a picture" is used as the input picture.
    row("upscale input unreadable") << QStringList{"--upscale", "2", "-i", "SET", "-o", "OUT/up.png"}
                                    << QByteArray("not a picture") << "" << "" << "cannot read the picture";
    row("upscale without input") << QStringList{"--upscale", "2", "-o", "OUT/up.png"} << QByteArray() << "" << ""
                                 << "--upscale needs -i FILE";
    row("upscale to SVG") << QStringList{"--upscale", "2", "-i", "IN", "-o", "OUT/up.svg"} << QByteArray() << "" << ""
                          << "end it in .ico, .png, .jpg, .bmp, .tif or .gif";
    // This test never writes the upscaler file, so it is missing.
    row("upscaler file missing") << QStringList{"--upscale", "2", "-i", "IN", "-o", "OUT/up.png"} << QByteArray()
                                 << "" << "" << "Upscaler file does not exist: ../Models/lanczos3.upscaler";
    row("output folder missing") << QStringList{"--prompt", "x", "-o", "OUT/no/x.png"} << QByteArray() << "" << ""
                                 << "does not exist";
    row("negative seed") << single + QStringList{"--seed", "-1"} << QByteArray() << "" << ""
                         << "--seed must be a whole number";
    row("zero count") << single + QStringList{"--count", "0"} << QByteArray() << "" << "" << "--count must be";
    row("count above the limit") << single + QStringList{"--count", "1001"} << QByteArray() << "" << ""
                                 << "--count 1001 is more than the 1000 pictures";
    row("numbered file without a name") << QStringList{"--prompt", "x", "--count", "2", "-o", "OUT/.png"}
                                        << QByteArray() << "" << "" << "cannot tell the file type of";
    // blocked.png is a folder made in the test body for every row.
    row("output is a folder") << QStringList{"--prompt", "x", "-o", "OUT/blocked.png"} << QByteArray() << "" << ""
                              << "is a folder";
    // pipe.png is the FIFO made in the test body, which is not a regular file.
    row("output is a pipe") << QStringList{"--prompt", "x", "-o", "OUT/pipe.png"} << QByteArray() << "" << ""
                            << "is not a regular file";
    // A --format containing folders or extra dots is refused, so no file can be written outside
    // the output folder.
    row("format with a folder") << set + QStringList{"--format", "d/../../escaped.png"} << oneIcon << "" << ""
                                << "--format must be one of";
    row("format with two dots") << set + QStringList{"--format", "..png"} << oneIcon << "" << ""
                                << "--format must be one of";
    row("option given twice") << single + QStringList{"--prompt", "y"} << QByteArray() << "" << ""
                              << "--prompt given more than once";
    row("prompt with a set") << set + QStringList{"--prompt", "x"} << oneIcon << "" << ""
                             << "--prompt cannot be used with --set";
    row("set file missing") << set << QByteArray() << "" << "" << "Cannot open file";
    row("set file not JSON") << set << QByteArray("[{]") << "" << "" << "Invalid JSON in file";
    row("set file not a list") << set << QByteArray(R"({"name": "a"})") << "" << "" << "expected a list of icons";
    row("set entry without prompt") << set << QByteArray(R"([{"name": "a", "prompt": "a"}, {"name": "b"}])") << ""
                                    << "" << "entry 2: \"prompt\" is missing or empty";
    row("set entry with a folder in its name") << set << QByteArray(R"([{"name": "../a", "prompt": "a"}])") << ""
                                               << "" << "entry 1: \"name\" must be a file name";
    row("set entry with a control character in its name")
        << set << QByteArray(R"([{"name": "a\u0000b", "prompt": "a"}])") << "" << ""
        << "entry 1: \"name\" must be a file name without folders or control characters";
    row("set entry named with another file type")
        << set << QByteArray(R"([{"name": "a.jpg", "prompt": "a"}])") << "" << ""
        << "entry 1: \"name\" \"a.jpg\" ends in .jpg, but the set's files are .png";
    // "a" takes the set's .png, so it and "a.png" name the same file.
    row("set names the same file twice")
        << set << QByteArray(R"([{"name": "a", "prompt": "a"}, {"name": "a.png", "prompt": "b"}])") << "" << ""
        << "entry 2: the name \"a.png\" is used twice";
    // Names are compared without regard to case, so "A" repeats "a".
    row("set names used twice") << set << QByteArray(R"([{"name": "a", "prompt": "a"}, {"name": "A", "prompt": "b"}])")
                                << "" << "" << "entry 2: the name \"A\" is used twice";
    row("set entry with a misspelt member") << set << QByteArray(R"([{"name": "a", "prompt": "a", "sede": 1}])") << ""
                                            << "" << "entry 1: unknown member \"sede\"";
    row("set entry with a fractional seed") << set << QByteArray(R"([{"name": "a", "prompt": "a", "seed": 1.5}])")
                                            << "" << "" << "entry 1: \"seed\" must be a whole number";
    // Removes the installed engine library, so loading it fails.
    row("engine missing") << single << QByteArray() << QStringLiteral("bin/cuda/") + SDLibraryFileName << ""
                          << "Can not load ./cuda/libstable-diffusion.so";
    row("model missing") << single << QByteArray() << "Models/nano.ckpt" << ""
                         << "Model File does not exist: ../Models/nano.ckpt";
    // The double's nullContext script makes context creation fail, and nullImages makes the
    // drawing return no image.
    row("engine cannot open the model") << single << QByteArray() << "" << "nullContext"
                                        << "Failed to init Stable Diffusion";
    row("engine returns no image") << single << QByteArray() << "" << "nullImages"
                                   << "Stable Diffusion returned no image";
    // A folder where the second icon's file should go: refused before the first is made.
    row("file of a set cannot be written")
        << QStringList{"--set", "SET", "-o", "OUT/"}
        << QByteArray(R"([{"name": "first", "prompt": "a"}, {"name": "blocked", "prompt": "b"}])") << "" << ""
        << "blocked.png\" is a folder";
}

void CliTest::failureExitsWithOneAndAMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, setFile);
    QFETCH(QString, removed);
    QFETCH(QString, script);
    QFETCH(QString, message);
    if (!setFile.isEmpty())
        writeFile(path("set.json"), setFile);
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(path(removed)));
    // Every row gets the folder blocked.png, the FIFO pipe.png and an 8 x 8 grey input picture.
    QVERIFY(QDir(path("out")).mkpath("blocked.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(path("out/pipe.png")).constData(), 0666), 0);
    QImage input(8, 8, QImage::Format_ARGB32);
    input.fill(Qt::gray);
    QVERIFY(input.save(path("in.png")));

    const Finished run = Run(arguments, script);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("vantorel-cli: "), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The folder and the FIFO are not listed as files, so an empty list means the failed run wrote
    // nothing.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(run.out, "");
}

QTEST_GUILESS_MAIN(CliTest)
#include "CliTest.moc"
