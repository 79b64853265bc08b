/*
 * Drives the main window end to end against the engine double and checks both the widgets and the
 * calls the double records. init builds a temporary tree with a model, a template list and a home
 * Pictures folder, then points XDG_DATA_HOME and HOME into it. It then starts the application
 * objects, and cleanup undoes all of this in reverse order. The helpers create, runGrid and
 * exportTo wrap the common steps: set the prompt text, trigger an action and answer the modal
 * dialog it opens. Between steps, fallIdle lets queued work finish before anything is inspected.
 */
#include "ApplicationObjects.h"
#include "CMain.h"
#include "CProgress.h"
#include "ExportFolderDialog.h"
#include "IconGrid.h"
#include "IconHistory.h"
#include "IconPreview.h"
#include "ImageViewer.h"
#include "LoadedEngineDouble.h"
#include "ModalAnswer.h"
#include "PreciseProgressBar.h"
#include "SD.FMX.h"
#include "Txt2ImgArgs.h"
#include "VariationsDialog.h"
#include "WriteFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDirIterator>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

namespace {

// Index of each argument in the engine double's record of an img2img call.
enum Img2ImgArg { I2IPrompt = 2, I2INegative = 3, I2IWidth = 6, I2IStrength = 10, I2ISeed = 11, I2IBatchCount = 12 };

// Runs a local event loop for 20 ms so that queued signals, short timers and deferred layout all
// run before the test reads state. A bare processEvents would not wait for timers that fire a
// little later.
void fallIdle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// std::stoll throws if the recorded seed text is not a number, which aborts the case.
qint64 seedOf(const recording::Call& call) { return std::stoll(call.args[ArgSeed]); }

// The engine's RGB bytes of a picture, as the engine receives an input image.
std::vector<uint8_t> rgbBytes(const QImage& image)
{
    // Row by row, each pixel gives red, green and blue with alpha dropped, so a 2 x 1 image yields
    // 6 bytes.
    std::vector<uint8_t> bytes;
    // Converting first makes pixel() return a plain QRgb whatever format the source image had.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            bytes.insert(bytes.end(), {uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel))});
        }
    return bytes;
}

// Counts how often a window is shown.
class TShowCounter : public QObject {
public:
    // Number of Show events seen since the filter was installed.
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        // Returning false leaves the event unconsumed, so the window still shows normally.
        return false;
    }
};

} // namespace

// Every case runs on a fresh install-like tree with the engine double, and
// keeps the user's data (the history) in a folder of its own.
class WorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, and once per data row for
    // cases that have a _data function.
    void init();
    void cleanup();

    void seedIsShownCopiedAndReused();
    void historyKeepsEveryIconNewestFirst();
    void chosenHistoryIconIsSavedAsIfJustMade();
    void historySurvivesRestartUntilCleared();
    void historyKeepsAtMostItsCapacity();
    // Each _data function supplies rows, and the matching case runs once per row with a fresh
    // init.
    void variationsOfferEightSeedsUnderOneDialog_data();
    void variationsOfferEightSeedsUnderOneDialog();
    void moreLikeThisDrawsFromTheIconOnView();
    void previewShowsEverySizeOnBothGrounds_data();
    void previewShowsEverySizeOnBothGrounds();
    void previewDrawsEachSizeWithTheEngineOnlyWhenOpen_data();
    void previewDrawsEachSizeWithTheEngineOnlyWhenOpen();
    void exportStartsInPicturesThenTheLastFolder();
    void exportOffersANameForAnyPrompt_data();
    void exportOffersANameForAnyPrompt();
    void exportRefusesATypedNameThatMakesNoFileName();
    void exportMakesATypedFolderAndNamesTheIcon();
    void exportAsksBeforeAFolderWithOtherFiles_data();
    void exportAsksBeforeAFolderWithOtherFiles();
    void panelsStartClosedAndCoverNothing_data();
    void panelsStartClosedAndCoverNothing();
    void everyMenuActionHasItsOwnShortcut();

private:
    // Can be called again in the middle of a case to simulate a restart over the same data folder.
    void startProgram();
    void create(const QString& prompt, const QString& negative = QString());
    // Runs `action`, picking the grid's icon `pick` (-1 cancels).
    void runGrid(QAction* action, int pick);
    // Answers both the folder dialog and, if it appears, the question about a folder that is not
    // empty.
    void exportTo(const QString& typedFolder, const QString& name, bool answerYes = true);

    // Owns the whole temporary tree; resetting it deletes the tree, so cleanup resets it last.
    std::unique_ptr<QTemporaryDir> FRoot;
    // Working directory and environment values saved by init and put back by cleanup.
    QString FPreviousDir;
    QByteArray FPreviousData;
    QByteArray FPreviousHome;
    // Created before the application objects and destroyed after them in cleanup.
    std::unique_ptr<LoadedEngineDouble> FEngine;
    std::unique_ptr<TApplicationObjects> FObjects;
};

