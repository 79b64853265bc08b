/*
 * Drives the main window and the progress dialog in-process against a loaded engine double that
 * records every call and can be scripted to emit log lines, progress reports or failures. init
 * builds a fresh tree and working directory, loads the double, creates the application objects and
 * shows FormMain. cleanup destroys the objects before the engine and then restores the directory.
 * Most cases go through create, which fills both editors, idles so the actions update, triggers
 * Create and idles again. Modal dialogs and boxes are answered by TModalAnswer or read by
 * TMessageBoxReader, and checks read the double's calls by function name and Txt2ImgArg index.
 */
#include "ApplicationObjects.h"
#include "BackgroundTransparency.h"
#include "CMain.h"
#include "CProgress.h"
#include "ImageViewer.h"
#include "LoadedEngineDouble.h"
#include "ModalAnswer.h"
#include "PreciseProgressBar.h"
#include "RandomSeed.h"
#include "SD.FMX.h"
#include "SDError.h"
#include "StableDiffusion.h"
#include "StderrCapture.h"
#include "Txt2ImgArgs.h"
#include "WriteFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets vectors of emits travel as QTest data columns.
Q_DECLARE_METATYPE(recording::Emit)

namespace {

// The choosingTemplateFillsEditors rows refer to these entries by position: plain strings, a
// boolean negative, a null prompt, a missing negative, an object prompt, and a repeated template
// name with values of its own.
const char* const TemplatesJson = R"([
  {"template": "Calculator", "prompt": "calculator", "negative": "blurry"},
  {"template": "Two lines", "prompt": "first\nsecond", "negative": true},
  {"template": "Null prompt", "prompt": null, "negative": "sharp"},
  {"template": "No negative", "prompt": "only prompt"},
  {"template": "Object prompt", "prompt": {}, "negative": "x"},
  {"template": "Calculator", "prompt": "second calculator", "negative": 5}
])";

// Lets the UI thread's event loop wait once, as it does when the application falls idle.
void fallIdle()
{
    QEventLoop loop;
    // Posted events and zero-delay timers queued before this call run inside the loop until the 20
    // ms timer ends it.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types the name into the save dialog's name field and confirms, as a person would.
void typeFileName(QFileDialog* dialog, const QString& name)
{
    // Looks up Qt's own file dialog name field by its object name; without it the case fails here.
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field);
    // Set rather than typed: typing opens the file-name completer once the file
    // system model has caught up, and the completer's popup then takes the Return.
    field->setText(name);
    // Return in the name field accepts the dialog with the field's text.
    QTest::keyClick(field, Qt::Key_Return);
}

// Receives the address that the Home action asks the system to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The slot name matches the "open" given to setUrlHandler.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// Every case runs on a fresh install-like tree: the working directory bin/
// holds templates.json, ../Models/nano.ckpt exists, the engine double is loaded.
class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsEmptyWithActionsDisabled();
    void createEnabledByTrimmedPrompt_data();
    void createEnabledByTrimmedPrompt();
    void createdIconReachesViewerAndList();
    void promptsReachEngineTrimmedWithDialogSettings();
    void editorTextReachesEngineAsHeld_data();
    void editorTextReachesEngineAsHeld();
    void twoCreationsLeaveOneEntry();
    void failedCreationShowsErrorAndKeepsWindow_data();
    void failedCreationShowsErrorAndKeepsWindow();
    void choosingTemplateFillsEditors_data();
    void choosingTemplateFillsEditors();
    void choosingSameTemplateAgainKeepsEdits();
    void saveFlow_data();
    void saveFlow();
    void saveDialogOffersLastName();
    void saveDialogStartsInPicturesOrHome_data();
    void saveDialogStartsInPicturesOrHome();
    void transparentBoxCoversNoControl_data();
    void transparentBoxCoversNoControl();
    void shortcutsRunActions_data();
    void shortcutsRunActions();
    void statusBarShowsLatestPromptWarning();
    void transparentBackgroundReDerivesShownIcon_data();
    void transparentBackgroundReDerivesShownIcon();
    void savedPngNamesHowItWasMade();
    void exportAppIconsDrawsEverySizeOfTheShownPicture_data();
    void exportAppIconsDrawsEverySizeOfTheShownPicture();
    void homeOpensConfiguredAddress();

    void progressDialogLayout();
    void progressBarFollowsSteps_data();
    void progressBarFollowsSteps();
    void progressDialogStaysOpenUntilRunEnds();
    void runOutlivingModalLoopBringsNoImage();
    void everyRunDrawsNewSeedInRange();
    void logLinesReachStandardErrorAsWritten();
    void teardownFreesEngineBeforeProgressBar();

private:
    void setEmits(std::vector<recording::Emit> emits);
    // Starts the window again with another engine library.
    void restartWith(const QString& engineFile);
    void create(const QString& prompt, const QString& negative = QString());

    QTemporaryDir FUserData;
    std::unique_ptr<QTemporaryDir> FRoot;
    QString FPreviousDir;
    std::unique_ptr<LoadedEngineDouble> FEngine;
    std::unique_ptr<TApplicationObjects> FObjects;
};

// The window keeps its history in the user's data folder: one of the test's own.
void WindowsTest::initTestCase()
{
    QVERIFY(FUserData.isValid());
    // Set once for the whole run, before any application object is created.
    qputenv("XDG_DATA_HOME", FUserData.path().toLocal8Bit());
}

void WindowsTest::init()
{
    // A fresh tree for every case, so files deleted or written by one case never reach the next.
    FRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(FRoot->isValid());
    QDir root(FRoot->path());
    QVERIFY(root.mkpath("bin") && root.mkpath("Models"));
    writeFile(root.filePath("Models/nano.ckpt"), "model");
    writeFile(root.filePath("bin/templates.json"), TemplatesJson);
    FPreviousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.filePath("bin")));

    // The engine is loaded before the objects are created and is destroyed after them, both here
    // and in restartWith.
    FEngine = std::make_unique<LoadedEngineDouble>();
    FObjects = std::make_unique<TApplicationObjects>();
    FObjects->Create();
    FormMain->show();
    // Lets the shown window finish its layout and first idle update before a case starts.
    fallIdle();
}

