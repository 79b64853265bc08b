/*
 * Tells whether a folder holds entries beyond an expected set of relative paths, walking it
 * recursively, hidden and system entries included.
 */
#include "FolderContents.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

bool FolderHoldsOtherFiles(const QString& folder, const QStringList& expected)
{
    QSet<QString> known;
    for (const QString& path : expected) {
        QString part = QDir::cleanPath(path);
        // Adds each ancestor too: "a/b/c.png" puts "a/b/c.png", "a/b" and "a" in the set, so the
        // folders leading to an expected file do not count as other files.
        while (!part.isEmpty() && part != QStringLiteral(".")) {
            known.insert(part);
            const qsizetype slash = part.lastIndexOf(u'/');
            part = slash < 0 ? QString() : part.left(slash);
        }
    }
    const QDir root(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (!known.contains(root.relativeFilePath(entries.next())))
            return true;
    }
    return false;
}