void WorkbenchTest::init()
{
    FRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(FRoot->isValid());
    QDir root(FRoot->path());
    // bin becomes the working directory, Models holds the checkpoint, and home/Pictures is where
    // exports are expected to start.
    QVERIFY(root.mkpath("bin") && root.mkpath("Models") && root.mkpath("home/Pictures"));
    // One checkpoint file in Models and an empty JSON template list in bin.
    writeFile(root.filePath("Models/nano.ckpt"), "model");
    writeFile(root.filePath("bin/templates.json"), "[]");
    FPreviousDir = QDir::currentPath();
    // The program runs from bin, as it would from an install folder.
    QVERIFY(QDir::setCurrent(root.filePath("bin")));
    // Saved before they are overwritten so that cleanup can restore them, even when they were
    // unset.
    FPreviousData = qgetenv("XDG_DATA_HOME");
    FPreviousHome = qgetenv("HOME");
    // User data such as the history lands under the temporary data folder instead of the real one.
    qputenv("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
    // Redirects HOME so that the Pictures folder the export dialog opens is the temporary one.
    qputenv("HOME", root.filePath("home").toLocal8Bit());
    FEngine = std::make_unique<LoadedEngineDouble>();
    startProgram();
}

void WorkbenchTest::cleanup()
{
    // Destroys in reverse order of creation: the objects, then the engine, then the environment.
    FObjects.reset();
    FEngine.reset();
    // The working directory moves out of bin before FRoot is reset, so the process is never left
    // inside a deleted folder.
    QDir::setCurrent(FPreviousDir);
    qputenv("XDG_DATA_HOME", FPreviousData);
    qputenv("HOME", FPreviousHome);
    FRoot.reset();
}

void WorkbenchTest::startProgram()
{
    // Resetting first destroys the old instance before the new one is built; assigning a fresh
    // pointer alone would construct the new instance while the old one still existed.
    FObjects.reset();
    FObjects = std::make_unique<TApplicationObjects>();
    FObjects->Create();
    // Shown so that visibility checks, grabs and synthesized clicks act on a real on-screen
    // window.
    FormMain->show();
    fallIdle();
}

void WorkbenchTest::create(const QString& prompt, const QString& negative)
{
    FormMain->mmoPrompt->setPlainText(prompt);
    FormMain->mmoNegative->setPlainText(negative);
    // Lets the window react to the new text before actCreate's enabled state is checked.
    fallIdle();
    QVERIFY(FormMain->actCreate->isEnabled());
    FormMain->actCreate->trigger();
    // Waits for the run's results to reach the viewer, history and seed label.
    fallIdle();
}

void WorkbenchTest::runGrid(QAction* action, int pick)
{
    // Enabled states can depend on pending events, so they are settled before the check.
    fallIdle();
    QVERIFY(action->isEnabled());
    // A negative pick rejects the dialog. Otherwise a click lands on the centre of the chosen
    // item's rect in the viewport, as a user's click would.
    TModalAnswer<TVariationsDialog> answer([pick](TVariationsDialog* dialog) {
        if (pick < 0) {
            dialog->reject();
            return;
        }
        QListWidget* grid = dialog->Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(pick)).center());
    });
    action->trigger();
    // Answered shows that the action really opened the grid dialog.
    QVERIFY(answer.Answered());
    fallIdle();
}