void WindowsTest::cleanup()
{
    // The objects go first because their teardown still calls into the engine;
    // teardownFreesEngineBeforeProgressBar depends on this.
    FObjects.reset();
    FEngine.reset();
    QDir::setCurrent(FPreviousDir);
    FRoot.reset();
}

// Follows the same order as cleanup and then init, but with the given library file.
void WindowsTest::restartWith(const QString& engineFile)
{
    FObjects.reset();
    FEngine.reset();
    FEngine = std::make_unique<LoadedEngineDouble>(engineFile);
    FObjects = std::make_unique<TApplicationObjects>();
    FObjects->Create();
    FormMain->show();
    fallIdle();
}

void WindowsTest::setEmits(std::vector<recording::Emit> emits)
{
    // The script is changed under the double's own mutex.
    std::lock_guard lock((*FEngine)->mutex);
    (*FEngine)->script.emits["txt2img"] = std::move(emits);
}

void WindowsTest::create(const QString& prompt, const QString& negative)
{
    FormMain->mmoPrompt->setPlainText(prompt);
    FormMain->mmoNegative->setPlainText(negative);
    fallIdle();
    // Fails early if the prompt would not enable Create.
    QVERIFY(FormMain->actCreate->isEnabled());
    FormMain->actCreate->trigger();
    // Idles again so the finished run's results reach the window.
    fallIdle();
}

void WindowsTest::startsEmptyWithActionsDisabled()
{
    QCOMPARE(FormMain->windowTitle(), QStringLiteral("Vantorel"));
    // Six entries, one per element of TemplatesJson, including the repeated name.
    QCOMPARE(FormMain->cbbTemplate->count(), 6);
    // No template is chosen at start.
    QCOMPARE(FormMain->cbbTemplate->currentIndex(), -1);
    QVERIFY(FormMain->mmoPrompt->toPlainText().isEmpty());
    QVERIFY(FormMain->mmoNegative->toPlainText().isEmpty());
    QVERIFY(FormMain->lstIcon->isHidden());
    QVERIFY(FormMain->imgView->Bitmap().isNull());
    QVERIFY(!FormMain->actCreate->isEnabled());
    QVERIFY(!FormMain->actSaveIcon->isEnabled());
    QVERIFY(!FormMain->actExportAppIcons->isEnabled());
    QVERIFY(FormMain->actExit->isEnabled());
    QVERIFY(FormMain->actHome->isEnabled());
    QVERIFY(!FormProgress->isVisible());
    QVERIFY(FormProgress->Outputs().isEmpty());
}

void WindowsTest::createEnabledByTrimmedPrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("negative");
    QTest::addColumn<bool>("enabled");
    // Blank prompts keep Create disabled whatever the negative holds. A lone no-break space still
    // enables it, so the trimming here does not remove that character.
    QTest::newRow("empty") << "" << "blurry" << false;
    QTest::newRow("blanks, tabs and line breaks") << " \t\n  \r\n" << "blurry" << false;
    QTest::newRow("word, empty negative") << "calculator" << "" << true;
    QTest::newRow("word between line breaks") << "\n calculator \n" << "" << true;
    QTest::newRow("no-break space only") << QStringLiteral(u"\u00A0") << "" << true;
}

void WindowsTest::createEnabledByTrimmedPrompt()
{
    QFETCH(QString, prompt);
    QFETCH(QString, negative);
    QFETCH(bool, enabled);
    FormMain->mmoPrompt->setPlainText(prompt);
    FormMain->mmoNegative->setPlainText(negative);
    fallIdle();
    QCOMPARE(FormMain->actCreate->isEnabled(), enabled);
    // The button follows the action.
    QCOMPARE(FormMain->btnGenerate->isEnabled(), enabled);
}

void WindowsTest::createdIconReachesViewerAndList()
{
    create("calculator");
    QVERIFY(!FormProgress->isVisible());
    QCOMPARE(FormProgress->Outputs().size(), 1);
    const QImage icon = FormProgress->Outputs().first();
    // The size comes from the dialog's fixed 128x128 setting.
    QCOMPARE(icon.size(), QSize(128, 128));
    QCOMPARE(FormMain->imgView->Bitmap(), icon);
    QVERIFY(FormMain->lstIcon->isVisible());
    QCOMPARE(FormMain->lstIcon->count(), 1);
    QCOMPARE(FormMain->lstIcon->item(0)->text(), QStringLiteral("Icon(128x128)"));
    // The new entry is not selected after creation.
    QVERIFY(FormMain->lstIcon->selectedItems().isEmpty());
    QVERIFY(FormMain->actSaveIcon->isEnabled());

    // A click on the empty part of the list changes nothing; one on the entry shows its icon.
    FormMain->imgView->SetBitmap(QImage(16, 16, QImage::Format_ARGB32));
    QListWidget* list = FormMain->lstIcon;
    // Five pixels above the viewport's bottom lies below the only entry.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
    QCOMPARE(FormMain->imgView->Bitmap().size(), QSize(16, 16));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(FormMain->imgView->Bitmap(), icon);
}

