/*
 * Checks a folder before a bundle is written there and lists what in it the bundle did not make.
 * ScanBundleFolder resolves the path and refuses reserved, non-folder, read-only and mount-point
 * cases. For a missing folder it only checks that the nearest existing ancestor is a writable
 * folder. For an existing folder, Scan reads the record file, then walks the tree with lstat so
 * that no link is followed. It enters only the folders on the way to a bundle file or a recorded
 * path, and sorts every other entry into own or foreign. Every refusal is thrown as SDError by
 * refuse.
 */
#include "BundleFolder.h"

#include "BundleRecord.h"
#include "SDError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most this many entries are named in ForeignEntriesText; the rest are only counted.
constexpr qsizetype ShownEntries = 8;
// A record file larger than 1 MiB is not read, so there is no record and no file counts as the
// bundle's own.
constexpr qint64 LargestRecord = 1 << 20;

[[noreturn]] void refuse(const QString& message) { throw SDError(message); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Reads errno, so it must run straight after the failing call; callers keep the reason in a
// variable before building the message.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The entry itself, never what a link leads to; nothing when there is none.
std::optional<struct stat> entryStatus(const QString& path)
{
    // lstat looks at a link itself. A missing entry gives nothing, and any other failure is
    // refused.
    struct stat status {};
    if (::lstat(encoded(path).constData(), &status) == 0)
        return status;
    if (errno == ENOENT)
        return std::nullopt;
    const QString reason = systemReason();
    refuse(QStringLiteral("cannot look at \"%1\": %2").arg(shown(path), reason));
}

QString parentOf(const QString& path) { return QFileInfo(path).path(); }

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The absolute path with every link followed as far as it exists.
QString resolved(const QString& absolute)
{
    // Climbs to the nearest existing ancestor, takes its canonical path and puts the missing names
    // back: for /a/link/new/x where only /a/link exists, the result is the link's real target plus
    // /new/x.
    QString existing = QDir::cleanPath(absolute);
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != u"/") {
        rest.prepend(QFileInfo(existing).fileName());
        existing = parentOf(existing);
    }
    QString path = QFileInfo(existing).canonicalFilePath();
    for (const QString& name : rest)
        path = joined(path, name);
    return path;
}

bool isWithin(const QString& path, const QString& folder)
{
    // Compares whole names, because the test adds a slash: /srv/app2 is not within /srv/app. Every
    // path is within the root folder.
    return path == folder || folder == u"/" || path.startsWith(folder + u'/');
}

void refuseProgramFolders(const QString& path)
{
    // Without an application object the program's folder is unknown, so nothing is checked.
    if (!QCoreApplication::instance())
        return;
    const QString program = resolved(QCoreApplication::applicationDirPath());
    // Both the program's folder and the Models folder beside it are refused in either direction: a
    // bundle folder inside one, or a bundle folder that holds one.
    for (const QString& own : {program, resolved(joined(parentOf(program), u"Models"_qs))}) {
        if (isWithin(path, own))
            refuse(QStringLiteral("\"%1\" is in the program's own folder \"%2\"; choose a folder of your own")
                       .arg(shown(path), shown(own)));
        if (isWithin(own, path))
            refuse(QStringLiteral("\"%1\" holds the program's own folder \"%2\"; choose a folder of your own")
                       .arg(shown(path), shown(own)));
    }
}

void requireWritableFolder(const QString& folder, const QString& why)
{
    // Both write and search permission are needed to make entries in the folder.
    if (::access(encoded(folder).constData(), W_OK | X_OK) == 0)
        return;
    const QString reason = systemReason();
    refuse(QStringLiteral("cannot write into the folder \"%1\"%2: %3").arg(shown(folder), why, reason));
}

// Read-only here means no write bit at all, for owner, group or others.
bool isReadOnly(const struct stat& status) { return (status.st_mode & 0222) == 0; }

QStringList namesIn(const QString& folder)
{
    const auto cannotRead = [&folder] {
        const QString reason = systemReason();
        refuse(QStringLiteral("cannot read the folder \"%1\": %2").arg(shown(folder), reason));
    };
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(encoded(folder).constData()), ::closedir);
    if (!listing)
        cannotRead();
    QStringList names;
    for (;;) {
        // errno is cleared before each readdir because a null result means either the end of the
        // listing or an error, and only errno tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        // A name that does not survive decoding and encoding again could not be reopened by its
        // decoded path, so the scan refuses it rather than miss it.
        if (QFile::encodeName(name) != entry->d_name)
            refuse(QStringLiteral("the folder \"%1\" holds a name that is not in the system's encoding (\"%2\")")
                       .arg(shown(folder), name));
        if (name != u"." && name != u"..")
            names.append(name);
    }
    if (errno != 0)
        cannotRead();
    // Sorted so that the foreign entries come out in a stable order.
    names.sort();
    return names;
}