void WorkbenchTest::exportTo(const QString& typedFolder, const QString& name, bool answerYes)
{
    // The icon name goes into the dialog's name field and the folder into the file dialog's
    // "fileNameEdit" box; accept is invoked by name through the meta-object system.
    TModalAnswer<TExportFolderDialog> answer([&](TExportFolderDialog* dialog) {
        dialog->NameField()->setText(name);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typedFolder);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Only clicked if a message box comes up; answerYes picks Yes or No.
    TModalAnswer<QMessageBox> question([answerYes](QMessageBox* box) {
        box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    FormMain->actExportAppIcons->trigger();
    // Only the folder dialog is required, because the question appears just for folders that are
    // not empty.
    QVERIFY(answer.Answered());
    fallIdle();
}

void WorkbenchTest::seedIsShownCopiedAndReused()
{
    // Reusing a seed is disabled until an icon exists to take the seed from.
    QVERIFY(!FormMain->actReuseSeed->isEnabled());
    create("calculator");
    // The seed the engine received for the run just made is what the label and clipboard must
    // show.
    const qint64 first = seedOf((*FEngine)->callsTo("txt2img").back());
    QCOMPARE(FormMain->lblSeed->text(), QStringLiteral("Seed %1").arg(first));
    FormMain->actCopySeed->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::number(first));

    // Reused, one seed keeps its style over other prompts; by default every run takes a fresh one.
    FormMain->actReuseSeed->setChecked(true);
    create("notes");
    create("weather");
    FormMain->actReuseSeed->setChecked(false);
    create("mail");
    const auto calls = (*FEngine)->callsTo("txt2img");
    // The four runs are calculator, notes, weather and mail. The two runs made while reuse was on
    // keep the first seed, and the run after unticking gets a new one.
    QCOMPARE(calls.size(), size_t(4));
    QCOMPARE(seedOf(calls[1]), first);
    QCOMPARE(seedOf(calls[2]), first);
    QVERIFY(seedOf(calls[3]) != first);
    // The seed stays fixed while the prompt still follows the text box.
    QCOMPARE(calls[2].args[ArgPrompt], "weather");
}

void WorkbenchTest::historyKeepsEveryIconNewestFirst()
{
    create("calculator");
    create("notes", "text");
    const auto calls = (*FEngine)->callsTo("txt2img");
    TIconGrid* grid = FormMain->grdHistory;
    QCOMPARE(grid->count(), 2);
    // Item text is the prompt, a newline, then "Seed N". Index 0 holds the newer run, notes.
    QVERIFY(grid->item(0)->text().startsWith("notes\n"));
    QVERIFY(grid->item(0)->text().endsWith(QStringLiteral("Seed %1").arg(seedOf(calls[1]))));
    QVERIFY(grid->item(1)->text().startsWith("calculator\n"));
    QVERIFY(grid->item(1)->text().endsWith(QStringLiteral("Seed %1").arg(seedOf(calls[0]))));
    // The history item carries a real icon picture, not only text.
    QCOMPARE(grid->item(0)->icon().availableSizes().isEmpty(), false);
    // The results list keeps its one entry.
    QCOMPARE(FormMain->lstIcon->count(), 1);
}

void WorkbenchTest::chosenHistoryIconIsSavedAsIfJustMade()
{
    (*FEngine)->script.squareOnFlatBackground = true;
    create("calculator");
    const QImage calculator = FormMain->imgView->Bitmap();
    (*FEngine)->script.squareOnFlatBackground = false;
    create("notes");
    const qint64 calculatorSeed = seedOf((*FEngine)->callsTo("txt2img").front());
    // Confirms the viewer has moved on, so the equality after the click proves the history
    // restored the picture.
    QVERIFY(FormMain->imgView->Bitmap() != calculator);

    FormMain->dckHistory->show();
    TIconGrid* grid = FormMain->grdHistory;
    // Item 1 is the older entry, calculator, because the history lists the newest first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1)).center());
    QCOMPARE(FormMain->imgView->Bitmap(), calculator);
    // The results list keeps its picture under Qt::UserRole, and choosing a history entry replaces
    // it.
    QCOMPARE(FormMain->lstIcon->item(0)->data(Qt::UserRole).value<QImage>(), calculator);
    QCOMPARE(FormMain->lblSeed->text(), QStringLiteral("Seed %1").arg(calculatorSeed));

    QTemporaryDir target;
    const QString chosen = target.filePath("again.png");
    // Typing a full path and pressing Return accepts the file dialog without navigating it.
    TModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    FormMain->actSaveIcon->trigger();
    const QImage saved(chosen);
    // Converted because the reloaded PNG may come back in a different image format than the
    // in-memory one.
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), calculator);
    // The saved PNG carries the prompt and seed as text keys, just as a freshly made icon would.
    QCOMPARE(saved.text("Prompt"), QStringLiteral("calculator"));
    QCOMPARE(saved.text("Seed"), QString::number(calculatorSeed));
}