void WindowsTest::promptsReachEngineTrimmedWithDialogSettings()
{
    // Outer blanks and line breaks are trimmed from both texts, including the trailing "\r\n",
    // while the inner line break stays.
    create("  red apple \nsecond line\r\n", "\t blurry, text \n");
    const auto calls = (*FEngine)->callsTo("txt2img");
    QCOMPARE(calls.size(), size_t(1));
    const std::vector<std::string>& args = calls.front().args;
    QCOMPARE(args[ArgPrompt], std::string("red apple \nsecond line"));
    QCOMPARE(args[ArgNegative], std::string("blurry, text"));
    QCOMPARE(args[ArgClipSkip], std::string("-1"));
    QCOMPARE(args[ArgCfgScale], std::string("7"));
    QCOMPARE(args[ArgWidth], std::string("128"));
    QCOMPARE(args[ArgHeight], std::string("128"));
    // recording::text gives the same text the double records, so enum and float values compare
    // exactly.
    QCOMPARE(args[ArgSampleMethod], recording::text(int32_t(EULER_A)));
    QCOMPARE(args[ArgSampleSteps], std::string("20"));
    QCOMPARE(args[ArgBatchCount], std::string("1"));
    QCOMPARE(args[ArgControlImage], std::string("null"));
    QCOMPARE(args[ArgControlStrength], recording::text(0.9f));
    QCOMPARE(args[ArgStyleStrength], std::string("20"));
    QCOMPARE(args[ArgNormalizeInput], std::string("false"));
    // The model path is relative to the working directory bin/.
    QCOMPARE(FormProgress->sdIcon()->ModelPath(), QStringLiteral("../Models/nano.ckpt"));
}

void WindowsTest::editorTextReachesEngineAsHeld_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("negative");
    QTest::addColumn<QByteArray>("enginePrompt");
    QTest::addColumn<QByteArray>("engineNegative");
    // The engine receives the editors' text as UTF-8 without changes: no-break spaces and line
    // separators are neither trimmed nor replaced.
    QTest::newRow("no-break spaces") << QStringLiteral(u"a\u00A0b") << QStringLiteral(u"\u00A0blurry")
                                     << QByteArray("a\xC2\xA0" "b") << QByteArray("\xC2\xA0" "blurry");
    QTest::newRow("line separator") << QStringLiteral(u"a\u2028b") << QStringLiteral(u"x\ny")
                                    << QByteArray("a\xE2\x80\xA8" "b") << QByteArray("x\ny");
}

void WindowsTest::editorTextReachesEngineAsHeld()
{
    QFETCH(QString, prompt);
    QFETCH(QString, negative);
    QFETCH(QByteArray, enginePrompt);
    QFETCH(QByteArray, engineNegative);
    create(prompt, negative);
    const auto calls = (*FEngine)->callsTo("txt2img");
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(QByteArray::fromStdString(calls.front().args[ArgPrompt]), enginePrompt);
    QCOMPARE(QByteArray::fromStdString(calls.front().args[ArgNegative]), engineNegative);
}

void WindowsTest::twoCreationsLeaveOneEntry()
{
    create("calculator");
    create("web browser");
    QCOMPARE((*FEngine)->callsTo("txt2img").size(), size_t(2));
    // One engine context is opened and reused by the second creation.
    QCOMPARE((*FEngine)->callsTo("new_sd_ctx").size(), size_t(1));
    // The second icon replaces the list entry instead of adding one.
    QCOMPARE(FormMain->lstIcon->count(), 1);
    QCOMPARE(FormMain->lstIcon->item(0)->text(), QStringLiteral("Icon(128x128)"));
    QCOMPARE(FormMain->imgView->Bitmap(), FormProgress->Outputs().first());
}

void WindowsTest::failedCreationShowsErrorAndKeepsWindow_data()
{
    QTest::addColumn<bool>("succeedFirst");
    QTest::addColumn<QString>("message");
    QTest::newRow("model file missing") << false << "Model File does not exist.";
    QTest::newRow("engine context not opened") << false << "Failed to init Stable Diffusion.";
    QTest::newRow("no image after a good run") << true << "Stable Diffusion returned no image.";
}

void WindowsTest::failedCreationShowsErrorAndKeepsWindow()
{
    QFETCH(bool, succeedFirst);
    QFETCH(QString, message);
    // The third row needs a good run first, so there is an icon to keep.
    if (succeedFirst)
        create("calculator");
    const QImage shownBefore = FormMain->imgView->Bitmap();
    const bool listShownBefore = FormMain->lstIcon->isVisible();
    {
        std::lock_guard lock((*FEngine)->mutex);
        recording::Script& script = (*FEngine)->script;
        // The failure is chosen by the message text: nullContext makes the double return no
        // context, nullImages makes it return no image, and the model row deletes the file
        // instead.
        script.nullContext = message.startsWith("Failed to init");
        script.nullImages = message.contains("no image");
    }
    if (message.startsWith("Model File"))
        QVERIFY(QFile::remove("../Models/nano.ckpt"));

    // Reads and answers the box that the failure shows.
    TMessageBoxReader box;
    create("calculator");
    QVERIFY(box.Answered());
    QCOMPARE(box.Shown.title, QStringLiteral("Error"));
    QCOMPARE(box.Shown.text, message);
    QVERIFY(!FormProgress->isVisible());
    // A failure leaves the viewer, the list and Save as they were.
    QCOMPARE(FormMain->imgView->Bitmap(), shownBefore);
    QCOMPARE(FormMain->lstIcon->isVisible(), listShownBefore);
    QCOMPARE(FormMain->lstIcon->count(), succeedFirst ? 1 : 0);
    QCOMPARE(FormMain->actSaveIcon->isEnabled(), succeedFirst);
}