QSet<QString> foldersOf(const QStringList& paths)
{
    QSet<QString> folders;
    for (const QString& path : paths)
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            folders.insert(path.left(slash));
    return folders;
}

// Walks a folder that exists, sorting what is in it into the bundle's own and foreign.
class Scan {
public:
    // All the work happens in the constructor; the scan appends its findings to folder.foreign.
    Scan(TBundleFolder& folder, const QStringList& files, const QString& recordName, dev_t device)
        : FFolder(folder)
        , FFiles(files.cbegin(), files.cend())
        , FRecordName(recordName)
        , FDevice(device)
    {
        // The record is read only when it is a regular file, not a link, of at most LargestRecord
        // bytes. A record that cannot be opened or parsed leaves FRecord empty.
        if (const std::optional<struct stat> status = entryStatus(At(recordName));
            status && S_ISREG(status->st_mode) && status->st_size <= LargestRecord) {
            QFile record(At(recordName));
            if (record.open(QIODevice::ReadOnly))
                FRecord = ReadBundleRecord(record.readAll());
        }
        FFolders = foldersOf(files);
        // Folders named in the record are entered too, so files of an earlier bundle in folders
        // the new one no longer uses can still be found to be its own.
        if (FRecord)
            FFolders.unite(foldersOf(FRecord->keys()));
        Walk(QString());
    }

private:
    QString At(const QString& relative) const { return relative.isEmpty() ? FFolder.path : joined(FFolder.path, relative); }

    void Walk(const QString& relativeFolder)
    {
        for (const QString& name : namesIn(At(relativeFolder))) {
            const QString relative = relativeFolder.isEmpty() ? name : relativeFolder + u'/' + name;
            const std::optional<struct stat> status = entryStatus(At(relative));
            if (!status)
                continue;
            const bool isFolder = S_ISDIR(status->st_mode);
            // A folder on another device is a mount point inside the bundle; it is refused before
            // anything under it is looked at.
            if (isFolder && status->st_dev != FDevice)
                refuse(QStringLiteral("\"%1\" is the mount point of another file system").arg(shown(At(relative))));
            // A name the bundle writes: a folder there is refused, and a file that is not the
            // bundle's own is foreign and marked as replaced.
            if (FFiles.contains(relative)) {
                if (isFolder)
                    refuse(QStringLiteral("\"%1\" is a folder where the bundle writes a file; move it away first")
                               .arg(shown(At(relative))));
                if (!IsOwn(relative, *status))
                    AddForeign(relative, *status, true);
            } else if (FFolders.contains(relative)) {
                if (isFolder)
                    Walk(relative);
                else
                    AddForeign(relative, *status, true);
            } else if (!IsOwn(relative, *status)) {
                AddForeign(relative, *status, false);
            }
        }
    }

    bool IsOwn(const QString& relative, const struct stat& status) const
    {
        // Only regular files can be own, and only when a record was read; the record file itself
        // is own without a sum.
        if (!S_ISREG(status.st_mode) || !FRecord)
            return false;
        if (relative == FRecordName)
            return true;
        const auto sum = FRecord->constFind(relative);
        if (sum == FRecord->cend())
            return false;
        QFile file(At(relative));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The file's SHA-256 in lower-case hex must equal the recorded sum. A file that cannot be
        // opened or read is foreign.
        return file.open(QIODevice::ReadOnly) && hash.addData(&file) && hash.result().toHex() == *sum;
    }

    void AddForeign(const QString& relative, const struct stat& status, bool replaced)
    {
        // A read-only regular file that the bundle would overwrite is refused.
        if (replaced && S_ISREG(status.st_mode) && isReadOnly(status))
            refuse(QStringLiteral("\"%1\" is read-only, and the bundle writes a file of that name; the bundle "
                                  "never replaces it")
                       .arg(shown(At(relative))));
        TForeignEntry entry{relative, TForeignEntry::Kind::Other, replaced};
        if (S_ISREG(status.st_mode))
            entry.kind = TForeignEntry::Kind::File;
        else if (S_ISDIR(status.st_mode))
            entry.kind = TForeignEntry::Kind::Folder;
        else if (S_ISLNK(status.st_mode))
            entry.kind = TForeignEntry::Kind::Link;
        FFolder.foreign.append(entry);
    }

