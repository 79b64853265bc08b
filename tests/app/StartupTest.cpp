/*
 * Checks the application's start-up and shutdown from the outside. Failed start-ups call
 * RunApplication in this process, answer its error box, and compare the box and standard error
 * with the expected report. The normal run starts this same test binary again with
 * RunProgramArgument, so runProgramOnce drives one icon creation and one exit in a fresh process.
 * That child writes OrderPrefix lines to standard error, and the parent filters them and compares
 * their sequence. Each case builds its own temporary install tree with bin/ as the working
 * directory, and cleanup unloads the engine and restores the directory.
 */
#include "CDataModule.h"
#include "CMain.h"
#include "CProgress.h"
#include "EngineDouble.h"
#include "ModalAnswer.h"
#include "RandomSeed.h"
#include "StableDiffusion.h"
#include "Startup.h"
#include "StderrCapture.h"
#include "Txt2ImgArgs.h"
#include "WriteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Started with this argument, the test program runs the application once, as
// its own process, and reports on standard error what it saw, each line
// beginning with OrderPrefix (see runProgramOnce).
constexpr const char* RunProgramArgument = "--run-program-once";
constexpr const char* OrderPrefix = "[order] ";
// Set only in the child process, so the marker stays silent when the test runner itself exits.
bool runningProgram = false;

// Flushes each line at once, so a line written late in shutdown or during finalisation is not lost
// in a buffer when the process ends.
void report(const QString& line)
{
    std::fprintf(stderr, "%s%s\n", OrderPrefix, line.toUtf8().constData());
    std::fflush(stderr);
}

// Built before, and so destroyed after, every other static object of the
// program: its line marks the end of module finalisation.
struct FinalisationMarker {
    ~FinalisationMarker()
    {
        if (runningProgram)
            report(QStringLiteral("finalisation done"));
    }
};
// Priority 101 is the lowest value a program may give, and objects with lower values are
// constructed earlier and destroyed later than other prioritised or ordinary statics.
__attribute__((init_priority(101))) FinalisationMarker finalisationMarker;

// One template entry of the shape the program accepts, for cases that must get past template
// loading.
const QByteArray ValidTemplates = R"([{"template": "Calculator", "prompt": "calculator", "negative": ""}])";

// The box's text: the error's kind and the program file, then the message.
QString expectedReport(const QString& message)
{
    // The report names only the program's file name, not its full path.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("Exception SDError in module %1.\n").arg(program) + message;
}

} // namespace

// Runs the program's start-up and shutdown in-process, each case in its own
// install-like tree with bin/ as working directory.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedStartupReportsAndExitsWithOne_data();
    void failedStartupReportsAndExitsWithOne();
    void normalRunShutsDownInReverseOrderBeforeUnload();

private:
    // Paths under the temporary root's bin/, the directory each case runs in.
    QString binPath(const QString& name) const { return QDir(FRoot->path()).filePath("bin/" + name); }
    void placeEngine(const char* libraryFile);

    std::unique_ptr<QTemporaryDir> FRoot;
    QString FPreviousDir;
};

void StartupTest::init()
{
    // A new tree for every case, so templates.json or an engine copy written by one data row never
    // reaches the next.
    FRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(FRoot->isValid());
    // bin/cuda receives the engine copy; Models/nano.ckpt only has to exist as a file.
    QVERIFY(QDir(FRoot->path()).mkpath("bin/cuda") && QDir(FRoot->path()).mkpath("Models"));
    writeFile(QDir(FRoot->path()).filePath("Models/nano.ckpt"), "model");
    FPreviousDir = QDir::currentPath();
    // The program finds templates.json, ./cuda/ and ../Models relative to the working directory,
    // so this must hold before start-up.
    QVERIFY(QDir::setCurrent(binPath(".")));
    InitialiseModules();
}

void StartupTest::cleanup()
{
    // Unloads before the tree is deleted, and clearing SDLibPath keeps the next case from using
    // this tree's library path.
    UnloadSDLibrary();
    SDLibPath.clear();
    QDir::setCurrent(FPreviousDir);
    FRoot.reset();
}

