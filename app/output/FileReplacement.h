#ifndef VANTOREL_FILE_REPLACEMENT_H
#define VANTOREL_FILE_REPLACEMENT_H

// Part of the vantorel_output library (no widgets).

#include <QByteArray>
#include <QString>

// Makes `bytes` the whole content of the file, or of the regular file that a
// symbolic link of that name leads to. The bytes go to a new file beside it
// first, are flushed to the disk, and only then take the file's place (with the
// old file's permissions), so a failure at any point leaves the old file byte
// for byte and no new file behind. A target that exists but is not a regular
// file (a folder, a device, a pipe) is refused.
// Throws SDError "Cannot create file "%s". %s" with the full path and the
// system's reason.
void ReplaceFileContents(const QString& fileName, const QByteArray& bytes);

#endif
