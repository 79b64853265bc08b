#ifndef VANTOREL_JSON_FILE_H
#define VANTOREL_JSON_FILE_H

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

// The file's bytes. Throws SDError "Cannot open file "%s". %s" with the full path.
QByteArray ReadWholeFile(const QString& fileName);

// Parses the UTF-8 text read from `fileName` with numbers of any size or
// precision kept as written (as strings), without recursion, so any depth of
// nesting is safe. A byte-order
// mark is not skipped. Throws SDError "Invalid JSON in
// file "%s": %s (offset %d)".
void ParseJsonText(const QByteArray& utf8, const QString& fileName, rapidjson::Document& document);

#endif