void StartupTest::placeEngine(const char* libraryFile)
{
    // The library is copied under the fixed file name that the program loads from cuda/; a failed
    // copy fails the case.
    QVERIFY(QFile::copy(QString::fromUtf8(libraryFile), binPath(QStringLiteral("cuda/") + SDLibraryFileName)));
}

void StartupTest::failedStartupReportsAndExitsWithOne_data()
{
    QTest::addColumn<QByteArray>("templates"); // empty: no file
    QTest::addColumn<QString>("engine");       // empty: none under ./cuda/
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("mainWindowCreated");
    // The three template rows fail before the main window exists; the two engine rows fail after
    // it is created but before it is shown. A "%1" in the message is replaced by the full
    // templates.json path.
    QTest::newRow("templates file missing")
        << QByteArray() << ENGINE_DOUBLE_FILE << "Cannot open file \"%1\". No such file or directory." << false;
    QTest::newRow("templates of the wrong shape")
        << QByteArray(R"({"template": "x"})") << ENGINE_DOUBLE_FILE << "Invalid class typecast." << false;
    // Deep enough to overflow the stack of a parser that recurses on nesting.
    QTest::newRow("templates nested 140000 deep")
        << QByteArray(140000, '[') + QByteArray(140000, ']') << ENGINE_DOUBLE_FILE << "Invalid class typecast."
        << false;
    QTest::newRow("engine library missing")
        << ValidTemplates << "" << "Can not load ./cuda/libstable-diffusion.so." << true;
    QTest::newRow("engine library lacks a function")
        << ValidTemplates << ENGINE_DOUBLE_NO_IMG2VID_FILE << "Load img2vid failed!" << true;
}

void StartupTest::failedStartupReportsAndExitsWithOne()
{
    QFETCH(QByteArray, templates);
    QFETCH(QString, engine);
    QFETCH(QString, message);
    QFETCH(bool, mainWindowCreated);
    if (!templates.isEmpty())
        writeFile(binPath("templates.json"), templates);
    if (!engine.isEmpty())
        placeEngine(engine.toUtf8().constData());

    bool mainWindowSeen = false;
    bool mainWindowShown = false;
    bool engineLoaded = false;
    QString shownText;
    // The handler runs while the error box is modal, so it records the state at the moment of
    // reporting: whether FormMain exists, whether it is visible, and whether an engine handle is
    // loaded. Accepting the box lets RunApplication go on to its exit.
    TModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        mainWindowSeen = FormMain != nullptr;
        mainWindowShown = FormMain && FormMain->isVisible();
        engineLoaded = SDLibHandle != nullptr;
        QCOMPARE(box->windowTitle(), QStringLiteral("Application Error"));
        shownText = box->text();
        box->accept();
    });
    // Captures standard error for the whole run, so the report written there can be compared with
    // the box's text.
    TStderrCapture capture;
    const int status = RunApplication();

    QVERIFY(answer.Answered());
    QCOMPARE(status, 1);
    QCOMPARE(mainWindowSeen, mainWindowCreated);
    QVERIFY(!mainWindowShown);
    QVERIFY(!engineLoaded);
    // After a failed start, none of the three application objects remains.
    QVERIFY(!FormMain && !dmIcon && !FormProgress);
    if (message.contains("%1"))
        message = message.arg(binPath("templates.json"));
    QCOMPARE(shownText, expectedReport(message));
    // Standard error carries the same text as the box, followed by one newline.
    QCOMPARE(QString::fromLocal8Bit(capture.Written()), expectedReport(message) + u'\n');
}

