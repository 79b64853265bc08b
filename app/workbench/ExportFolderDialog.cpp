#include "ExportFolderDialog.h"

#include "IconBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

TExportFolderDialog::TExportFolderDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Export App Icons"))
    , FName(new QLineEdit)
{
    // The extra field needs Qt's own dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    FName->setObjectName(QStringLiteral("iconNameEdit"));
    FName->setPlaceholderText(QStringLiteral("made of the folder's name"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        auto* nameLabel = new QLabel(QStringLiteral("Icon &name:"));
        nameLabel->setBuddy(FName);
        grid->addWidget(nameLabel, row, 0);
        grid->addWidget(FName, row, 1);
    }
    // Typing the name keeps its placeholder honest about the folder's name.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        if (!path.isEmpty())
            FName->setPlaceholderText(IconBundleNameForFolder(path));
    });
}

void TExportFolderDialog::Offer(const QString& folder, const QString& name)
{
    setDirectory(folder);
    selectFile(name);
    FName->setPlaceholderText(IconBundleName(name));
}

QString TExportFolderDialog::Folder() const
{
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen.constFirst());
}

QString TExportFolderDialog::IconName() const { return FName->text().trimmed(); }

void TExportFolderDialog::accept()
{
    const QString folder = Folder();
    if (!folder.isEmpty() && !QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Cannot make the folder \"%1\".").arg(folder));
        return;
    }
    QFileDialog::accept();
}
