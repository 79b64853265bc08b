#ifndef VANTOREL_BUNDLE_RECORD_H
#define VANTOREL_BUNDLE_RECORD_H

// Part of the vantorel_output library (no widgets).

#include "FolderReplacement.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The record a bundle keeps of the files it wrote: a comment line, then for
// each file its SHA-256 sum in hexadecimal, two spaces and its path relative
// to the bundle's folder, as `sha256sum -c` reads them.
QByteArray BundleRecordText(const QList<TFolderFile>& files);

// The sums of a record by path; nothing when the text is not a whole record
// (another program's file of that name, or one changed by hand).
std::optional<QHash<QString, QByteArray>> ReadBundleRecord(const QByteArray& text);

// The SHA-256 sum of the bytes in lower-case hexadecimal, as the record holds it.
QByteArray ContentSum(const QByteArray& bytes);

#endif