void WindowsTest::choosingTemplateFillsEditors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("negative");
    QTest::addColumn<QString>("error");
    // Non-string values are turned into text: true gives "true", 5 gives "5", and null empties the
    // editor. The prompt is filled before the negative is read, so a missing negative leaves the
    // new prompt and the old negative, while an object prompt stops before either editor changes.
    QTest::newRow("plain texts") << 0 << "calculator" << "blurry" << "";
    QTest::newRow("line break and true") << 1 << "first\nsecond" << "true" << "";
    QTest::newRow("null prompt empties") << 2 << "" << "sharp" << "";
    QTest::newRow("negative absent") << 3 << "only prompt" << "old negative" << "Value 'negative' not found.";
    QTest::newRow("prompt an object") << 4 << "old prompt" << "old negative"
                                      << "Conversion from object to string is not supported.";
    QTest::newRow("same name, own element") << 5 << "second calculator" << "5" << "";
}

void WindowsTest::choosingTemplateFillsEditors()
{
    QFETCH(int, index);
    QFETCH(QString, prompt);
    QFETCH(QString, negative);
    QFETCH(QString, error);
    FormMain->mmoPrompt->setPlainText("old prompt");
    FormMain->mmoNegative->setPlainText("old negative");

    TMessageBoxReader box;
    FormMain->cbbTemplate->setCurrentIndex(index);
    QCOMPARE(FormMain->mmoPrompt->toPlainText(), prompt);
    QCOMPARE(FormMain->mmoNegative->toPlainText(), negative);
    QCOMPARE(box.Answered(), !error.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(box.Shown.title, QStringLiteral("Error"));
        QCOMPARE(box.Shown.text, error);
    }
    // One block per line shows that a "\n" from the JSON becomes a real line break.
    QCOMPARE(FormMain->mmoPrompt->document()->blockCount(), int(prompt.count(u'\n')) + 1);
}

void WindowsTest::choosingSameTemplateAgainKeepsEdits()
{
    FormMain->cbbTemplate->setCurrentIndex(0);
    FormMain->mmoPrompt->setPlainText("my calculator");
    // Setting the index that is already current emits no change, so the edited prompt stays.
    FormMain->cbbTemplate->setCurrentIndex(0);
    QCOMPARE(FormMain->mmoPrompt->toPlainText(), QStringLiteral("my calculator"));
    fallIdle();
    QVERIFY(FormMain->actCreate->isEnabled());
}

void WindowsTest::saveFlow_data()
{
    QTest::addColumn<QString>("typed");    // empty: the dialog is cancelled
    QTest::addColumn<QString>("written");  // the file that must hold the icon
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("error");
    // The leading bytes expected of the .ico file the program writes.
    const QByteArray ico("\0\0\1\0\6\0", 6);
    QTest::newRow("cancel writes nothing") << "" << "" << QByteArray() << "";
    QTest::newRow("default extension ico") << "out" << "out.ico" << ico << "";
    QTest::newRow("png by extension") << "out.png" << "out.png" << QByteArray("\x89PNG") << "";
    QTest::newRow("existing file replaced without a question") << "existing.ico" << "existing.ico" << ico << "";
    // Nothing is written, and the error names the full typed path.
    QTest::newRow("unknown extension") << "out.xyz" << "" << QByteArray() << "Saving bitmap failed (%1).";
}

void WindowsTest::saveFlow()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, signature);
    QFETCH(QString, error);
    QTemporaryDir target;
    // The file for the replace row; it is always part of the expected listing.
    writeFile(target.filePath("existing.ico"), "old");
    create("calculator");

    TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        if (typed.isEmpty()) {
            dialog->reject();
        } else {
            typeFileName(dialog, target.filePath(typed));
        }
    });
    TMessageBoxReader box;
    FormMain->actSaveIcon->trigger();
    QVERIFY(answer.Answered());

    QStringList expectedFiles{"existing.ico"};
    // existing.ico is listed once, whether or not it is rewritten.
    if (!written.isEmpty() && written != "existing.ico")
        expectedFiles.append(written);
    expectedFiles.sort();
    // Compared with a sorted list to match the directory's default name order.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), expectedFiles);
    if (!written.isEmpty()) {
        QFile file(target.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(signature));
    }
    QCOMPARE(box.Answered(), !error.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(box.Shown.title, QStringLiteral("Error"));
        QCOMPARE(box.Shown.text, error.arg(target.filePath(typed)));
    }
}

void WindowsTest::saveDialogOffersLastName()
{
    QTemporaryDir target;
    create("calculator");
    const QString chosen = target.filePath("first.ico");
    {
        // The scope ends this handler before the second trigger installs another.
        TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) { typeFileName(dialog, chosen); });
        FormMain->actSaveIcon->trigger();
    }
    QString offered;
    TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        // Rebuilds the offered path from the dialog's directory and its name field.
        offered = QDir(dialog->directory()).filePath(dialog->findChild<QLineEdit*>("fileNameEdit")->text());
        dialog->reject();
    });
    FormMain->actSaveIcon->trigger();
    QCOMPARE(offered, chosen);
    QCOMPARE(FormMain->dlgSave->defaultSuffix(), QStringLiteral("ico"));
    QCOMPARE(FormMain->dlgSave->nameFilters().size(), 1);
    // No overwrite question is asked, which matches the replace row in saveFlow.
    QVERIFY(FormMain->dlgSave->testOption(QFileDialog::DontConfirmOverwrite));
}

void WindowsTest::saveDialogStartsInPicturesOrHome_data()
{
    QTest::addColumn<bool>("picturesExists");
    QTest::newRow("Pictures folder") << true;
    QTest::newRow("home without Pictures") << false;
}

