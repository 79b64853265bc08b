/*
 * Builds and runs the main window. The constructor builds the pictures, actions, menu, panels,
 * status bar, dialogs and docks, and then loads the templates and the history and connects the
 * handlers. Each handler is wrapped by Guard, which runs the call inside Guarded. Runs go through
 * TFormProgress, and their outputs become history entries that ShowMadeIcon puts on view. FIcon,
 * FProvenance and FIconFromPrompt hold the icon on view and decide which later actions, exports
 * and drawings are possible. UpdateActions runs each time the event loop is about to wait. The
 * preview is drawn in the background, and a counter drops results for an icon that is no longer on
 * view.
 */
#include "CMain.h"

#include "AnchorPanel.h"
#include "BitmapWriter.h"
#include "CProgress.h"
#include "EditorText.h"
#include "ErrorBox.h"
#include "ExportFolderDialog.h"
#include "IconBundle.h"
#include "IconDrawingJob.h"
#include "IconGrid.h"
#include "IconHistory.h"
#include "IconNameSuggestion.h"
#include "IconPreview.h"
#include "ImageViewer.h"
#include "RandomSeed.h"
#include "SD.FMX.h"
#include "SDError.h"
#include "StableDiffusion.h"
#include "TextTrim.h"
#include "TransparentPicture.h"
#include "UpdatesSuspended.h"
#include "VariationsDialog.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

TFormMain* FormMain = nullptr;

namespace {

constexpr int PictureSize = 128;
enum Picture { PicturePaintbrush, PictureExit, PictureHome, PictureSave };

constexpr int TopPanelHeight = 185;
constexpr int ToolBarHeight = 40;
constexpr int ResultsListWidth = 200;
// These rectangles are in design-width coordinates for TAnchorPanel. Create Icon is anchored
// right, so its left edge moves with the window, while the template chooser stays where it is.
constexpr QRect TemplateRect(128, 5, 377, 22);
constexpr QRect GenerateRect(756, 7, 137, 22);
constexpr QRect SaveRect(8, 8, 137, 22);
constexpr int ControlGap = 8;

// Renders the SVG resource into a transparent square of PictureSize pixels, so each icon has a
// 128-pixel pixmap that Qt scales down for menus and buttons.
QIcon renderPicture(const QString& resource)
{
    QSvgRenderer renderer(resource);
    QImage picture(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

QToolButton* actionButton(QAction* action)
{
    // With the default action set, the button takes the action's text, icon and enabled state, so
    // enabling the action enables the button as well.
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    return button;
}

QLabel* label(const char* text) { return new QLabel(QString::fromLatin1(text)); }

void setShortcuts(QAction* action, const QList<QKeySequence>& shortcuts)
{
    action->setShortcuts(shortcuts);
    // The tooltip names the first shortcut in the platform's notation, for example "Save Icon
    // (Ctrl+S)". Because first() is called, the list must not be empty.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), shortcuts.first().toString(QKeySequence::NativeText)));
}

// Where the save dialog opens before a file has been chosen: the working
// directory is the program's own folder, which a user may not write to.
QString initialSaveFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    std::error_code ignored;
    // Falls back to the home folder when Qt reports no pictures location or when that path is not
    // an existing directory. The error_code overload keeps is_directory from throwing.
    if (!pictures.isEmpty() && std::filesystem::is_directory(std::filesystem::path(pictures.toStdU16String()), ignored))
        return pictures;
    return QDir::homePath();
}

} // namespace

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Vantorel"));
    BuildPictures();
    BuildActions();
    BuildMenu();

