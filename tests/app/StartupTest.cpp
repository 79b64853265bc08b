#include "CDataModule.h"
#include "CMain.h"
#include "CProgress.h"
#include "EngineDouble.h"
#include "ModalAnswer.h"
#include "RandomSeed.h"
#include "StableDiffusion.h"
#include "Startup.h"
#include "StderrCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray ValidTemplates = R"([{"template": "Calculator", "prompt": "calculator", "negative": ""}])";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The box's text: the error's kind and the program file, then the message.
QString expectedReport(const QString& message)
{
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
    QString binPath(const QString& name) const { return QDir(FRoot->path()).filePath("bin/" + name); }
    void placeEngine(const char* libraryFile);

    std::unique_ptr<QTemporaryDir> FRoot;
    QString FPreviousDir;
};

void StartupTest::init()
{
    FRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(FRoot->isValid());
    QVERIFY(QDir(FRoot->path()).mkpath("bin/cuda") && QDir(FRoot->path()).mkpath("Models"));
    writeFile(QDir(FRoot->path()).filePath("Models/nano.ckpt"), "model");
    FPreviousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(binPath(".")));
    InitialiseModules();
}

void StartupTest::cleanup()
{
    UnloadSDLibrary();
    SDLibPath.clear();
    QDir::setCurrent(FPreviousDir);
    FRoot.reset();
}

void StartupTest::placeEngine(const char* libraryFile)
{
    QVERIFY(QFile::copy(QString::fromUtf8(libraryFile), binPath(QStringLiteral("cuda/") + SDLibraryFileName)));
}

void StartupTest::failedStartupReportsAndExitsWithOne_data()
{
    QTest::addColumn<QByteArray>("templates"); // empty: no file
    QTest::addColumn<QString>("engine");       // empty: none under ./cuda/
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("mainWindowCreated");
    QTest::newRow("templates file missing")
        << QByteArray() << ENGINE_DOUBLE_FILE << "Cannot open file \"%1\". No such file or directory." << false;
    QTest::newRow("templates of the wrong shape")
        << QByteArray(R"({"template": "x"})") << ENGINE_DOUBLE_FILE << "Invalid class typecast." << false;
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
    TModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        mainWindowSeen = FormMain != nullptr;
        mainWindowShown = FormMain && FormMain->isVisible();
        engineLoaded = SDLibHandle != nullptr;
        QCOMPARE(box->windowTitle(), QStringLiteral("Application Error"));
        shownText = box->text();
        box->accept();
    });
    TStderrCapture capture;
    const int status = RunApplication();

    QVERIFY(answer.Answered());
    QCOMPARE(status, 1);
    QCOMPARE(mainWindowSeen, mainWindowCreated);
    QVERIFY(!mainWindowShown);
    QVERIFY(!engineLoaded);
    QVERIFY(!FormMain && !dmIcon && !FormProgress);
    if (message.contains("%1"))
        message = message.arg(binPath("templates.json"));
    QCOMPARE(shownText, expectedReport(message));
    QCOMPARE(QString::fromLocal8Bit(capture.Written()), expectedReport(message) + u'\n');
}

// Two runs each make one icon from the same prompt and end with File, Exit.
void StartupTest::normalRunShutsDownInReverseOrderBeforeUnload()
{
    writeFile(binPath("templates.json"), ValidTemplates);
    placeEngine(ENGINE_DOUBLE_FILE);

    QList<qint64> seeds;
    for (int run = 0; run < 2; ++run) {
        InitialiseModules();
        QStringList destroyed;
        bool shownMaximized = false;
        QTimer::singleShot(0, [&] {
            shownMaximized = FormMain->isVisible() && FormMain->isMaximized();
            for (QObject* object : {static_cast<QObject*>(FormMain), static_cast<QObject*>(dmIcon),
                                    static_cast<QObject*>(FormProgress)})
                QObject::connect(object, &QObject::destroyed, [&destroyed, name = object->objectName()] {
                    destroyed.append(name + (SDLibHandle ? "" : " after unload"));
                });
            FormMain->mmoPrompt->setPlainText("calculator");
            FormMain->UpdateActions();
            FormMain->actCreate->trigger();
            FormMain->actExit->trigger();
        });
        QCOMPARE(RunApplication(), 0);

        QVERIFY(shownMaximized);
        QCOMPARE(destroyed, (QStringList{"FormProgress", "dmIcon", "FormMain"}));
        QVERIFY(SDLibHandle);
        auto state = reinterpret_cast<recording::StateFn>(GetSDProc(SDLibHandle, "engine_double"))();
        const auto calls = state->callsTo("txt2img");
        QCOMPARE(calls.size(), size_t(1));
        seeds.append(std::stoll(calls.front().args[9]));
        QCOMPARE(state->openContexts, 0);
        UnloadSDLibrary();
    }
    QVERIFY(seeds[0] != seeds[1]);
    for (qint64 seed : seeds)
        QVERIFY(seed >= 0 && seed <= MaxRandomSeed);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