    // The result being filled; Walk and AddForeign append to its foreign list.
    TBundleFolder& FFolder;
    // The paths the bundle writes, relative to the folder.
    QSet<QString> FFiles;
    // The folders leading to those paths or to the record's paths, which Walk enters.
    QSet<QString> FFolders;
    QString FRecordName;
    dev_t FDevice;
    // Sums by path from the record file, or nothing when there is no whole record.
    std::optional<QHash<QString, QByteArray>> FRecord;
};

} // namespace

void RefuseReservedFolder(const QString& folder)
{
    if (folder.isEmpty())
        refuse(QStringLiteral("the bundle's folder has no name"));
    // Every link is followed before comparing, so a link to the program's folder is caught too.
    const QString path = resolved(QFileInfo(folder).absoluteFilePath());
    if (path == u"/")
        refuse(QStringLiteral("a bundle cannot be written into the root folder \"/\""));
    refuseProgramFolders(path);
}

TBundleFolder ScanBundleFolder(const QString& folder, const QStringList& files, const QString& recordName)
{
    RefuseReservedFolder(folder);
    TBundleFolder scanned;
    scanned.path = resolved(QFileInfo(folder).absoluteFilePath());

    const std::optional<struct stat> status = entryStatus(scanned.path);
    // The folder is missing, so the code climbs to the nearest entry that exists. That entry must
    // be a folder the user can write into, because the bundle's folder will be made under it.
    if (!status) {
        QString ancestor = parentOf(scanned.path);
        while (!entryStatus(ancestor))
            ancestor = parentOf(ancestor);
        if (!QFileInfo(ancestor).isDir())
            refuse(QStringLiteral("\"%1\" is not a folder").arg(shown(ancestor)));
        requireWritableFolder(ancestor, QString());
        return scanned;
    }
    // After resolved, a link can remain here only when what it leads to does not exist.
    if (S_ISLNK(status->st_mode))
        refuse(QStringLiteral("\"%1\" is a link that leads nowhere").arg(shown(scanned.path)));
    if (!S_ISDIR(status->st_mode))
        refuse(QStringLiteral("\"%1\" is not a folder").arg(shown(scanned.path)));
    const QString parent = parentOf(scanned.path);
    struct stat parentStatus {};
    // A parent on another device means the folder is itself a mount point. The new bundle is made
    // in the parent and renamed into place, which needs both on one file system.
    if (::stat(encoded(parent).constData(), &parentStatus) != 0 || parentStatus.st_dev != status->st_dev)
        refuse(QStringLiteral("\"%1\" is the mount point of a file system; name a folder in it").arg(shown(scanned.path)));
    if (isReadOnly(*status))
        refuse(QStringLiteral("the folder \"%1\" is read-only").arg(shown(scanned.path)));
    requireWritableFolder(parent, QStringLiteral(", where the new bundle is made before it takes the old one's place"));
    scanned.exists = true;
    // The temporary Scan does its work in its constructor and fills scanned.foreign.
    Scan(scanned, files, recordName, status->st_dev);
    return scanned;
}

QString ForeignEntriesText(const QList<TForeignEntry>& entries)
{
    QStringList shownEntries;
    // Only the first ShownEntries entries are named: with 10 entries, 8 are shown, followed by "
    // and 2 more".
    for (const TForeignEntry& entry : entries.first(std::min(entries.size(), ShownEntries))) {
        switch (entry.kind) {
        case TForeignEntry::Kind::File:
            shownEntries.append(shown(entry.path));
            break;
        case TForeignEntry::Kind::Folder:
            shownEntries.append(shown(entry.path) + QStringLiteral(" (a folder)"));
            break;
        case TForeignEntry::Kind::Link:
            shownEntries.append(shown(entry.path) + QStringLiteral(" (a link)"));
            break;
        case TForeignEntry::Kind::Other:
            shownEntries.append(shown(entry.path) + QStringLiteral(" (not a regular file)"));
            break;
        }
    }
    QString text = shownEntries.join(u", ");
    if (entries.size() > ShownEntries)
        text += QStringLiteral(" and %1 more").arg(entries.size() - ShownEntries);
    return text;
}
