#ifndef VANTOREL_BUNDLE_FOLDER_H
#define VANTOREL_BUNDLE_FOLDER_H

// Part of the vantorel_output library (no widgets).

#include <QList>
#include <QString>
#include <QStringList>

// An entry of a bundle's folder that the bundle did not make.
struct TForeignEntry {
    enum class Kind { File, Folder, Link, Other };
    QString path;          // relative to the folder
    Kind kind = Kind::File;
    bool replaced = false; // it has the name of a file or folder the bundle writes
};

// A bundle's folder as it is before the bundle is written.
struct TBundleFolder {
    QString path;  // absolute, with a link in its last name followed
    bool exists = false;
    QList<TForeignEntry> foreign;
};

// Throws SDError for a folder no bundle may go into: no name, the root
// folder, or a folder in or holding the program's own folders (the program's
// and its Models/ beside it), with every link followed.
void RefuseReservedFolder(const QString& folder);

// Looks at `folder` before the files `files` (paths relative to it) are
// written there as a bundle, following no link inside it. A regular file is
// the bundle's own when the record file `recordName` in the folder (see
// BundleRecord.h) lists it with the SHA-256 sum of its content; the record is
// its own when it is a whole record. Anything else is foreign. Throws SDError
// for a folder RefuseReservedFolder refuses, something other than a folder, a
// read-only folder, a mount point or a folder holding one, a folder where the
// bundle writes a file, a read-only file the bundle would replace, or a
// folder beside which no new folder can be made.
TBundleFolder ScanBundleFolder(const QString& folder, const QStringList& files, const QString& recordName);

// The entries for a message: "README.txt, hicolor (a link), docs (a folder)",
// the first few of them and how many more.
QString ForeignEntriesText(const QList<TForeignEntry>& entries);

#endif
