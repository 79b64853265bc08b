#include "CMain.h"

#include "AnchorPanel.h"
#include "BackgroundTransparency.h"
#include "BitmapWriter.h"
#include "CProgress.h"
#include "EditorText.h"
#include "ErrorBox.h"
#include "IconBundle.h"
#include "ImageViewer.h"
#include "SD.FMX.h"
#include "StableDiffusion.h"
#include "TextTrim.h"
#include "UpdatesSuspended.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

TFormMain* FormMain = nullptr;

namespace {

constexpr int PictureSize = 128;
enum Picture { PicturePaintbrush, PictureExit, PictureHome, PictureSave };

constexpr int TopPanelHeight = 185;
constexpr int ToolBarHeight = 40;
constexpr int ResultsListWidth = 200;
constexpr QRect TemplateRect(128, 5, 377, 22);
constexpr QRect GenerateRect(756, 7, 137, 22);
constexpr QRect SaveRect(8, 8, 137, 22);
constexpr int ControlGap = 8;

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
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), shortcuts.first().toString(QKeySequence::NativeText)));
}

// Where the save dialog opens before a file has been chosen: the working
// directory is the program's own folder, which a user may not write to.
QString initialSaveFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    std::error_code ignored;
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
    dlgSave->setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave->setOption(QFileDialog::HideNameFilterDetails);

    dlgExport = new QFileDialog(this, QStringLiteral("Export App Icons"));
    dlgExport->setFileMode(QFileDialog::Directory);
    dlgExport->setOption(QFileDialog::ShowDirsOnly);

    // The status bar is part of the client area, at its bottom.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());

    FormCreate();
    ConnectHandlers();
    UpdateActions();
}

void TFormMain::BuildPictures()
{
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
    setShortcuts(actCreate, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    setShortcuts(actSaveIcon, {QKeySequence(Qt::CTRL | Qt::Key_S)});
}

void TFormMain::BuildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(actExportAppIcons);
    file->addAction(actExit);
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
    const int boxLeft = SaveRect.right() + 1 + 2 * ControlGap;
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
    lblPromptWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(lblPromptWarning, 1);
}

template <typename... Args>
auto TFormMain::Guard(void (TFormMain::*handler)(Args...))
{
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
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock, this,
            Guard(&TFormMain::UpdateActions));
}

void TFormMain::FormCreate()
{
    lstIcon->hide();

    FTemplates.Load(QString::fromLatin1(TemplatesFileName));
    const QSignalBlocker noChangeEvents(cbbTemplate);
    const TUpdatesSuspended suspended(cbbTemplate);
    cbbTemplate->addItems(FTemplates.Names());
    cbbTemplate->setCurrentIndex(-1);
}

void TFormMain::UpdateActions()
{
    const bool canCreate = actCreateUpdate();
    if (actCreate->isEnabled() != canCreate)
        actCreate->setEnabled(canCreate);
    const bool canSave = actSaveIconUpdate();
    if (actSaveIcon->isEnabled() != canSave)
        actSaveIcon->setEnabled(canSave);
    // Exports need the prompt and seed of a created picture.
    const bool canExport = !FIcon.isNull();
    if (actExportAppIcons->isEnabled() != canExport)
        actExportAppIcons->setEnabled(canExport);
}

bool TFormMain::actCreateUpdate() const { return !TrimControl(EditorText(*mmoPrompt)).isEmpty(); }

bool TFormMain::actSaveIconUpdate() const
{
    const QImage& bitmap = imgView->Bitmap();
    return bitmap.width() != 0 && bitmap.height() != 0;
}

void TFormMain::actCreateExecute()
{
    // Also after a failed run: the status bar speaks of the latest generation.
    const auto showPromptWarning = qScopeGuard([this] { ShowPromptWarning(FormProgress->PromptWarning()); });
    TFormProgress::Execute(TrimControl(EditorText(*mmoPrompt)), TrimControl(EditorText(*mmoNegative)));
    // A failed run has thrown above; never read an image that a run did not make.
    const QList<QImage>& outputs = FormProgress->Outputs();
    if (outputs.isEmpty())
        return;
    FIcon = outputs.first();
    FProvenance = ProvenanceOfRun(FormProgress->Prompt(), FormProgress->Negative(), FormProgress->LastSeed());
    const QImage icon = ShownIcon();
    imgView->SetBitmap(icon);
    lstIcon->show();

    const TUpdatesSuspended suspended(lstIcon);
    lstIcon->clear();
    auto* entry = new QListWidgetItem(QString::fromLatin1(IconEntryText));
    entry->setData(Qt::UserRole, icon);
    lstIcon->addItem(entry);
    lstIcon->setCurrentItem(nullptr);
}

void TFormMain::lstIconClick(QListWidgetItem* item)
{
    imgView->SetBitmap(item->data(Qt::UserRole).value<QImage>());
}

void TFormMain::chkTransparentChange(bool)
{
    if (FIcon.isNull())
        return;
    const QImage icon = ShownIcon();
    lstIcon->item(0)->setData(Qt::UserRole, icon);
    imgView->SetBitmap(icon);
}

void TFormMain::ShowPromptWarning(const QString& warning)
{
    lblPromptWarning->setText(warning);
    lblPromptWarning->setToolTip(warning);
}

QImage TFormMain::ShownIcon() const
{
    return chkTransparent->isChecked() ? WithTransparentBackground(FIcon) : FIcon;
}

void TFormMain::actSaveIconExecute()
{
    if (FSaveFileName.isEmpty())
        dlgSave->setDirectory(initialSaveFolder());
    else
        dlgSave->selectFile(FSaveFileName);
    if (dlgSave->exec() != QDialog::Accepted)
        return;
    FSaveFileName = dlgSave->selectedFiles().constFirst();
    SaveBitmapToFile(imgView->Bitmap(), FSaveFileName, &FProvenance);
}

void TFormMain::actExportAppIconsExecute()
{
    if (dlgExport->exec() != QDialog::Accepted)
        return;
    const QString folder = dlgExport->selectedFiles().constFirst();
    const QList<TForeignEntry> foreign = ForeignEntriesOfBundleFolder(folder, IconBundleNameForFolder(folder));
    if (!foreign.isEmpty() &&
        QMessageBox::question(this, QStringLiteral("Export App Icons"),
                              QStringLiteral("The folder \"%1\" holds files that no app icon export made: %2.\n\n"
                                             "Write the app icons there anyway? Those with the name of an app "
                                             "icon file or folder are replaced, the others are kept.")
                                  .arg(QDir::toNativeSeparators(folder), ForeignEntriesText(foreign)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const bool withSvg = TFMXStableDiffusion::CanDrawSvg();
    TFormProgress::ExecuteSizes(FProvenance.prompt, FProvenance.negativePrompt, FProvenance.seed, IconBundleSizes(),
                                withSvg);
    TIconBundle bundle;
    bundle.name = IconBundleNameForFolder(folder);
    bundle.provenance = FProvenance;
    bundle.pictures = FormProgress->Drawings();
    bundle.svg = FormProgress->DrawnSvg();
    WriteIconBundle(folder, bundle, !foreign.isEmpty());
}

void TFormMain::actExitExecute() { QCoreApplication::quit(); }

void TFormMain::actHomeExecute() { QDesktopServices::openUrl(QUrl(QStringLiteral(VANTOREL_HOME_URL))); }

void TFormMain::cbbTemplateChange(int index)
{
    if (index < 0)
        return;
    mmoPrompt->setPlainText(FTemplates.Prompt(index));
    mmoNegative->setPlainText(FTemplates.Negative(index));
}