void WorkbenchTest::historySurvivesRestartUntilCleared()
{
    create("calculator");
    create("notes");
    const auto calls = (*FEngine)->callsTo("txt2img");
    // After the restart, the history grid is reread from the data folder.
    startProgram();
    TIconGrid* grid = FormMain->grdHistory;
    QCOMPARE(grid->count(), 2);
    QVERIFY(grid->item(0)->text().startsWith("notes\n"));
    QVERIFY(grid->item(1)->text().endsWith(QStringLiteral("Seed %1").arg(seedOf(calls[0]))));
    // A restart shows nothing in the viewer until an icon is chosen.
    QVERIFY(FormMain->imgView->Bitmap().isNull());
    // Settles pending events before reading the enabled state of Clear History.
    fallIdle();
    QVERIFY(FormMain->actClearHistory->isEnabled());

    FormMain->actClearHistory->trigger();
    QCOMPARE(grid->count(), 0);
    startProgram();
    QCOMPARE(FormMain->grdHistory->count(), 0);
    // Clearing also removes the history's files on disk, so the next start finds nothing.
    QCOMPARE(QDir(TIconHistory::DefaultFolder()).entryList(QDir::Files), QStringList());
}

void WorkbenchTest::historyKeepsAtMostItsCapacity()
{
    // A folder of its own, separate from the program's default history folder.
    const QString folder = FRoot->filePath("bounded");
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    {
        TIconHistory history(folder);
        // 101 entries are added, one more than the capacity the checks expect.
        for (int i = 0; i < 101; ++i)
            history.Add({icon, ProvenanceOfRun(QStringLiteral("icon %1").arg(i), QString(), i)});
        QCOMPARE(history.Entries().size(), 100);
    }
    const TIconHistory reread(folder);
    QCOMPARE(reread.Entries().size(), 100);
    // Newest first, so icon 100 leads, icon 0 is gone and icon 1 is last.
    QCOMPARE(reread.Entries().first().provenance.prompt, QStringLiteral("icon 100"));
    QCOMPARE(reread.Entries().last().provenance.prompt, QStringLiteral("icon 1"));
    // The dropped entry's file is removed too, so disk and list stay at 100.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 100);
}

void WorkbenchTest::variationsOfferEightSeedsUnderOneDialog_data()
{
    // The index of the grid item to click; -1 cancels the dialog.
    QTest::addColumn<int>("pick");
    QTest::newRow("third picked") << 2;
    QTest::newRow("cancelled") << -1;
}

void WorkbenchTest::variationsOfferEightSeedsUnderOneDialog()
{
    QFETCH(int, pick);
    using recording::Emit;
    {
        // The double's script is changed only while its mutex is held.
        std::lock_guard lock((*FEngine)->mutex);
        (*FEngine)->script.emits["txt2img"] = {Emit{Emit::Progress, 0, {}, 20, 20, 0.5f}};
    }
    // Counts how often the progress window shows, to prove that all eight runs share one dialog.
    TShowCounter shows;
    FormProgress->installEventFilter(&shows);
    // Padded with spaces and a newline; every recorded prompt must come out trimmed.
    FormMain->mmoPrompt->setPlainText(" podcast player \n");
    runGrid(FormMain->actVariations, pick);

    const auto calls = (*FEngine)->callsTo("txt2img");
    QCOMPARE(calls.size(), size_t(8));
    QSet<qint64> seeds;
    for (const recording::Call& call : calls) {
        QCOMPARE(call.args[ArgPrompt], "podcast player");
        // Every variation is drawn at 128 pixels wide.
        QCOMPARE(call.args[ArgWidth], "128");
        seeds.insert(seedOf(call));
    }
    // Eight calls with eight distinct seeds.
    QCOMPARE(seeds.size(), 8);
    QCOMPARE(shows.shown, 1);
    // The progress bar reads 100 once all runs are done.
    QCOMPARE(FormProgress->pbProgress()->Value(), 100.0);
    QCOMPARE(FormMain->dlgVariations->Grid()->count(), 8);
    // Every variation is kept, whatever was picked.
    QCOMPARE(FormMain->grdHistory->count(), 8);
    // Cancelling keeps every variation in the history but puts nothing in the viewer.
    if (pick < 0) {
        QVERIFY(FormMain->imgView->Bitmap().isNull());
        return;
    }
    // Call order matches grid order, so the picked item's seed is that of calls[pick].
    QCOMPARE(FormMain->lblSeed->text(), QStringLiteral("Seed %1").arg(seedOf(calls[pick])));
    QCOMPARE(FormMain->imgView->Bitmap(), FormProgress->RunOutputs().at(pick));
    QVERIFY(FormMain->actSaveIcon->isEnabled());
}