void WindowsTest::saveDialogStartsInPicturesOrHome()
{
    QFETCH(bool, picturesExists);
    QTemporaryDir home;
    QVERIFY(!picturesExists || QDir(home.path()).mkpath("Pictures"));
    // HOME and XDG_CONFIG_HOME are swapped for this case; the guard restores them and unsets the
    // config variable if it was unset before.
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", previousHome);
        if (previousConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previousConfig);
    });
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    create("calculator");

    QStringList opened;
    const auto answer = [&](const QString& typed) {
        TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
            opened.append(dialog->directory().absolutePath());
            if (typed.isEmpty())
                dialog->reject();
            else
                typeFileName(dialog, typed);
        });
        FormMain->actSaveIcon->trigger();
    };
    // Three saves: cancel, save into chosen, cancel. The expected folders show that a cancel keeps
    // the start folder and a finished save moves it to the saved file's folder.
    QTemporaryDir chosen;
    answer("");
    answer(chosen.filePath("first.ico"));
    answer("");

    const QString start = picturesExists ? home.filePath("Pictures") : home.path();
    QCOMPARE(opened, (QStringList{start, start, chosen.path()}));
}

// The specified controls, by name, in window coordinates.
static QMap<QString, QRect> specifiedControlPlaces()
{
    // Controls are keyed by name, and labels by their text.
    QMap<QString, QRect> places;
    const auto add = [&](const QString& name, const QWidget* control) {
        places.insert(name, QRect(control->mapTo(FormMain, QPoint(0, 0)), control->size()));
    };
    add("cbbTemplate", FormMain->cbbTemplate);
    add("mmoPrompt", FormMain->mmoPrompt);
    add("mmoNegative", FormMain->mmoNegative);
    add("btnGenerate", FormMain->btnGenerate);
    add("btnSave", FormMain->btnSave);
    add("imgView", FormMain->imgView);
    for (const QLabel* label : FormMain->centralWidget()->findChildren<QLabel*>())
        add(label->text(), label);
    return places;
}

void WindowsTest::transparentBoxCoversNoControl_data()
{
    QTest::addColumn<int>("width");
    for (int width : {300, 600, 665, 700, 855, 908, 1280, 1920})
        QTest::addRow("%d px", width) << width;
}

void WindowsTest::transparentBoxCoversNoControl()
{
    QFETCH(int, width);
    FormMain->resize(width, FormMain->height());
    // Waits until the resize has reached the central widget before measuring.
    QTRY_COMPARE(FormMain->centralWidget()->width(), FormMain->width());
    QApplication::processEvents();

    const QMap<QString, QRect> places = specifiedControlPlaces();
    // Six named controls plus three labels.
    QCOMPARE(places.size(), 9);
    const QRect box(FormMain->chkTransparent->mapTo(FormMain, QPoint(0, 0)), FormMain->chkTransparent->size());
    QVERIFY(FormMain->chkTransparent->isVisible());
    QVERIFY2(FormMain->rect().contains(box), "the box is cut off by the window's edge");
    for (auto place = places.cbegin(); place != places.cend(); ++place)
        QVERIFY2(!box.intersects(*place), qPrintable(place.key()));
    // The controls keep their specified places: Create Icon moves with the right edge only.
    const int menuHeight = FormMain->menuBar()->height();
    // The template chooser sits at x 128, 5 px below the menu bar; btnGenerate keeps its left edge
    // 152 px from the window's right edge.
    QCOMPARE(places["cbbTemplate"], QRect(128, 5 + menuHeight, 377, 22));
    QCOMPARE(places["btnGenerate"], QRect(FormMain->width() - 152, 7 + menuHeight, 137, 22));
    QVERIFY(!places["btnGenerate"].intersects(places["cbbTemplate"]));
}

void WindowsTest::shortcutsRunActions_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("prompt"); // the prompt editor's text afterwards
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Ctrl with Return or keypad Enter creates from either editor or from the chooser, and Ctrl+S
    // saves. A plain Return only breaks the line, at the start of the prompt, since setPlainText
    // left the cursor there.
    QTest::newRow("Ctrl+Return in the prompt") << "mmoPrompt" << int(Qt::Key_Return) << ctrl << true << false << "calculator";
    QTest::newRow("Ctrl+Enter in the negative prompt")
        << "mmoNegative" << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << true << false << "calculator";
    QTest::newRow("Ctrl+Return on the template chooser")
        << "cbbTemplate" << int(Qt::Key_Return) << ctrl << true << false << "calculator";
    QTest::newRow("Return alone breaks the line")
        << "mmoPrompt" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << false << "\ncalculator";
    QTest::newRow("Ctrl+S in the prompt") << "mmoPrompt" << int(Qt::Key_S) << ctrl << false << true << "calculator";
    QTest::newRow("Ctrl+S on the template chooser") << "cbbTemplate" << int(Qt::Key_S) << ctrl << false << true << "calculator";
}

void WindowsTest::shortcutsRunActions()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, creates);
    QFETCH(bool, saves);
    QFETCH(QString, prompt);
    create("calculator");
    FormMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FormMain));
    const QMap<QString, QWidget*> controls{
        {"mmoPrompt", FormMain->mmoPrompt}, {"mmoNegative", FormMain->mmoNegative}, {"cbbTemplate", FormMain->cbbTemplate}};
    QWidget* target = controls.value(focus);
    target->setFocus();

    QSignalSpy created(FormMain->actCreate, &QAction::triggered);
    QSignalSpy saved(FormMain->actSaveIcon, &QAction::triggered);
    // Save opens the file dialog, which is answered by cancelling.
    TModalAnswer<QFileDialog> answer([](QFileDialog* dialog) { dialog->reject(); });
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCOMPARE(created.size(), int(creates));
    QCOMPARE(saved.size(), int(saves));
    QCOMPARE(answer.Answered(), saves);
    QCOMPARE(FormMain->mmoPrompt->toPlainText(), prompt);
    // create already made one call before the key press.
    QCOMPARE((*FEngine)->callsTo("txt2img").size(), size_t(creates ? 2 : 1));
}