    // The top panel and the tool bar keep their fixed heights. The image panel has stretch 1, so
    // it takes all the extra height.
    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopPanel());
    column->addWidget(BuildToolBar());
    column->addWidget(BuildImagePanel(), 1);
    setCentralWidget(client);
    BuildStatusBar();

    dlgSave = new QFileDialog(this);
    dlgSave->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave->setNameFilter(QStringLiteral("Icon File((*.ico) (*.ico)"));
    dlgSave->setDefaultSuffix(QStringLiteral("ico"));
    // An existing file is replaced without a question.
    dlgSave->setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave->setOption(QFileDialog::HideNameFilterDetails);

    dlgExport = new TExportFolderDialog(this);
    dlgVariations = new TVariationsDialog(this);
    // BuildDocks adds to FViewMenu and uses actClearHistory, so it must come after BuildMenu and
    // BuildActions.
    BuildDocks();

    // The status bar is part of the client area, at its bottom.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    // Centres the window on the available area of its screen. Nothing moves when the window has no
    // screen.
    if (const QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());

    FormCreate();
    FHistory = std::make_unique<TIconHistory>(TIconHistory::DefaultFolder());
    grdHistory->SetEntries(FHistory->Entries());
    // Handlers are connected only after FHistory exists. This matters because UpdateActions, which
    // runs on every wait of the event loop, reads the history entries.
    ConnectHandlers();
    UpdateActions();
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildPictures()
{
    // The order of the pictures must match the Picture enum, because the enum values are used as
    // indices into il1.
    il1 = {renderPicture(QStringLiteral(":/Icon/paintbrush.svg")), renderPicture(QStringLiteral(":/Icon/exit.svg")),
           renderPicture(QStringLiteral(":/Icon/home.svg")), renderPicture(QStringLiteral(":/Icon/save.svg"))};
    setWindowIcon(il1[PicturePaintbrush]);
}

