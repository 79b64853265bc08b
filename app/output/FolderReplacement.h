#ifndef VANTOREL_FOLDER_REPLACEMENT_H
#define VANTOREL_FOLDER_REPLACEMENT_H

// Part of the vantorel_output library (no widgets).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TFolderFile {
    QString path;  // relative to the folder, "/" between its names
    QByteArray bytes;
};

// Makes `folder` (absolute; its folders above are made when missing) hold
// `files` and, taken over from the folder as it is, the entries `kept` (paths
// relative to it: each a file, a link or a whole folder, never followed), and
// nothing else. All of it goes into a new folder beside `folder`, is flushed
// to the disk, and only then takes the old folder's place in one step. A
// failure, or SIGINT, SIGTERM or SIGHUP, before that step leaves the old
// folder as it was and nothing new behind (the signal is delivered once that
// is undone). Kept entries are hard links to the old ones (copies where a link
// cannot be made), with their permissions; the new folder gets the old one's
// permissions (and owner, when run as root). Throws SDError: "Cannot create file
// "%s". %s" with the file's final path and the system's reason when a file
// cannot be written, other messages naming the path for the other steps.
void ReplaceFolder(const QString& folder, const QList<TFolderFile>& files, const QStringList& kept);

#endif