void WindowsTest::statusBarShowsLatestPromptWarning()
{
    using recording::Emit;
    // Sixty-one subject names make a long line, to show that the label neither widens the window
    // nor moves the viewer.
    const QString warning = QStringLiteral("Not understood: unknown words \"blorf\", \"zzq\"; dropped subjects ") +
                            QStringLiteral("\"tree\", ").repeated(60) + QStringLiteral("\"sun\"");
    create("calculator");
    const QRect viewerBefore(FormMain->imgView->mapTo(FormMain, QPoint(0, 0)), FormMain->imgView->size());
    const int widthBefore = FormMain->width();
    const auto shown = [] { return FormMain->lblPromptWarning->text(); };

    // The warning is the second of two level-2 log lines; its trailing "\n" is not shown.
    setEmits({Emit{Emit::Log, 2, "loading model\n"}, Emit{Emit::Log, 2, warning.toStdString() + "\n"}});
    TMessageBoxReader box;
    create("blorf zzq");
    QCOMPARE(shown(), warning);
    QVERIFY(!box.Answered());
    QVERIFY(FormMain->statusBar()->isAncestorOf(FormMain->lblPromptWarning));
    QVERIFY(FormMain->lblPromptWarning->isVisible());
    QCOMPARE(QRect(FormMain->imgView->mapTo(FormMain, QPoint(0, 0)), FormMain->imgView->size()), viewerBefore);
    QCOMPARE(FormMain->width(), widthBefore);

    // A line that only mentions the words, and a later run without the line, clear it.
    setEmits({Emit{Emit::Log, 2, "warn: Not understood: x\n"}});
    create("calculator");
    QCOMPARE(shown(), QString());
}

void WindowsTest::transparentBackgroundReDerivesShownIcon_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("layers");  // the transparent copy is the engine's icon layer, else guessed
    QTest::newRow("the engine's icon layer") << ENGINE_DOUBLE_FILE << true;
    QTest::newRow("guessed without layers") << ENGINE_DOUBLE_NO_LAYERS_FILE << false;
}

void WindowsTest::transparentBackgroundReDerivesShownIcon()
{
    QFETCH(QString, engine);
    QFETCH(bool, layers);
    restartWith(engine);
    QCheckBox* box = FormMain->chkTransparent;
    QCOMPARE(box->text(), QStringLiteral("Transparent background"));
    QVERIFY(!box->isChecked());
    QVERIFY(box->isVisible());
    (*FEngine)->script.squareOnFlatBackground = true; // a dark square (40) on a light field (200)
    create("calculator");
    const QImage made = FormProgress->Outputs().first();

    const auto shown = [] { return FormMain->imgView->Bitmap(); };
    const auto listed = [] { return FormMain->lstIcon->item(0)->data(Qt::UserRole).value<QImage>(); };
    box->click();
    const QImage transparent = shown();
    // The background corner becomes fully transparent, while the square's centre keeps its colour
    // and stays opaque.
    QCOMPARE(qAlpha(transparent.pixel(0, 0)), 0);
    QCOMPARE(transparent.pixel(64, 64), qRgba(40, 40, 40, 255));
    // The list entry's UserRole image follows the viewer.
    QCOMPARE(listed(), transparent);
    const auto txt2img = (*FEngine)->callsTo("txt2img");
    const auto layerCalls = (*FEngine)->callsTo("txt2layer");
    QCOMPARE(txt2img.size(), size_t(1));
    QCOMPARE(layerCalls.size(), size_t(layers ? 1 : 0));
    if (layers) {
        // The layer call repeats the first run's seed, prompt and width; its last argument is "0".
        QCOMPARE(layerCalls[0].args[ArgSeed], txt2img[0].args[ArgSeed]);
        QCOMPARE(layerCalls[0].args[ArgPrompt], "calculator");
        QCOMPARE(layerCalls[0].args[ArgWidth], "128");
        QCOMPARE(layerCalls[0].args.back(), "0");
    } else {
        // Without layers, the copy equals WithTransparentBackground applied to the made image.
        QCOMPARE(transparent, WithTransparentBackground(made));
    }

    box->click();
    // Unticking brings back the made image in both places.
    QCOMPARE(shown(), made);
    QCOMPARE(listed(), made);
    // Ticked again, the copy already made is shown.
    box->click();
    QCOMPARE(shown(), transparent);
    // A second tick reuses the copy and makes no new engine call.
    QCOMPARE((*FEngine)->callsTo("txt2img").size() + (*FEngine)->callsTo("txt2layer").size(),
             txt2img.size() + layerCalls.size());
    // Outputs keep the engine's image unchanged.
    QCOMPARE(FormProgress->Outputs().first(), made);
}

void WindowsTest::savedPngNamesHowItWasMade()
{
    QTemporaryDir target;
    // Ticked before creating, so the layer is drawn in the same run.
    FormMain->chkTransparent->click();
    create("  red apple ", "blurry");
    const QString chosen = target.filePath("apple.png");
    TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) { typeFileName(dialog, chosen); });
    FormMain->actSaveIcon->trigger();
    QVERIFY(answer.Answered());

    const QImage saved(chosen);
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), FormMain->imgView->Bitmap());
    QCOMPARE(qAlpha(saved.pixel(0, 0)), 0);
    // Reads back from the saved PNG the trimmed prompt, the negative, the seed of the txt2img
    // call, the engine library's file name and a version text.
    const IconProvenance provenance = ProvenanceOf(saved);
    QCOMPARE(provenance.prompt, QStringLiteral("red apple"));
    QCOMPARE(provenance.negativePrompt, QStringLiteral("blurry"));
    const auto calls = (*FEngine)->callsTo("txt2img");
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(provenance.seed, std::stoll(calls[0].args[ArgSeed]));
    // The box ticked beforehand: the engine's icon layer of the same seed, drawn in the same run.
    const auto layers = (*FEngine)->callsTo("txt2layer");
    QCOMPARE(layers.size(), size_t(1));
    QCOMPARE(layers[0].args[ArgSeed], calls[0].args[ArgSeed]);
    QCOMPARE(provenance.engineLibrary, QString::fromLatin1(SDLibraryFileName));
    QVERIFY(provenance.programVersion.startsWith("Vantorel "));
}