void TFormMain::BuildActions()
{
    actCreate = new QAction(il1[PicturePaintbrush], QStringLiteral("Create Icon"), this);
    actSaveIcon = new QAction(il1[PictureSave], QStringLiteral("Save Icon"), this);
    actExit = new QAction(il1[PictureExit], QStringLiteral("Exit"), this);
    actHome = new QAction(il1[PictureHome], QStringLiteral("Home"), this);
    actExportAppIcons = new QAction(QStringLiteral("Export App Icons..."), this);
    actOpenExportFolder = new QAction(QStringLiteral("Open Export Folder"), this);
    actVariations = new QAction(QStringLiteral("Variations..."), this);
    actMoreLikeThis = new QAction(QStringLiteral("More Like This..."), this);
    actCopySeed = new QAction(QStringLiteral("Copy Seed"), this);
    actReuseSeed = new QAction(QStringLiteral("Reuse Seed"), this);
    actReuseSeed->setCheckable(true);
    actClearHistory = new QAction(QStringLiteral("Clear History"), this);
    // Both keys are bound, so the main Return key and the keypad Enter key both work.
    setShortcuts(actCreate, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    setShortcuts(actSaveIcon, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    setShortcuts(actExportAppIcons, {QKeySequence(Qt::CTRL | Qt::Key_E)});
    setShortcuts(actOpenExportFolder, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    setShortcuts(actVariations, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
    setShortcuts(actMoreLikeThis, {QKeySequence(Qt::CTRL | Qt::Key_M)});
    setShortcuts(actCopySeed, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    setShortcuts(actReuseSeed, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    setShortcuts(actClearHistory, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});
    actReuseSeed->setStatusTip(QStringLiteral("Create Icon uses the seed of the icon on view, keeping its style"));
    actMoreLikeThis->setStatusTip(QStringLiteral("Icons drawn from the icon on view, as near to it as Strength says"));
}

void TFormMain::BuildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(actExportAppIcons);
    file->addAction(actOpenExportFolder);
    file->addAction(actExit);

    QMenu* icon = menuBar()->addMenu(QStringLiteral("Icon"));
    icon->addAction(actVariations);
    icon->addAction(actMoreLikeThis);
    // How far More Like This may move from the icon on view: the engine's
    // image-to-image strength, from a touch-up to a new drawing.
    spnStrength = new QDoubleSpinBox;
    spnStrength->setObjectName(QStringLiteral("spnStrength"));
    spnStrength->setPrefix(QStringLiteral("Strength "));
    // Strength runs from 0.05 to 1.0 in steps of 0.05. Its value is passed as a float to the
    // image-to-image run of More Like This.
    spnStrength->setRange(0.05, 1.0);
    spnStrength->setSingleStep(0.05);
    spnStrength->setDecimals(2);
    spnStrength->setValue(0.5);
    // The QWidgetAction places the spin box itself inside the Icon menu.
    auto* strength = new QWidgetAction(this);
    strength->setDefaultWidget(spnStrength);
    icon->addAction(strength);
    icon->addSeparator();
    icon->addAction(actCopySeed);
    icon->addAction(actReuseSeed);

    // The View menu is kept so that BuildDocks can add the dock toggles and Clear History to it.
    FViewMenu = menuBar()->addMenu(QStringLiteral("View"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(actHome);
}

QWidget* TFormMain::BuildTopPanel()
{
    auto* pnlTop = new TAnchorPanel(ClientWidth);
    pnlTop->setFixedHeight(TopPanelHeight);
    // Create Icon moves with the right edge; narrower, it would cover the template chooser.
    pnlTop->setMinimumWidth(ClientWidth - GenerateRect.left() + TemplateRect.right() + 1 + ControlGap);
    cbbTemplate = new QComboBox;
    mmoPrompt = new QPlainTextEdit;
    mmoNegative = new QPlainTextEdit;
    btnGenerate = actionButton(actCreate);

    // The two prompt editors are anchored on both sides, so they widen with the window.
    const Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    pnlTop->Place(label("Template"), QRect(8, 7, 81, 17));
    pnlTop->Place(cbbTemplate, TemplateRect);
    pnlTop->Place(label("Prompt"), QRect(8, 35, 65, 17));
    pnlTop->Place(mmoPrompt, QRect(128, 35, 629, 68), leftTopRight);
    pnlTop->Place(label("Negative Prompt"), QRect(8, 106, 105, 17));
    pnlTop->Place(mmoNegative, QRect(128, 106, 629, 68), leftTopRight);
    pnlTop->Place(btnGenerate, GenerateRect, Qt::TopEdge | Qt::RightEdge);
    return pnlTop;
}

QWidget* TFormMain::BuildToolBar()
{
    auto* tlbIcon = new TAnchorPanel(ClientWidth);
    tlbIcon->setFixedHeight(ToolBarHeight);
    btnSave = actionButton(actSaveIcon);
    tlbIcon->Place(btnSave, SaveRect);
    // Beside Save Icon, whose file it changes, where it has room at any width.
    chkTransparent = new QCheckBox(QStringLiteral("Transparent background"));
    // SaveRect.right() is 8 + 137 − 1 = 144, so the box starts at 144 + 1 + 16 = 161, two gaps
    // right of Save Icon.
    const int boxLeft = SaveRect.right() + 1 + 2 * ControlGap;
    // The width comes from the box's size hint, so its text fits. It is anchored only left and
    // top, so it never moves.
    tlbIcon->Place(chkTransparent, QRect(boxLeft, SaveRect.top(), chkTransparent->sizeHint().width(), SaveRect.height()));
    return tlbIcon;
}

QWidget* TFormMain::BuildImagePanel()
{
    auto* pnlImage = new QWidget;
    auto* row = new QHBoxLayout(pnlImage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    lstIcon = new QListWidget;
    // The results list is fixed at 200 pixels wide and takes no focus. The viewer, with stretch 1,
    // takes the rest of the row.
    lstIcon->setFixedWidth(ResultsListWidth);
    lstIcon->setFocusPolicy(Qt::NoFocus);
    imgView = new TImageViewer;
    row->addWidget(lstIcon);
    row->addWidget(imgView, 1);
    return pnlImage;
}

// The engine's warning about the last prompt; a permanent widget, so that
// status tips of menus do not clear it.
void TFormMain::BuildStatusBar()
{
    lblPromptWarning = new QLabel;
    // An ignored horizontal size policy with stretch 1 lets a long warning be cut off instead of
    // widening the window. The full text stays in the tooltip.
    lblPromptWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(lblPromptWarning, 1);
    lblExported = new QLabel;
    lblExported->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Rich text carries the Open Folder link. The label stays hidden until the first export
    // succeeds.
    lblExported->setTextFormat(Qt::RichText);
    statusBar()->addWidget(lblExported, 1);
    lblExported->hide();
    // Selectable, so that the seed can be copied by hand too.
    lblSeed = new QLabel;
    lblSeed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addPermanentWidget(lblSeed);
}

// The history and the preview: panels that start closed, opened from the View menu.
void TFormMain::BuildDocks()
{
    grdHistory = new TIconGrid;
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    auto* clear = new QToolButton;
    clear->setDefaultAction(actClearHistory);
    auto* history = new QWidget;
    auto* column = new QVBoxLayout(history);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(grdHistory, 1);
    column->addWidget(clear, 0, Qt::AlignRight);
    dckHistory = new QDockWidget(QStringLiteral("History"), this);
    dckHistory->setObjectName(QStringLiteral("dckHistory"));
    dckHistory->setWidget(history);
    // Two columns of thumbnails beside a scroll bar.
    grdHistory->setMinimumWidth(2 * grdHistory->gridSize().width() + grdHistory->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    addDockWidget(Qt::RightDockWidgetArea, dckHistory);
    // The history dock starts closed. Its toggle action in the View menu opens it.
    dckHistory->hide();

    prvIcon = new TIconPreview;
    prvIcon->setObjectName(QStringLiteral("prvIcon"));
    auto* scroller = new QScrollArea;
    scroller->setWidget(prvIcon);
    scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dckPreview = new QDockWidget(QStringLiteral("Preview"), this);
    dckPreview->setObjectName(QStringLiteral("dckPreview"));
    dckPreview->setWidget(scroller);
    addDockWidget(Qt::BottomDockWidgetArea, dckPreview);
    dckPreview->hide();

    // The docks' own toggle actions are checkable and follow each dock's visibility, so the menu
    // always matches the panels.
    actShowHistory = dckHistory->toggleViewAction();
    actShowPreview = dckPreview->toggleViewAction();
    setShortcuts(actShowHistory, {QKeySequence(Qt::CTRL | Qt::Key_H)});
    setShortcuts(actShowPreview, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    FViewMenu->addAction(actShowHistory);
    FViewMenu->addAction(actShowPreview);
    FViewMenu->addSeparator();
    FViewMenu->addAction(actClearHistory);
}

template <typename... Args>
auto TFormMain::Guard(void (TFormMain::*handler)(Args...))
{
    // Returns a slot with the handler's own parameters that calls the handler inside Guarded, with
    // this window as the first argument. The inner lambda captures the arguments by reference,
    // which is sound because Guarded runs it before the outer call returns.
    return [this, handler](Args... args) { Guarded(this, [&] { (this->*handler)(args...); }); };
}

void TFormMain::ConnectHandlers()
{
    connect(actCreate, &QAction::triggered, this, Guard(&TFormMain::actCreateExecute));
    connect(actSaveIcon, &QAction::triggered, this, Guard(&TFormMain::actSaveIconExecute));
    connect(actExit, &QAction::triggered, this, Guard(&TFormMain::actExitExecute));
    connect(actHome, &QAction::triggered, this, Guard(&TFormMain::actHomeExecute));
    connect(actExportAppIcons, &QAction::triggered, this, Guard(&TFormMain::actExportAppIconsExecute));
    connect(cbbTemplate, &QComboBox::currentIndexChanged, this, Guard(&TFormMain::cbbTemplateChange));
    connect(lstIcon, &QListWidget::itemClicked, this, Guard(&TFormMain::lstIconClick));
    connect(chkTransparent, &QCheckBox::toggled, this, Guard(&TFormMain::chkTransparentChange));
    connect(actVariations, &QAction::triggered, this, Guard(&TFormMain::actVariationsExecute));
    connect(actMoreLikeThis, &QAction::triggered, this, Guard(&TFormMain::actMoreLikeThisExecute));
    connect(actCopySeed, &QAction::triggered, this, Guard(&TFormMain::actCopySeedExecute));
    connect(actOpenExportFolder, &QAction::triggered, this, Guard(&TFormMain::actOpenExportFolderExecute));
    // The link's href is dropped, because the handler takes no arguments. Any link in the label
    // opens the export folder.
    connect(lblExported, &QLabel::linkActivated, this, Guard(&TFormMain::actOpenExportFolderExecute));
    connect(actClearHistory, &QAction::triggered, this, Guard(&TFormMain::actClearHistoryExecute));
    connect(grdHistory, &TIconGrid::EntryChosen, this, Guard(&TFormMain::grdHistoryChoose));
    // Only showing the dock starts a drawing. Hiding it calls nothing here, and a background
    // drawing is stopped the next time DrawPreview runs while the dock is hidden.
    connect(dckPreview, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            Guarded(this, [this] { DrawPreview(); });
    });
    // Running UpdateActions whenever the event loop is about to wait keeps the actions in step
    // with the prompt text and the icon without a signal from each widget.
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock, this,
            Guard(&TFormMain::UpdateActions));
}

void TFormMain::FormCreate()
{
    // The results list stays hidden until ShowMadeIcon shows the first icon.
    lstIcon->hide();

    FTemplates.Load(QString::fromLatin1(TemplatesFileName));
    // Signals are blocked while the names are added and the index is reset to −1. This keeps
    // cbbTemplateChange from filling the prompt editors, so the window starts with no template
    // chosen.
    const QSignalBlocker noChangeEvents(cbbTemplate);
    const TUpdatesSuspended suspended(cbbTemplate);
    cbbTemplate->addItems(FTemplates.Names());
    cbbTemplate->setCurrentIndex(-1);
}

void TFormMain::UpdateActions()
{
    const bool canCreate = actCreateUpdate();
    // The enabled state is set only when it changes, because this runs on every wait of the event
    // loop.
    if (actCreate->isEnabled() != canCreate)
        actCreate->setEnabled(canCreate);
    const bool canSave = actSaveIconUpdate();
    if (actSaveIcon->isEnabled() != canSave)
        actSaveIcon->setEnabled(canSave);
    // Exports need the prompt and seed of a created picture.
    const bool canExport = !FIcon.isNull();
    const auto enable = [](QAction* action, bool enabled) {
        if (action->isEnabled() != enabled)
            action->setEnabled(enabled);
    };
    enable(actExportAppIcons, canExport);
    // Variations needs only a prompt, like Create Icon. The actions that reuse the icon on view
    // need FIcon.
    enable(actVariations, canCreate);
    enable(actMoreLikeThis, canExport);
    enable(actCopySeed, canExport);
    enable(actReuseSeed, canExport);
    enable(actOpenExportFolder, !FExportFolder.isEmpty());
    // FHistory must already exist here.
    enable(actClearHistory, !FHistory->Entries().isEmpty());
}

// Create Icon is possible only when the prompt still has text after TrimControl.
bool TFormMain::actCreateUpdate() const { return !TrimControl(EditorText(*mmoPrompt)).isEmpty(); }

bool TFormMain::actSaveIconUpdate() const
{
    const QImage& bitmap = imgView->Bitmap();
    // Save Icon needs a picture with both sides non-zero in the viewer. The viewer may show the
    // list entry instead of FIcon.
    return bitmap.width() != 0 && bitmap.height() != 0;
}

void TFormMain::actCreateExecute()
{
    // Also after a failed run: the status bar speaks of the latest generation.
    const auto showPromptWarning = qScopeGuard([this] { ShowPromptWarning(FormProgress->PromptWarning()); });
    const QString prompt = TrimControl(EditorText(*mmoPrompt));
    const QString negative = TrimControl(EditorText(*mmoNegative));
    // The seed is reused only when an icon is on view, since FProvenance is set only when an icon
    // is shown.
    const bool reuseSeed = actReuseSeed->isChecked() && !FIcon.isNull();
    // The engine's transparent drawing of a new icon is made in the same run.
    const TIconDrawing transparent =
        TransparentDrawing(FormProgress->sdIcon()->Width(), TFMXStableDiffusion::CanDrawLayers());
    TIconBundle drawn;
    // There are three paths. When the transparent box is checked and the engine's drawing is a
    // separate layer, the run also draws that layer, with or without the kept seed. Otherwise the
    // run uses the kept seed or a fresh one. When the drawing is the Picture layer, transparency
    // is made later from the picture itself by ShownIcon.
    if (chkTransparent->isChecked() && transparent.layer != TIconLayer::Picture)
        TFormProgress::ExecuteWithDrawings(prompt, negative, reuseSeed ? std::optional(FProvenance.seed) : std::nullopt,
                                           {transparent}, drawn);
    else if (reuseSeed)
        TFormProgress::ExecuteWithSeed(prompt, negative, FProvenance.seed);
    else
        TFormProgress::Execute(prompt, negative);
    // A failed run has thrown above; never read an image that a run did not make.
    const QList<QImage>& outputs = FormProgress->Outputs();
    // With no output nothing is shown, but the scope guard still shows the run's prompt warning.
    if (outputs.isEmpty())
        return;
    // The provenance comes from FormProgress's prompt, negative prompt and last seed, so it
    // records what the run actually used.
    const THistoryEntry made{outputs.first(),
                             ProvenanceOfRun(FormProgress->Prompt(), FormProgress->Negative(), FormProgress->LastSeed())};
    // value() gives a null image when no transparent drawing was made. ShowMadeIcon then stores a
    // null FTransparentIcon, and ShownIcon computes it on demand.
    const QImage layer = drawn.pictures.value(transparent);
    ShowMadeIcon(made, layer.isNull() ? QImage() : TransparentPicture(transparent, layer));
    KeepInHistory({made});
}

void TFormMain::ShowMadeIcon(const THistoryEntry& made, const QImage& transparent)
{
    FIcon = made.icon;
    FProvenance = made.provenance;
    FIconFromPrompt = made.fromPrompt;
    // A null image here clears the transparent picture of the previous icon, so ShownIcon builds
    // it again for the new icon.
    FTransparentIcon = transparent;
    // When making the transparent picture fails, ShownIconOrMade unchecks the box and returns the
    // plain icon, so every view below gets the same image.
    const QImage shown = ShownIconOrMade();
    imgView->SetBitmap(shown);
    lstIcon->show();

    {
        // The list always holds exactly one entry, which keeps the shown image under UserRole.
        // Clearing the current item leaves nothing selected.
        const TUpdatesSuspended suspended(lstIcon);
        lstIcon->clear();
        auto* entry = new QListWidgetItem(QString::fromLatin1(IconEntryText));
        entry->setData(Qt::UserRole, shown);
        lstIcon->addItem(entry);
        lstIcon->setCurrentItem(nullptr);
    }
    lblSeed->setText(QStringLiteral("Seed %1").arg(FProvenance.seed));
    prvIcon->SetIcon(shown);
    DrawPreview();
}

void TFormMain::DrawPreview()
{
    // The counter goes up on every call, even when nothing is drawn. Callbacks from earlier
    // requests then see a different number and drop their picture.
    ++FPreviewIcon;
    // The background drawing stops when there is no icon, when the icon was not drawn from a
    // prompt (so the engine cannot redraw it at other sizes), or when the preview dock is hidden.
    if (FIcon.isNull() || !FIconFromPrompt || !dckPreview->isVisible()) {
        FormProgress->StopDrawingInBackground();
        return;
    }
    const quint64 icon = FPreviewIcon;
    const bool transparent = chkTransparent->isChecked();
    const bool layers = TFMXStableDiffusion::CanDrawLayers();
    QList<TIconDrawing> drawings;
    for (const int size : prvIcon->DrawingSizes())
        drawings.append(transparent ? TransparentDrawing(size, layers) : TIconDrawing{TIconLayer::Picture, size});
    // DrawingSizes must not be empty. The callback decides by the layer of the first drawing.
    const TIconLayer layer = drawings.constFirst().layer;
    FormProgress->DrawInBackground(
        FProvenance.prompt, FProvenance.negativePrompt, FProvenance.seed, drawings,
        [this, icon, transparent, layer](const QImage& drawing) {
            if (icon != FPreviewIcon)
                return;
            // A plain drawing, or an engine-drawn transparent layer, is shown as it comes. Only
            // the Picture layer needs its background worked out here.
            if (!transparent || layer != TIconLayer::Picture) {
                prvIcon->SetDrawing(drawing);
                return;
            }
            // Off the UI thread: guessing the background of the larger sizes takes longer than a frame.
            const TIconDrawing guessed{layer, drawing.width()};
            QtConcurrent::run([guessed, drawing] { return TransparentPicture(guessed, drawing); })
                .then(this, [this, icon](const QImage& clear) {
                    if (icon == FPreviewIcon)
                        prvIcon->SetDrawing(clear);
                });
        });
}

void TFormMain::KeepInHistory(const QList<THistoryEntry>& entries)
{
    for (const THistoryEntry& entry : entries)
        FHistory->Add(entry);
    // Every entry is stored in the history, and the grid shows them in front, keeping at most
    // TIconHistory::Capacity entries.
    grdHistory->Prepend(entries, TIconHistory::Capacity);
}

void TFormMain::grdHistoryChoose(int index)
{
    // An index outside the history, for example from a grid that is out of step, is ignored.
    if (index < 0 || index >= FHistory->Entries().size())
        return;
    ShowMadeIcon(FHistory->Entries().at(index));
}

void TFormMain::actClearHistoryExecute()
{
    FHistory->Clear();
    grdHistory->SetEntries({});
}

QList<qint64> TFormMain::FreshSeeds()
{
    QList<qint64> seeds;
    // Loops until VariationCount distinct seeds are found, drawing again on a duplicate.
    while (seeds.size() < VariationCount) {
        const qint64 seed = RandomSeed();
        if (!seeds.contains(seed))
            seeds.append(seed);
    }
    return seeds;
}

QList<THistoryEntry> TFormMain::RunEntries(const QString& prompt, const QString& negative, const QList<qint64>& seeds,
                                           bool fromPrompt)
{
    QList<THistoryEntry> entries;
    const QList<QImage>& outputs = FormProgress->RunOutputs();
    // Outputs and seeds are paired by index, stopping at the shorter list. For example, three
    // outputs and four seeds give three entries.
    for (qsizetype i = 0; i < outputs.size() && i < seeds.size(); ++i)
        entries.append({outputs[i], ProvenanceOfRun(prompt, negative, seeds[i]), fromPrompt});
    return entries;
}

void TFormMain::PickFromRun(const QList<THistoryEntry>& entries)
{
    if (entries.isEmpty())
        return;
    // Kept before the choice, so that none of them is lost whatever is picked.
    KeepInHistory(entries);
    dlgVariations->SetEntries(entries);
    // When the dialog is cancelled or nothing is picked, the icon on view stays, but the run's
    // entries are already in the history.
    if (dlgVariations->exec() != QDialog::Accepted || dlgVariations->Picked() < 0)
        return;
    ShowMadeIcon(entries.at(dlgVariations->Picked()));
}

void TFormMain::actVariationsExecute()
{
    const auto showPromptWarning = qScopeGuard([this] { ShowPromptWarning(FormProgress->PromptWarning()); });
    const QString prompt = TrimControl(EditorText(*mmoPrompt));
    const QString negative = TrimControl(EditorText(*mmoNegative));
    const QList<qint64> seeds = FreshSeeds();
    TFormProgress::ExecuteSeeds(prompt, negative, seeds);
    dlgVariations->setWindowTitle(QStringLiteral("Variations"));
    // Entries from a prompt are marked fromPrompt, so the engine can later redraw them at other
    // sizes.
    PickFromRun(RunEntries(prompt, negative, seeds, true));
}

void TFormMain::actMoreLikeThisExecute()
{
    // More Like This reads the prompts of the icon on view, not the editors. Its entries are
    // marked as not from a prompt, so exports and transparency for them work from the picture.
    const IconProvenance source = FProvenance;
    const QList<qint64> seeds = FreshSeeds();
    // The icon on view is the starting image. Strength sets how far the results may move from it.
    TFormProgress::ExecuteImage2Image(source.prompt, source.negativePrompt, FIcon, float(spnStrength->value()), seeds);
    dlgVariations->setWindowTitle(QStringLiteral("More Like This"));
    PickFromRun(RunEntries(source.prompt, source.negativePrompt, seeds, false));
}

void TFormMain::actCopySeedExecute()
{
    QGuiApplication::clipboard()->setText(QString::number(FProvenance.seed));
}

void TFormMain::lstIconClick(QListWidgetItem* item)
{
    // Shows the image stored in the entry. ShowMadeIcon and chkTransparentChange keep that image
    // current.
    imgView->SetBitmap(item->data(Qt::UserRole).value<QImage>());
}

void TFormMain::chkTransparentChange(bool)
{
    // The bool argument is ignored, and the box is read through ShownIconOrMade. Item 0 exists
    // whenever FIcon is set, because ShowMadeIcon adds it.
    if (FIcon.isNull())
        return;
    const QImage icon = ShownIconOrMade();
    lstIcon->item(0)->setData(Qt::UserRole, icon);
    imgView->SetBitmap(icon);
    prvIcon->SetIcon(icon);
    DrawPreview();
}

void TFormMain::ShowPromptWarning(const QString& warning)
{
    lblPromptWarning->setText(warning);
    lblPromptWarning->setToolTip(warning);
}

QImage TFormMain::ShownIcon()
{
    // The transparent picture is made only once per icon and kept in FTransparentIcon until
    // ShowMadeIcon replaces it.
    if (!chkTransparent->isChecked())
        return FIcon;
    if (FTransparentIcon.isNull())
        FTransparentIcon = TransparentIcon();
    return FTransparentIcon;
}

QImage TFormMain::ShownIconOrMade()
{
    try {
        return ShownIcon();
    } catch (...) {
        // Unchecks the box with its signals blocked, so chkTransparentChange does not run again
        // while the error is reported. The caller always gets an image back.
        const QSignalBlocker unchanged(chkTransparent);
        chkTransparent->setChecked(false);
        ShowErrorBox(this, CurrentErrorMessage());
        return FIcon;
    }
}

QImage TFormMain::TransparentIcon() const
{
    // An icon drawn from another picture has no drawing of the engine's own.
    const TIconDrawing drawing =
        TransparentDrawing(FIcon.width(), FIconFromPrompt && TFMXStableDiffusion::CanDrawLayers());
    // For the Picture layer, the background is removed from FIcon itself and no engine run is
    // needed.
    if (drawing.layer == TIconLayer::Picture)
        return TransparentPicture(drawing, FIcon);
    TIconBundle drawn;
    // Otherwise the engine redraws the layer at the same prompt and seed. When no layer comes
    // back, an SDError is thrown, which ShownIconOrMade catches.
    TFormProgress::ExecuteDrawings(FProvenance.prompt, FProvenance.negativePrompt, FProvenance.seed, {drawing}, drawn);
    const QImage layer = drawn.pictures.value(drawing);
    if (layer.isNull())
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    return TransparentPicture(drawing, layer);
}

void TFormMain::actSaveIconExecute()
{
    // The first save opens at the initial folder. Later saves start from the last chosen file.
    if (FSaveFileName.isEmpty())
        dlgSave->setDirectory(initialSaveFolder());
    else
        dlgSave->selectFile(FSaveFileName);
    if (dlgSave->exec() != QDialog::Accepted)
        return;
    FSaveFileName = dlgSave->selectedFiles().constFirst();
    // Saves what the viewer shows, together with the provenance of the icon on view.
    SaveBitmapToFile(imgView->Bitmap(), FSaveFileName, &FProvenance);
}

void TFormMain::actExportAppIconsExecute()
{
    // A later export opens at the parent of the last export folder. For example, /a/b/Icons gives
    // /a/b.
    const QString start = FExportFolder.isEmpty() ? initialSaveFolder() : QFileInfo(FExportFolder).absolutePath();
    dlgExport->Offer(start, SuggestedIconName(FProvenance.prompt));
    if (dlgExport->exec() != QDialog::Accepted)
        return;
    const QString folder = dlgExport->Folder();
    TIconBundle bundle;
    // With no name given, the name is suggested from the folder. Otherwise the given name is
    // passed through IconBundleName.
    bundle.name = dlgExport->IconName().isEmpty() ? SuggestedIconNameForFolder(folder)
                                                  : IconBundleName(dlgExport->IconName());
    bundle.provenance = FProvenance;
    bundle.metadata = dlgExport->WithMetadata();
    // An icon drawn from another picture has no drawing of its own at other sizes.
    if (FIconFromPrompt)
        SetEngineAbilities(bundle);
    const QStringList files = IconBundleFiles(bundle);
    const QList<TForeignEntry> foreign = ForeignEntriesOfBundleFolder(folder, bundle.name);
    // When the folder holds files from elsewhere, the user is asked, with No as the default.
    // Answering No returns before anything is drawn or written.
    if (!foreign.isEmpty() &&
        QMessageBox::question(this, QStringLiteral("Export App Icons"),
                              QStringLiteral("The folder \"%1\" holds files that no app icon export made: %2.\n\n"
                                             "Write the app icons there anyway? Those with the name of an app "
                                             "icon file or folder are replaced, the others are kept.")
                                  .arg(QDir::toNativeSeparators(folder), ForeignEntriesText(foreign)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (FIconFromPrompt) {
        // An icon drawn from a prompt is redrawn by the engine at each size. Any other icon is
        // scaled smoothly to each size, ignoring the aspect ratio, so each picture is exactly size
        // by size.
        TFormProgress::ExecuteDrawings(FProvenance.prompt, FProvenance.negativePrompt, FProvenance.seed,
                                       IconBundleDrawings(bundle), bundle);
    } else {
        for (const TIconDrawing& drawing : IconBundleDrawings(bundle))
            bundle.pictures.insert(drawing, FIcon.scaled(drawing.size, drawing.size, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation)
                                                .convertToFormat(QImage::Format_ARGB32));
    }
    // The last argument is true only when foreign entries exist and the user agreed to write there
    // anyway.
    WriteIconBundle(folder, bundle, !foreign.isEmpty());
    FExportFolder = folder;
    // The count comes from the file list made before writing. The folder is escaped because the
    // label shows rich text.
    lblExported->setText(QStringLiteral("Wrote %1 files to %2 &middot; <a href=\"open\">Open Folder</a>")
                             .arg(files.size())
                             .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()));
    lblExported->setToolTip(files.join(u'\n'));
    lblExported->show();
}

void TFormMain::actOpenExportFolderExecute()
{
    if (!FExportFolder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FExportFolder));
}

void TFormMain::actExitExecute() { QCoreApplication::quit(); }

void TFormMain::actHomeExecute() { QDesktopServices::openUrl(QUrl(QStringLiteral(VANTOREL_HOME_URL))); }

void TFormMain::cbbTemplateChange(int index)
{
    // An index of −1, meaning no template is chosen, leaves the prompt editors as they are.
    if (index < 0)
        return;
    mmoPrompt->setPlainText(FTemplates.Prompt(index));
    mmoNegative->setPlainText(FTemplates.Negative(index));
}
