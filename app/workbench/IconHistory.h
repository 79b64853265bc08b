#ifndef VANTOREL_ICON_HISTORY_H
#define VANTOREL_ICON_HISTORY_H

#include "IconProvenance.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>

// One icon made in the window, as the engine made it, with how it was made.
struct THistoryEntry {
    QImage icon;
    IconProvenance provenance;
    // False for an icon drawn from another picture: its prompt and seed alone
    // do not make it again.
    bool fromPrompt = true;
};

// The icons made in the window, newest first, kept in a folder as one PNG file
// each (carrying its provenance as text chunks) so that they outlive the
// program. Holds at most Capacity icons; adding one more drops the oldest.
// The files are written and removed in order on a thread of the history's
// own, so that the UI thread never waits for the disk; destruction waits
// for them.
class TIconHistory {
public:
    static constexpr qsizetype Capacity = 100;

    // Reads the icons kept in `folder` (made when first written); unreadable
    // files are passed over.
    explicit TIconHistory(QString folder);
    ~TIconHistory();
    TIconHistory(const TIconHistory&) = delete;
    TIconHistory& operator=(const TIconHistory&) = delete;

    const QList<THistoryEntry>& Entries() const { return FEntries; }
    // Puts the icon first and keeps it on disk; an icon that cannot be
    // written stays for the session only.
    void Add(const THistoryEntry& entry);
    // Forgets every icon, on disk too.
    void Clear();

    // The user's data folder of the program, where the window keeps its history.
    static QString DefaultFolder();

private:
    QString FFolder;
    QList<THistoryEntry> FEntries;
    QStringList FFiles; // beside FEntries, newest first
    quint64 FNextNumber = 1;
    QThreadPool FDisk;
};

#endif