void WindowsTest::exportAppIconsDrawsEverySizeOfTheShownPicture_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("answer"); // to the question about a file of the user's in the folder; 0: none there
    QTest::addColumn<bool>("leaveOutPrompt");
    QTest::newRow("folder chosen") << true << 0 << false;
    QTest::newRow("folder chosen, prompt left out") << true << 0 << true;
    QTest::newRow("cancelled") << false << 0 << false;
    QTest::newRow("folder with another file, written") << true << int(QMessageBox::Yes) << false;
    QTest::newRow("folder with another file, not written") << true << int(QMessageBox::No) << false;
}

void WindowsTest::exportAppIconsDrawsEverySizeOfTheShownPicture()
{
    QFETCH(bool, chosen);
    QFETCH(int, answer);
    QFETCH(bool, leaveOutPrompt);
    // The first action of the first menu.
    const QList<QAction*> fileMenu = FormMain->menuBar()->actions().constFirst()->menu()->actions();
    QCOMPARE(fileMenu.constFirst()->text(), QStringLiteral("Export App Icons..."));
    QTemporaryDir target;
    const QString folder = target.filePath("Notes App");
    QVERIFY(QDir().mkpath(folder));
    // A file the export did not make, which brings up the question.
    if (answer != 0)
        writeFile(QDir(folder).filePath("notes.txt"), "notes");
    create("notes", "text");
    QVERIFY(FormMain->actExportAppIcons->isEnabled());
    const QImage shown = FormMain->imgView->Bitmap();
    const qint64 seed = FormProgress->LastSeed();
    // Only calls after this index belong to the export.
    const size_t callsBefore = (*FEngine)->calls.size();

    TModalAnswer<QFileDialog> folderAnswer([&](QFileDialog* dialog) {
        if (!chosen) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
        dialog->findChild<QCheckBox*>("leaveOutPromptCheck")->setChecked(leaveOutPrompt);
        // Accepted through the slot rather than a key, with the folder path in the name field.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QString question;
    TModalAnswer<QMessageBox> questionAnswer([&](QMessageBox* box) {
        question = box->text();
        // answer holds the StandardButton value to press.
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    FormMain->actExportAppIcons->trigger();
    fallIdle();
    QVERIFY(folderAnswer.Answered());
    QCOMPARE(questionAnswer.Answered(), answer != 0);
    QVERIFY2(answer == 0 || question.contains("holds files that no app icon export made: notes.txt"),
             qPrintable(question));
    // Files are written unless the dialog is cancelled or the question is answered No.
    const bool written = chosen && answer != int(QMessageBox::No);
    QVERIFY(!FormProgress->isVisible());

    QList<int> sizes;
    // Every drawing call of the export must repeat the shown picture's prompt, negative and seed,
    // so each size is a redraw of the same icon.
    for (size_t i = callsBefore; i < (*FEngine)->calls.size(); ++i) {
        const recording::Call& call = (*FEngine)->calls[i];
        if (call.function != "txt2img" && call.function != "txt2svg" && call.function != "txt2layer" &&
            call.function != "txt2svg_layer")
            continue;
        QCOMPARE(call.args[ArgPrompt], "notes");
        QCOMPARE(call.args[ArgNegative], "text");
        QCOMPARE(call.args[ArgSeed], std::to_string(seed));
        sizes.append(std::stoi(call.args[ArgWidth]));
    }
    // Sizes from 16 up to 1024 are drawn only when the export writes.
    QCOMPARE(sizes.contains(16) && sizes.contains(1024), written);
    for (const char* file : {"icon.ico", "hicolor/16x16/apps/notes-app.png", "hicolor/scalable/apps/notes-app.svg",
                             "AppIcon.appiconset/Contents.json", "store-icon-1024.png", "README.txt", "bundle.sha256"})
        QCOMPARE(QFile::exists(QDir(folder).filePath(file)), written);
    // The user's own file stays either way.
    QCOMPARE(QFile::exists(QDir(folder).filePath("notes.txt")), answer != 0);
    if (written) {
        QFile readme(QDir(folder).filePath("README.txt"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(readme.readAll().contains("Prompt: \"notes\"\n"), !leaveOutPrompt);
        // The PNG's embedded Prompt text is empty when it is left out.
        QCOMPARE(QImage(QDir(folder).filePath("icon-512.png")).text("Prompt"), leaveOutPrompt ? "" : "notes");
    }
    QCOMPARE(FormMain->imgView->Bitmap(), shown);

    create("notes");
    // After an export, ordinary creation is back at 128.
    QCOMPARE((*FEngine)->callsTo("txt2img").back().args[ArgWidth], "128");
}

void WindowsTest::homeOpensConfiguredAddress()
{
    TUrlCatcher catcher;
    const QUrl home(QStringLiteral(VANTOREL_HOME_URL));
    // Routes the home address's scheme to the catcher instead of the system, and unsets it right
    // after so later cases are unaffected.
    QDesktopServices::setUrlHandler(home.scheme(), &catcher, "open");
    FormMain->actHome->trigger();
    QDesktopServices::unsetUrlHandler(home.scheme());
    QCOMPARE(catcher.opened, QList<QUrl>{home});
}

void WindowsTest::progressDialogLayout()
{
    QVERIFY(FormProgress->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(FormProgress->windowModality(), Qt::ApplicationModal);
    QCOMPARE(FormProgress->size(), QSize(644, 52));
    QCOMPARE(FormProgress->pbProgress()->Value(), 0.0);
    // Showing it would start a run; laying it out is enough here.
    FormProgress->layout()->activate();
    // The bar fills the whole dialog.
    QCOMPARE(FormProgress->pbProgress()->geometry(), FormProgress->rect());
}

void WindowsTest::progressBarFollowsSteps_data()
{
    using recording::Emit;
    QTest::addColumn<std::vector<Emit>>("reports");
    QTest::addColumn<double>("value");
    auto step = [](int32_t s, int32_t of) { return Emit{Emit::Progress, 0, {}, s, of, 0.5f}; };
    // The bar's value is step / total * 100: 5 of 20 gives 25, and 1 of 3 gives 33.33. Reports
    // with a zero or negative total are ignored, so the bar stays at 25.
    QTest::newRow("5 of 20") << std::vector<Emit>{step(5, 20)} << 25.0;
    QTest::newRow("20 of 20") << std::vector<Emit>{step(5, 20), step(20, 20)} << 100.0;
    QTest::newRow("1 of 3") << std::vector<Emit>{step(1, 3)} << double(1) / double(3) * 100.0;
    QTest::newRow("no steps leaves the bar") << std::vector<Emit>{step(5, 20), step(3, 0), step(1, -2)} << 25.0;
}

void WindowsTest::progressBarFollowsSteps()
{
    QFETCH(std::vector<recording::Emit>, reports);
    QFETCH(double, value);
    setEmits(reports);
    // Execute returns after a whole run in the modal dialog.
    TFormProgress::Execute("calculator", "");
    QCOMPARE(FormProgress->pbProgress()->Value(), value);

    // The next run starts from where the bar was left.
    setEmits({});
    TFormProgress::Execute("calculator", "");
    QCOMPARE(FormProgress->pbProgress()->Value(), value);
}

void WindowsTest::progressDialogStaysOpenUntilRunEnds()
{
    setEmits({recording::Emit{recording::Emit::Log, 0, "loading"}});
    bool openAfterCloseAttempts = false;
    // The log handler runs while the run goes on, and tries both close and Escape on the dialog.
    FormProgress->sdIcon()->SetOnLog([&](TFMXStableDiffusion*, const QString&) {
        FormProgress->close();
        QTest::keyClick(FormProgress, Qt::Key_Escape);
        openAfterCloseAttempts = FormProgress->isVisible();
    });
    TFormProgress::Execute("calculator", "");
    QVERIFY(openAfterCloseAttempts);
    QVERIFY(!FormProgress->isVisible());
    QCOMPARE(FormProgress->Outputs().size(), 1);
}

void WindowsTest::runOutlivingModalLoopBringsNoImage()
{
    setEmits({recording::Emit{recording::Emit::Log, 0, "loading"}});
    // Ends the modal loop from outside while the run goes on, as quitting the application does.
    FormProgress->sdIcon()->SetOnLog([](TFMXStableDiffusion*, const QString&) { FormProgress->done(QDialog::Rejected); });
    QString error;
    // Execute throws SDError when its modal loop ends before the run has finished.
    try {
        TFormProgress::Execute("calculator", "");
    } catch (const SDError& failure) {
        error = failure.message();
    }
    QCOMPARE(error, QStringLiteral("The generation was interrupted"));
    QVERIFY(FormProgress->Outputs().isEmpty());
    // The run's image arrives after Execute has returned, so the check waits for it.
    QTRY_COMPARE(FormProgress->Outputs().size(), 1); // the run still ends, later
}

void WindowsTest::everyRunDrawsNewSeedInRange()
{
    TFormProgress::Execute("calculator", "blurry");
    TFormProgress::Execute("calculator", "blurry");
    const auto calls = (*FEngine)->callsTo("txt2img");
    QCOMPARE(calls.size(), size_t(2));
    const qint64 first = std::stoll(calls[0].args[ArgSeed]);
    const qint64 second = std::stoll(calls[1].args[ArgSeed]);
    QVERIFY(first >= 0 && first <= MaxRandomSeed);
    QVERIFY(second >= 0 && second <= MaxRandomSeed);
    // Two runs draw different seeds, and LastSeed holds the later one.
    QVERIFY(first != second);
    QCOMPARE(FormProgress->LastSeed(), second);
}

void WindowsTest::logLinesReachStandardErrorAsWritten()
{
    using recording::Emit;
    // The percent sequences must reach standard error as written, so the line is never used as a
    // format.
    const std::string line = "sampling %d of %s 100%\n";
    // Whatever their levels, both lines are written as given, and no line break is added to the
    // second.
    setEmits({Emit{Emit::Log, 3, line}, Emit{Emit::Log, 0, "no line break"}});
    TStderrCapture capture;
    TFormProgress::Execute("calculator", "");
    QCOMPARE(capture.Written(), QByteArray::fromStdString(line + "no line break"));
}

// An engine may log and report progress while it frees its context; by then
// the dialog's handlers must still find the bar.
void WindowsTest::teardownFreesEngineBeforeProgressBar()
{
    using recording::Emit;
    TFormProgress::Execute("calculator", "");
    {
        // Scripted emits for the engine's free_sd_ctx call.
        std::lock_guard lock((*FEngine)->mutex);
        (*FEngine)->script.emits["free_sd_ctx"] = {Emit{Emit::Log, 0, "freeing"}, Emit{Emit::Progress, 0, {}, 1, 4, 0.5f}};
    }
    bool contextFreedBeforeBar = false;
    QObject::connect(FormProgress->pbProgress(), &QObject::destroyed,
                     [&] { contextFreedBeforeBar = (*FEngine)->callsTo("free_sd_ctx").size() == 1; });
    TStderrCapture capture;
    // Destroying the application objects frees the engine context, which emits the scripted log
    // line and progress report.
    FObjects.reset();
    QVERIFY(contextFreedBeforeBar);
    // Only "freeing" appears, so the progress report during teardown writes nothing to standard
    // error.
    QCOMPARE(capture.Written(), QByteArray("freeing"));
}

QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
