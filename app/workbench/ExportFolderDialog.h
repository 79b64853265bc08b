#ifndef VANTOREL_EXPORT_FOLDER_DIALOG_H
#define VANTOREL_EXPORT_FOLDER_DIALOG_H

#include <QFileDialog>

class QCheckBox;
class QLineEdit;

// Chooses the folder an export writes into. A typed path that does not exist
// yet is made when the dialog is accepted; the dialog also takes the icon's
// name (refusing one that makes no file name) and whether the files name the
// prompt.
class TExportFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TExportFolderDialog(QWidget* parent = nullptr);

    // Opens in `folder` with `name` offered as the new folder to make there.
    void Offer(const QString& folder, const QString& name);

    // The chosen folder, once accepted.
    QString Folder() const;
    // The icon's name as typed; empty for the name made of the folder's.
    QString IconName() const;
    // Whether the files carry the prompt, seed and engine.
    bool WithMetadata() const;

    QLineEdit* NameField() const { return FName; }

public slots:
    void accept() override;

private:
    QLineEdit* FName;
    QCheckBox* FLeaveOutPrompt;
};

#endif
