#include "IconHistory.h"

#include "SDError.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int NumberDigits = 12;
// The text chunk that marks an icon drawn from another picture.
constexpr const char* DrawnFromPictureKeyword = "Drawn from a picture";

QString FileNameOf(quint64 number)
{
    return QStringLiteral("%1.png").arg(number, NumberDigits, 10, QLatin1Char('0'));
}

} // namespace

TIconHistory::TIconHistory(QString folder)
    : FFolder(std::move(folder))
{
    const QDir dir(FFolder);
    // Numbered file names of equal length sort by age.
    const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& file : files) {
        if (FEntries.size() == Capacity)
            break;
        const QImage icon(dir.filePath(file));
        if (icon.isNull())
            continue;
        FEntries.append({icon.convertToFormat(QImage::Format_ARGB32), ProvenanceOf(icon),
                         icon.text(QString::fromLatin1(DrawnFromPictureKeyword)).isEmpty()});
        FFiles.append(file);
        FNextNumber = std::max(FNextNumber, QStringView(file).left(NumberDigits).toULongLong() + 1);
    }
}

QString TIconHistory::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("history"));
}

void TIconHistory::Add(const THistoryEntry& entry)
{
    if (!QDir().mkpath(FFolder))
        throw SDError(QStringLiteral("Cannot create the history folder \"%1\"").arg(FFolder));
    const QString file = FileNameOf(FNextNumber);
    QImage kept = entry.icon.convertToFormat(QImage::Format_ARGB32);
    AttachProvenance(kept, entry.provenance);
    if (!entry.fromPrompt)
        kept.setText(QString::fromLatin1(DrawnFromPictureKeyword), QStringLiteral("yes"));
    QSaveFile out(QDir(FFolder).filePath(file));
    if (!out.open(QIODevice::WriteOnly) || !kept.save(&out, "PNG") || !out.commit())
        throw SDError(QStringLiteral("Cannot keep the icon in \"%1\". %2").arg(out.fileName(), out.errorString()));
    ++FNextNumber;
    FEntries.prepend(entry);
    FFiles.prepend(file);
    while (FEntries.size() > Capacity) {
        QFile::remove(QDir(FFolder).filePath(FFiles.takeLast()));
        FEntries.removeLast();
    }
}

void TIconHistory::Clear()
{
    for (const QString& file : std::as_const(FFiles))
        QFile::remove(QDir(FFolder).filePath(file));
    FEntries.clear();
    FFiles.clear();
}