// Two runs of the program, each a process of its own, make one icon from the
// same prompt and end with File, Exit.
void StartupTest::normalRunShutsDownInReverseOrderBeforeUnload()
{
    writeFile(binPath("templates.json"), ValidTemplates);
    placeEngine(ENGINE_DOUBLE_FILE);

    QList<qint64> seeds;
    // Two runs, so the seeds drawn by two separate processes can be compared.
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setWorkingDirectory(binPath("."));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The engine double is asked to report its own unload, which supplies the "engine
        // unloaded" line.
        environment.insert(QStringLiteral("ENGINE_DOUBLE_REPORT_UNLOAD"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        // The child is this same binary; main chooses runProgramOnce by the argument.
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunProgramArgument)});
        // Allows two minutes for start-up, one creation and shutdown.
        QVERIFY(program.waitForFinished(120'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QStringList order;
        for (const QByteArray& line : program.readAllStandardError().split('\n'))
            if (line.startsWith(OrderPrefix))
                order.append(QString::fromUtf8(line.mid(qstrlen(OrderPrefix))));
        // There are eight lines: seven fixed ones and the seed line. runProgramOnce writes the
        // seed line after RunApplication returns, so it is always at index 4, right after
        // "destroyed FormMain".
        QCOMPARE(order.size(), 8);
        const QString seedLine = order.takeAt(4);
        QVERIFY2(seedLine.startsWith(QStringLiteral("seed ")), qPrintable(seedLine));
        // mid(5) skips the "seed " prefix.
        seeds.append(seedLine.mid(5).toLongLong());
        // What remains shows the window was shown maximised, the three objects were destroyed in
        // this order, no context stayed open, and the engine was unloaded before finalisation
        // ended.
        QCOMPARE(order, (QStringList{"shown maximized", "destroyed FormProgress", "destroyed dmIcon",
                                     "destroyed FormMain", "open contexts 0", "engine unloaded", "finalisation done"}));
    }
    // Each process seeds its own generator, so the two runs draw different seeds.
    QVERIFY(seeds[0] != seeds[1]);
    // Both seeds lie in 0..MaxRandomSeed.
    for (qint64 seed : seeds)
        QVERIFY(seed >= 0 && seed <= MaxRandomSeed);
}

namespace {

// One run of the application in this process, reported line by line.
int runProgramOnce(int argc, char** argv)
{
    // Lets FinalisationMarker write its line when this process exits.
    runningProgram = true;
    InitialiseModules();
    QApplication application(argc, argv);
    // The zero-delay timer fires once RunApplication's event loop runs, when the objects it
    // touches exist.
    QTimer::singleShot(0, [] {
        if (FormMain->isVisible() && FormMain->isMaximized())
            report(QStringLiteral("shown maximized"));
        // Each object's name is captured when the handler is connected, so the destroyed handler
        // needs nothing from the object it reports.
        for (QObject* object : {static_cast<QObject*>(FormMain), static_cast<QObject*>(dmIcon),
                                static_cast<QObject*>(FormProgress)})
            QObject::connect(object, &QObject::destroyed, [name = object->objectName()] {
                report(QStringLiteral("destroyed ") + name);
            });
        FormMain->mmoPrompt->setPlainText("calculator");
        // Updates the actions at once rather than at the next idle, so actCreate is enabled when
        // it is triggered.
        FormMain->UpdateActions();
        // Create is triggered before Exit, so one txt2img call is recorded before shutdown begins.
        FormMain->actCreate->trigger();
        FormMain->actExit->trigger();
    });
    const int status = RunApplication();
    // The double's exported engine_double function returns its recorded state. The txt2img calls
    // give the seed lines, and openContexts gives the number of contexts still open after
    // shutdown.
    auto state = reinterpret_cast<recording::StateFn>(GetSDProc(SDLibHandle, "engine_double"))();
    for (const recording::Call& call : state->callsTo("txt2img"))
        report(QStringLiteral("seed ") + QString::fromStdString(call.args[ArgSeed]));
    report(QStringLiteral("open contexts %1").arg(state->openContexts));
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // The child branch returns before the QApplication and test object here are built;
    // runProgramOnce builds its own application.
    if (argc > 1 && qstrcmp(argv[1], RunProgramArgument) == 0)
        return runProgramOnce(argc, argv);
    QApplication application(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