void WorkbenchTest::moreLikeThisDrawsFromTheIconOnView()
{
    create("calculator", "blurry");
    const QImage onView = FormMain->imgView->Bitmap();
    // Edited after creation; the calls must still use the prompt of the icon on view.
    FormMain->mmoPrompt->setPlainText("edited since");
    // The strength spin box value is passed to every img2img call.
    FormMain->spnStrength->setValue(0.3);
    runGrid(FormMain->actMoreLikeThis, 5);

    const auto calls = (*FEngine)->callsTo("img2img");
    QCOMPARE(calls.size(), size_t(8));
    QSet<std::string> seeds;
    for (const recording::Call& call : calls) {
        QCOMPARE(call.args[I2IPrompt], "calculator");
        QCOMPARE(call.args[I2INegative], "blurry");
        QCOMPARE(call.args[I2IWidth], "128");
        // Compared as text of the float 0.3f, the way the double records arguments.
        QCOMPARE(call.args[I2IStrength], recording::text(0.3f));
        // Eight calls, each with a batch count of one, rather than one batch of eight.
        QCOMPARE(call.args[I2IBatchCount], "1");
        // Every call's input image is the picture that was on view before the prompt was edited.
        QVERIFY(call.imageBytes[0] == rgbBytes(onView));
        seeds.insert(call.args[I2ISeed]);
    }
    QCOMPARE(seeds.size(), 8);
    // Item 5 was clicked, so the label shows the sixth call's seed.
    QCOMPARE(FormMain->lblSeed->text(), QStringLiteral("Seed %1").arg(QString::fromStdString(calls[5].args[I2ISeed])));
    // The dialog's design value is back for the next job.
    QCOMPARE(FormProgress->sdIcon()->Strength(), 0.75f);
}

