/*
 * Keeps the newest icons in memory beside their file paths, loading at most Capacity of them at
 * start from the folder's numbered PNG files, newest number first. Add takes the next number and
 * updates both lists at once, then queues the write and the removal of dropped files on a
 * one-thread pool. Clear queues removal of the current files and empties the lists.
 */
#include "IconHistory.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int NumberDigits = 12;
// The text chunk that marks an icon drawn from another picture.
constexpr const char* DrawnFromPictureKeyword = "Drawn from a picture";

QString FileNameOf(quint64 number)
{
    // Zero-padded to twelve digits so that names sort by number: 7 gives 000000000007.png.
    return QStringLiteral("%1.png").arg(number, NumberDigits, 10, QLatin1Char('0'));
}

} // namespace

TIconHistory::TIconHistory(QString folder)
    : FFolder(std::move(folder))
{
    // One thread runs the queued tasks in turn, so a removal never overtakes the write queued
    // before it.
    FDisk.setMaxThreadCount(1);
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
        FFiles.append(dir.filePath(file));
        // One past the highest number read; a name not starting with twelve digits yields 0 and
        // leaves the counter unchanged.
        FNextNumber = std::max(FNextNumber, QStringView(file).left(NumberDigits).toULongLong() + 1);
    }
}

TIconHistory::~TIconHistory()
{
    FDisk.waitForDone();
}

QString TIconHistory::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("history"));
}

void TIconHistory::Add(const THistoryEntry& entry)
{
    const QString file = QDir(FFolder).filePath(FileNameOf(FNextNumber++));
    FEntries.prepend(entry);
    FFiles.prepend(file);
    QStringList dropped;
    while (FEntries.size() > Capacity) {
        dropped.append(FFiles.takeLast());
        FEntries.removeLast();
    }
    // The lambda captures the entry and paths by value, so the task does not depend on the lists
    // changing afterwards.
    FDisk.start([folder = FFolder, file, entry, dropped] {
        QImage kept = entry.icon.convertToFormat(QImage::Format_ARGB32);
        AttachProvenance(kept, entry.provenance);
        if (!entry.fromPrompt)
            kept.setText(QString::fromLatin1(DrawnFromPictureKeyword), QStringLiteral("yes"));
        QSaveFile out(file);
        // QSaveFile writes a temporary and replaces the file only on commit, so a failed save
        // leaves no partial PNG.
        if (QDir().mkpath(folder) && out.open(QIODevice::WriteOnly) && kept.save(&out, "PNG"))
            out.commit();
        for (const QString& old : dropped)
            QFile::remove(old);
    });
}

void TIconHistory::Clear()
{
    FDisk.start([files = FFiles] {
        for (const QString& file : files)
            QFile::remove(file);
    });
    FEntries.clear();
    FFiles.clear();
}
