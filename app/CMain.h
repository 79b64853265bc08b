#ifndef VANTOREL_C_MAIN_H
#define VANTOREL_C_MAIN_H

#include "IconProvenance.h"
#include "PromptTemplates.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TAnchorPanel;
class TExportFolderDialog;
class TIconGrid;
class TIconHistory;
class TIconPreview;
class TImageViewer;
class TVariationsDialog;
struct THistoryEntry;

// The main window: prompt editors and template chooser, the four actions, the
// results list and the viewer of the created icon; around them, in panels
// that start closed and in menus, the workbench: the seed, the history,
// variations, "More like this", the preview and the export.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 908;
    static constexpr int ClientHeight = 480;
    static constexpr const char* TemplatesFileName = "templates.json";
    static constexpr const char* IconEntryText = "Icon(128x128)";

    // Loads the prompt templates; throws SDError when that fails.
    explicit TFormMain(QWidget* parent = nullptr);

    QComboBox* cbbTemplate;
    QPlainTextEdit* mmoPrompt;
    QPlainTextEdit* mmoNegative;
    QToolButton* btnGenerate;
    QCheckBox* chkTransparent;
    QToolButton* btnSave;
    QListWidget* lstIcon;
    TImageViewer* imgView;
    QFileDialog* dlgSave;
    TExportFolderDialog* dlgExport;
    QLabel* lblPromptWarning;
    QLabel* lblSeed;
    QLabel* lblExported;
    QDockWidget* dckHistory;
    TIconGrid* grdHistory;
    QDockWidget* dckPreview;
    TIconPreview* prvIcon;
    TVariationsDialog* dlgVariations;
    QDoubleSpinBox* spnStrength;
    QAction* actCreate;
    QAction* actSaveIcon;
    QAction* actExit;
    QAction* actHome;
    QAction* actExportAppIcons;
    QAction* actOpenExportFolder;
    QAction* actVariations;
    QAction* actMoreLikeThis;
    QAction* actCopySeed;
    QAction* actReuseSeed;
    QAction* actShowHistory;
    QAction* actClearHistory;
    QAction* actShowPreview;

    // How many icons Variations and More Like This make.
    static constexpr int VariationCount = 8;

    ~TFormMain() override;

    // Re-evaluates the enabled rules of the actions; runs whenever the UI
    // thread's event loop is about to wait.
    void UpdateActions();

private:
    void BuildPictures();
    void BuildActions();
    void BuildMenu();
    QWidget* BuildTopPanel();
    QWidget* BuildToolBar();
    QWidget* BuildImagePanel();
    void BuildStatusBar();
    void BuildDocks();
    void ConnectHandlers();
    // A slot that runs the handler inside the shared error guard.
    template <typename... Args>
    auto Guard(void (TFormMain::*handler)(Args...));

    void FormCreate();
    void actCreateExecute();
    bool actCreateUpdate() const;
    void actSaveIconExecute();
    bool actSaveIconUpdate() const;
    void actExportAppIconsExecute();
    void actExitExecute();
    void actHomeExecute();
    void cbbTemplateChange(int index);
    void lstIconClick(QListWidgetItem* item);
    void chkTransparentChange(bool checked);
    void ShowPromptWarning(const QString& warning);
    // The created icon as the viewer, the list and a save use it.
    QImage ShownIcon();
    // ShownIcon; when the engine's transparent drawing fails, the icon as made
    // with the box unticked, and the failure in the "Error" box.
    QImage ShownIconOrMade();
    // The icon on view with a transparent background, its alpha from the
    // engine's own drawing where it can draw one; runs that drawing.
    QImage TransparentIcon() const;

    void actVariationsExecute();
    void actMoreLikeThisExecute();
    void actCopySeedExecute();
    void actOpenExportFolderExecute();
    void actClearHistoryExecute();
    void grdHistoryChoose(int index);
    // Puts an icon in the viewer and the results list as a creation does;
    // `transparent` is its transparent copy when already drawn.
    void ShowMadeIcon(const THistoryEntry& made, const QImage& transparent = QImage());
    // Has the engine draw the icon on view at the preview's sizes while the preview is open.
    void DrawPreview();
    void KeepInHistory(const QList<THistoryEntry>& entries);
    // Offers a run's icons as a grid and shows the one picked.
    void PickFromRun(const QList<THistoryEntry>& entries);
    // The run's icons with the prompts and seeds that made them.
    static QList<THistoryEntry> RunEntries(const QString& prompt, const QString& negative, const QList<qint64>& seeds,
                                           bool fromPrompt);
    static QList<qint64> FreshSeeds();

    QList<QIcon> il1;
    QMenu* FViewMenu = nullptr;
    TPromptTemplates FTemplates;
    QString FSaveFileName;
    QImage FIcon;
    IconProvenance FProvenance;
    bool FIconFromPrompt = true;
    // FIcon with a transparent background, once made.
    QImage FTransparentIcon;
    // Tells the preview's drawings of an earlier icon from those of the one on view.
    quint64 FPreviewIcon = 0;
    std::unique_ptr<TIconHistory> FHistory;
    QString FExportFolder;
};

extern TFormMain* FormMain;

#endif
