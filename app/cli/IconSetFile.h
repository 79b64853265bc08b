#ifndef VANTOREL_ICON_SET_FILE_H
#define VANTOREL_ICON_SET_FILE_H

#include <QList>
#include <QString>

#include <optional>

// One icon of a set file.
struct TIconSetEntry {
    QString fileName;                 // the name with the set's extension
    QString prompt;                   // trimmed, not empty
    std::optional<QString> negative;  // trimmed; absent: the set's default
    std::optional<qint64> seed;       // absent: a random one
};

// Reads a set file: a UTF-8 JSON list of objects with the members "name" and
// "prompt" (required) and "negative" and "seed" (optional; null counts as
// absent). A name is a file name without folders or control characters, not
// starting with "."; it gets `extension` (a known one, without the dot) unless
// it already ends in it, and may end in no other known extension. The file
// names must differ, regardless of case.
// Throws SDError naming the file and the entry at fault.
QList<TIconSetEntry> ReadIconSetFile(const QString& fileName, const QString& extension);

// A seed as text: a whole number from 0 to the largest 64-bit one. Throws
// SDError naming `what` otherwise.
qint64 ParseSeed(const QString& text, const QString& what);

#endif
