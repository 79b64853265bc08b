#ifndef VANTOREL_ICON_SET_FILE_H
#define VANTOREL_ICON_SET_FILE_H

#include <QList>
#include <QString>

#include <optional>

// One icon of a set file.
struct TIconSetEntry {
    QString name;                // file name without extension
    QString prompt;              // trimmed, not empty
    QString negative;            // trimmed
    std::optional<qint64> seed;  // absent: a random one
};

// Reads a set file: a UTF-8 JSON list of objects with the members "name" and
// "prompt" (required) and "negative" and "seed" (optional; null counts as
// absent). Names must be usable as file names and unique, regardless of case.
// Throws SDError naming the file and the entry at fault.
QList<TIconSetEntry> ReadIconSetFile(const QString& fileName);

// A seed as text: a whole number from 0 to the largest 64-bit one. Throws
// SDError naming `what` otherwise.
qint64 ParseSeed(const QString& text, const QString& what);

#endif
