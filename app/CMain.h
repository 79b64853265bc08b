#ifndef VANTOREL_C_MAIN_H
#define VANTOREL_C_MAIN_H

#include "IconProvenance.h"
#include "PromptTemplates.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TAnchorPanel;
class TImageViewer;

// The main window: prompt editors and template chooser, the four actions, the
// results list and the viewer of the created icon.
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
    QFileDialog* dlgExport;
    QLabel* lblPromptWarning;
    QAction* actCreate;
    QAction* actSaveIcon;
    QAction* actExit;
    QAction* actHome;
    QAction* actExportAppIcons;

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
    QImage ShownIcon() const;

    QList<QIcon> il1;
    TPromptTemplates FTemplates;
    QString FSaveFileName;
    QImage FIcon;
    IconProvenance FProvenance;
};

extern TFormMain* FormMain;

#endif