void WorkbenchTest::previewShowsEverySizeOnBothGrounds_data()
{
    // One row for each preview size from 16 to 256 pixels.
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void WorkbenchTest::previewShowsEverySizeOnBothGrounds()
{
    QFETCH(int, size);
    (*FEngine)->script.squareOnFlatBackground = true; // a dark square (40) on a light field (200)
    create("calculator");
    TIconPreview* preview = FormMain->prvIcon;
    // The stored picture for each size is exactly that many pixels square.
    QCOMPARE(preview->Picture(size).size(), QSize(size, size));
    // Grabs the whole widget, so pixels are read as the user sees them.
    const QImage shown = preview->grab().toImage();
    for (const auto ground : {TIconPreview::Light, TIconPreview::Dark}) {
        const QRect place = preview->PictureRect(ground, size);
        QCOMPARE(place.size(), QSize(size, size));
        // The picture's centre shows the dark square and its top-left corner shows the light
        // field.
        QCOMPARE(qRed(shown.pixel(place.center())), 40);
        QCOMPARE(qRed(shown.pixel(place.topLeft())), 200);
        // Three pixels left of the picture is the ground itself: red above 0xE0 on Light and below
        // 0x40 on Dark.
        const int groundRed = qRed(shown.pixel(place.left() - 3, place.top()));
        QVERIFY2(ground == TIconPreview::Light ? groundRed > 0xE0 : groundRed < 0x40, qPrintable(QString::number(groundRed)));
        // Each mask keeps the square at its centre, while a pixel just inside its corner shows the
        // ground, so the mask has cut the picture away there.
        for (const TIconMask mask : IconMasks()) {
            const QRect cut = preview->MaskRect(ground, mask);
            QCOMPARE(qRed(shown.pixel(cut.center())), 40);
            const int corner = qRed(shown.pixel(cut.topLeft() + QPoint(1, 1)));
            QVERIFY(ground == TIconPreview::Light ? corner > 0xE0 : corner < 0x40);
        }
    }
    // Live: another icon reaches the preview at once.
    (*FEngine)->script.squareOnFlatBackground = false;
    create("notes");
    // The 256 pixel picture on the light ground updates to the notes icon without reopening the
    // preview.
    QVERIFY(qRed(preview->grab().toImage().pixel(preview->PictureRect(TIconPreview::Light, 256).center())) != 40);
}

void WorkbenchTest::previewDrawsEachSizeWithTheEngineOnlyWhenOpen_data()
{
    QTest::addColumn<bool>("transparent");
    // Unticked, the sizes are drawn with txt2img; ticked, with txt2layer.
    QTest::addColumn<QString>("job");  // the engine function that draws each size
    QTest::newRow("as made") << false << "txt2img";
    QTest::newRow("transparent, the engine's icon layer") << true << "txt2layer";
}

// In device pixels: the test runs at a device pixel ratio of 1 and of 2.
void WorkbenchTest::previewDrawsEachSizeWithTheEngineOnlyWhenOpen()
{
    QFETCH(bool, transparent);
    QFETCH(QString, job);
    // qEnvironmentVariableIntValue returns 0 when the variable is unset, so the ratio falls back
    // to 1.
    const int ratio = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
    // Clicking ticks the box, so runs ask for the icon layer.
    if (transparent)
        FormMain->chkTransparent->click();
    create("calculator");
    // Create Icon's own drawing: the picture, and with the box ticked its icon layer.
    QCOMPARE((*FEngine)->callsTo(job.toStdString()).size(), size_t(1));
    FormMain->actShowPreview->trigger();
    QVERIFY(FormMain->dckPreview->isVisible());
    // QTRY_COMPARE polls while the preview draws its sizes; before the dock was shown there was
    // only Create's own call.
    QTRY_COMPARE((*FEngine)->callsTo(job.toStdString()).size(), size_t(1 + TIconPreview::Sizes().size()));
    const auto calls = (*FEngine)->callsTo(job.toStdString());
    QList<int> sizes;
    // Index 0 is Create's own call; each later call redraws one size with the same seed and
    // prompt.
    for (size_t i = 1; i < calls.size(); ++i) {
        QCOMPARE(calls[i].args[ArgSeed], calls[0].args[ArgSeed]);
        QCOMPARE(calls[i].args[ArgPrompt], "calculator");
        sizes.append(std::stoi(calls[i].args[ArgWidth]));
    }
    // Sizes are in device pixels, so at a ratio of 2 the 16 pixel size is drawn at 32.
    QList<int> expected{16, 24, 32, 48, 64, 128, 256};
    for (int& size : expected)
        size *= ratio;
    QCOMPARE(sizes, expected);
    QTRY_COMPARE(FormMain->prvIcon->Picture(256).size(), QSize(256 * ratio, 256 * ratio));
    // The 256 pixel picture is still 256 device-independent pixels at either ratio.
    QCOMPARE(FormMain->prvIcon->Picture(256).deviceIndependentSize(), QSizeF(256, 256));
    if (transparent)
        QCOMPARE(qAlpha(FormMain->prvIcon->Picture(16).pixel(0, 0)), 0);

    // The next icon is made at its own size, as always.
    const size_t made = (*FEngine)->callsTo("txt2img").size();
    create("notes");
    // The preview's sizes do not change the width that Create uses.
    QCOMPARE((*FEngine)->callsTo("txt2img").at(made).args[ArgWidth], "128");
}

void WorkbenchTest::exportStartsInPicturesThenTheLastFolder()
{
    create("podcast player");
    QStringList opened;
    QStringList offered;
    const QString chosen = FRoot->filePath("icons/podcast");
    // The first round picks a folder; the second only records where the dialog opens and then
    // cancels.
    for (int i = 0; i < 2; ++i) {
        TModalAnswer<TExportFolderDialog> answer([&](TExportFolderDialog* dialog) {
            opened.append(dialog->directory().absolutePath());
            offered.append(dialog->findChild<QLineEdit*>("fileNameEdit")->text());
            if (i == 0) {
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        FormMain->actExportAppIcons->trigger();
        fallIdle();
    }
    // The first export starts in home/Pictures; the next starts in the parent of the folder chosen
    // before.
    QCOMPARE(opened, (QStringList{FRoot->filePath("home/Pictures"), FRoot->filePath("icons")}));
    // The name offered is derived from the prompt: "podcast player" becomes "podcast-player".
    QCOMPARE(offered.first(), QStringLiteral("podcast-player"));
}

void WorkbenchTest::exportOffersANameForAnyPrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("folder");  // typed into the dialog; empty: the folder offered
    QTest::addColumn<QString>("name");    // offered, and the name of the files
    QTest::newRow("Latin") << "Podcast Player" << "" << "podcast-player";
    // Prompts with no Latin letters fall back to the name app-icon, even when the folder itself is
    // named in Chinese.
    QTest::newRow("Chinese") << "音乐播放器" << "" << "app-icon";
    QTest::newRow("Cyrillic") << "Музыка" << "" << "app-icon";
    QTest::newRow("only punctuation") << "?!... :-)" << "" << "app-icon";
    QTest::newRow("Chinese folder") << "音乐播放器" << "音乐播放器" << "app-icon";
}

void WorkbenchTest::exportOffersANameForAnyPrompt()
{
    QFETCH(QString, prompt);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    create(prompt);
    const QString pictures = FRoot->filePath("home/Pictures");
    QString offered;
    QString placeholder;
    TModalAnswer<TExportFolderDialog> answer([&](TExportFolderDialog* dialog) {
        offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        placeholder = dialog->NameField()->placeholderText();
        if (!folder.isEmpty())
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QDir(pictures).filePath(folder));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FormMain->actExportAppIcons->trigger();
    fallIdle();
    QVERIFY(answer.Answered());
    QCOMPARE(offered, name);
    QCOMPARE(placeholder, name);
    // Without a typed folder, the offered name is the folder under Pictures.
    const QDir written(QDir(pictures).filePath(folder.isEmpty() ? name : folder));
    // The 16 pixel hicolor PNG is named after the offered name.
    QVERIFY2(QFile::exists(written.filePath("hicolor/16x16/apps/" + name + ".png")), qPrintable(written.path()));
}

// Refused in the dialog, which stays open so that the name can be typed again.
void WorkbenchTest::exportRefusesATypedNameThatMakesNoFileName()
{
    create("music player");
    const QString folder = FRoot->filePath("home/Pictures/music");
    TMessageBoxReader box;
    bool stayedOpen = false;
    TModalAnswer<TExportFolderDialog> answer([&](TExportFolderDialog* dialog) {
        // A Cyrillic name, which yields no file name.
        dialog->NameField()->setText(QStringLiteral("Музыка"));
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
        // accept is called directly so the dialog's state can be read right after it.
        dialog->accept();
        // Still visible means the dialog refused to close on that name.
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    FormMain->actExportAppIcons->trigger();
    fallIdle();
    QVERIFY(answer.Answered());
    QVERIFY(stayedOpen);
    QVERIFY2(box.Shown.text.startsWith(QStringLiteral("cannot make a file name of \"Музыка\"")), qPrintable(box.Shown.text));
    // A refused name must not have created the folder.
    QVERIFY(!QFileInfo::exists(folder));
}

void WorkbenchTest::exportMakesATypedFolderAndNamesTheIcon()
{
    create("podcast player");
    const QString folder = FRoot->filePath("home/Pictures/new/podcast");
    // Neither new nor new/podcast exists yet, so export must create both.
    exportTo(folder, "org.example.Podcast");
    // One sample file for each kind of output, including the README.
    for (const char* file : {"icon.ico", "hicolor/16x16/apps/org.example.Podcast.png",
                             "hicolor/symbolic/apps/org.example.Podcast-symbolic.svg",
                             "AppIcon.appiconset/Contents.json", "mipmap-anydpi-v26/ic_launcher.xml", "README.txt"})
        QVERIFY2(QFile::exists(QDir(folder).filePath(file)), file);
    // Counts every file under the folder, recursively, so the label's count is checked against
    // what is on disk.
    qsizetype written = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++written;
    // It says what it wrote, with a way to open the folder.
    QVERIFY(FormMain->lblExported->text().contains(QStringLiteral("Wrote %1 files").arg(written)));
    QVERIFY(FormMain->lblExported->text().contains(QDir::toNativeSeparators(folder)));
    QVERIFY(FormMain->actOpenExportFolder->isEnabled());
}

void WorkbenchTest::exportAsksBeforeAFolderWithOtherFiles_data()
{
    // A file written into the folder before export; empty means the folder stays empty.
    QTest::addColumn<QString>("present");  // a file already in the folder; empty for none
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::newRow("empty folder: no question") << "" << true << false << true;
    QTest::newRow("another file, yes") << "notes.txt" << true << true << true;
    QTest::newRow("another file, no") << "notes.txt" << false << true << false;
    // A file named like an export output still counts as another file and leads to the question.
    QTest::newRow("a file named like an export's, no") << "icon.ico" << false << true << false;
}

void WorkbenchTest::exportAsksBeforeAFolderWithOtherFiles()
{
    QFETCH(QString, present);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    create("podcast player");
    const QString folder = FRoot->filePath("podcast");
    // The folder exists before export, so only its contents decide whether the question is asked.
    QVERIFY(QDir().mkpath(folder));
    if (!present.isEmpty())
        writeFile(QDir(folder).filePath(present), "kept");

    bool questioned = false;
    TModalAnswer<TExportFolderDialog> answer([&](TExportFolderDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    TModalAnswer<QMessageBox> question([&](QMessageBox* box) {
        questioned = true;
        box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    FormMain->actExportAppIcons->trigger();
    fallIdle();
    QCOMPARE(questioned, asked);
    // icon.icns exists only if the export wrote into the folder.
    QCOMPARE(QFile::exists(QDir(folder).filePath("icon.icns")), written);
    // A yes answer writes beside the existing file without replacing it.
    if (present == "notes.txt") {
        QFile kept(QDir(folder).filePath(present));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }
}

void WorkbenchTest::panelsStartClosedAndCoverNothing_data()
{
    QTest::addColumn<int>("width");
    // Width 0 and other small widths are clamped to the window's minimum size hint.
    for (int width : {0, 700, 908, 1024, 1280})
        QTest::addRow("%d px", width) << width;
}

// With both panels open, at every width from the smallest the window takes:
// the specified controls, the box and the panels lie apart and inside the window.
void WorkbenchTest::panelsStartClosedAndCoverNothing()
{
    QFETCH(int, width);
    QVERIFY(!FormMain->dckHistory->isVisible());
    QVERIFY(!FormMain->dckPreview->isVisible());
    create("calculator");
    FormMain->dckHistory->show();
    FormMain->dckPreview->show();
    // Never asks for less than the minimum size hint; the height is fixed at 800.
    FormMain->resize(std::max(width, FormMain->minimumSizeHint().width()), 800);
    // The resize may not take effect at once, so the check polls.
    QTRY_VERIFY(FormMain->width() >= FormMain->minimumSizeHint().width());
    QApplication::processEvents();

    QMap<QString, QRect> places;
    const auto add = [&](const QString& name, const QWidget* control) {
        QVERIFY2(control->isVisible(), qPrintable(name));
        // Each rect is mapped into FormMain's coordinates so that all of them can be compared.
        places.insert(name, QRect(control->mapTo(FormMain, QPoint(0, 0)), control->size()));
    };
    add("cbbTemplate", FormMain->cbbTemplate);
    add("mmoPrompt", FormMain->mmoPrompt);
    add("mmoNegative", FormMain->mmoNegative);
    add("btnGenerate", FormMain->btnGenerate);
    add("btnSave", FormMain->btnSave);
    add("chkTransparent", FormMain->chkTransparent);
    add("lstIcon", FormMain->lstIcon);
    add("imgView", FormMain->imgView);
    add("dckHistory", FormMain->dckHistory);
    add("dckPreview", FormMain->dckPreview);
    // Every rect must lie inside the window, and each pair is checked once for overlap.
    for (auto a = places.cbegin(); a != places.cend(); ++a) {
        QVERIFY2(FormMain->rect().contains(*a), qPrintable(a.key() + " is cut off"));
        for (auto b = std::next(a); b != places.cend(); ++b)
            QVERIFY2(!a->intersects(*b), qPrintable(a.key() + " covers " + b.key()));
    }
    QVERIFY(FormMain->imgView->width() >= 128 * 1.12 && FormMain->imgView->height() > 0);
    // From 1280 x 800 on, the whole preview shows without scrolling.
    if (FormMain->width() >= 1280) {
        // The preview dock's widget is expected to be a scroll area around the preview.
        auto* scroller = qobject_cast<QScrollArea*>(FormMain->dckPreview->widget());
        QVERIFY(scroller);
        QVERIFY2(scroller->viewport()->rect().contains(QRect(FormMain->prvIcon->pos(), FormMain->prvIcon->size())),
                 qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(FormMain->prvIcon->width())
                                .arg(FormMain->prvIcon->height())
                                .arg(scroller->viewport()->width())
                                .arg(scroller->viewport()->height())));
    }
}

void WorkbenchTest::everyMenuActionHasItsOwnShortcut()
{
    QSet<QString> shortcuts;
    // Each top-level action in the menu bar is expected to carry a menu.
    for (QAction* menu : FormMain->menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            // Separators, Exit, Home and widget actions are exempt from needing a shortcut.
            if (action->isSeparator() || action == FormMain->actExit || action == FormMain->actHome ||
                qobject_cast<QWidgetAction*>(action))
                continue;
            QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
            for (const QKeySequence& shortcut : action->shortcuts()) {
                // A shortcut seen twice, across all menus, fails the case.
                QVERIFY2(!shortcuts.contains(shortcut.toString()), qPrintable(shortcut.toString()));
                shortcuts.insert(shortcut.toString());
            }
        }
    }
    // The Create and Save Icon shortcuts must also not clash with any menu shortcut.
    for (QAction* action : {FormMain->actCreate, FormMain->actSaveIcon})
        for (const QKeySequence& shortcut : action->shortcuts())
            QVERIFY2(!shortcuts.contains(shortcut.toString()), qPrintable(shortcut.toString()));
}

// Builds main with an application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(WorkbenchTest)
#include "WorkbenchTest.moc"
