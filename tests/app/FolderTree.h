#ifndef VANTOREL_TEST_FOLDER_TREE_H
#define VANTOREL_TEST_FOLDER_TREE_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <sys/stat.h>

// Everything under a folder, hidden entries too, without following links:
// each path relative to it with what it is, its permissions, and a file's
// content or a link's target. Two equal trees hold the same bytes.
inline QMap<QString, QByteArray> folderTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    const QDir root(folder);
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeFirst();
        const QDir dir(relative.isEmpty() ? folder : root.filePath(relative));
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            struct stat status {};
            if (::lstat(QFile::encodeName(root.filePath(path)).constData(), &status) != 0) {
                tree.insert(path, "vanished");
                continue;
            }
            const QByteArray mode = QByteArray::number(status.st_mode & 07777, 8);
            if (S_ISLNK(status.st_mode)) {
                tree.insert(path, "link to " + QFile::encodeName(QFileInfo(root.filePath(path)).symLinkTarget()));
            } else if (S_ISDIR(status.st_mode)) {
                tree.insert(path, "folder " + mode);
                pending.append(path);
            } else {
                QFile file(root.filePath(path));
                tree.insert(path, "file " + mode + ' ' + (file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable"));
            }
        }
    }
    return tree;
}

#endif
