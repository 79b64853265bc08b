/*
 * Extends Qt's own folder dialog with an icon-name field and a leave-out-prompt box placed under
 * its grid. The field's placeholder follows the folder under the cursor, or the offered name,
 * through the suggestion helpers, so an empty field shows the name an export falls back to.
 * Accepting checks a typed name with IconBundleName and makes a missing folder before closing;
 * either failure shows a warning and keeps the dialog open.
 */
#include "ExportFolderDialog.h"

#include "ErrorBox.h"
#include "IconBundle.h"
#include "IconNameSuggestion.h"
#include "SDError.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

TExportFolderDialog::TExportFolderDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Export App Icons"))
    , FName(new QLineEdit)
    , FLeaveOutPrompt(new QCheckBox(QStringLiteral("&Leave out the prompt")))
{
    // The extra field needs Qt's own dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    FName->setObjectName(QStringLiteral("iconNameEdit"));
    FName->setPlaceholderText(QStringLiteral("made of the folder's name"));
    // The extra widgets are placed only when the dialog's layout is a grid; otherwise they exist
    // but are never shown.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Taking rowCount puts the name row below every existing row, and the check box one row
        // further down.
        const int row = grid->rowCount();
        auto* nameLabel = new QLabel(QStringLiteral("Icon &name:"));
        nameLabel->setBuddy(FName);
        grid->addWidget(nameLabel, row, 0);
        grid->addWidget(FName, row, 1);
        grid->addWidget(FLeaveOutPrompt, row + 1, 1);
    }
    FLeaveOutPrompt->setObjectName(QStringLiteral("leaveOutPromptCheck"));
    FLeaveOutPrompt->setToolTip(QStringLiteral("No prompt, seed or engine in the PNG files and README.txt"));
    // Typing the name keeps its placeholder honest about the folder's name.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        if (!path.isEmpty())
            FName->setPlaceholderText(SuggestedIconNameForFolder(path));
    });
}

void TExportFolderDialog::Offer(const QString& folder, const QString& name)
{
    setDirectory(folder);
    selectFile(name);
    FName->setPlaceholderText(SuggestedIconName(name));
}

QString TExportFolderDialog::Folder() const
{
    const QStringList chosen = selectedFiles();
    // cleanPath drops a trailing slash and resolves "..", so a typed "a/b/" comes back as "a/b".
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen.constFirst());
}

QString TExportFolderDialog::IconName() const { return FName->text().trimmed(); }

bool TExportFolderDialog::WithMetadata() const { return !FLeaveOutPrompt->isChecked(); }

void TExportFolderDialog::accept()
{
    // A typed name that makes no file name is refused here, where it can be retyped.
    if (!IconName().isEmpty()) {
        try {
            // Called only for its throw; the name it returns is not kept here.
            IconBundleName(IconName());
        } catch (const SDError& error) {
            QMessageBox::warning(this, windowTitle(), WithFinalDot(error.message()));
            return;
        }
    }
    const QString folder = Folder();
    // mkpath makes every missing parent as well, so a typed path two levels deep is made whole.
    if (!folder.isEmpty() && !QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Cannot make the folder \"%1\".").arg(folder));
        return;
    }
    QFileDialog::accept();
}
