/*
 * Builds a complete new folder beside the target and swaps it into the target's place, so the
 * folder is either wholly old or wholly new. ReplaceFolder makes any missing parent folders and
 * creates a hidden sibling with mkdtemp. It carries over the kept entries (hard links where
 * possible, copies otherwise), writes the new files, gives the new folder the old one's mode and
 * owner and flushes everything. Then the two folders are exchanged and the old one is removed from
 * where the new one was. MadeFolders and NewFolder undo their work in their destructors unless
 * kept or repointed, so a failure or interrupt before the swap leaves the target as it was.
 */
#include "FolderReplacement.h"

#include "InterruptDeferral.h"
#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies read and write 64 KiB at a time.
constexpr size_t CopyBlock = size_t(1) << 16;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString shown(const QByteArray& path) { return shown(QFile::decodeName(path)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QByteArray joined(const QByteArray& folder, const QByteArray& name) { return folder + '/' + name; }

// Throws `format` with the path shown as %1 and the reason of the failed call as %2.
[[noreturn]] void fail(const QString& format, const QString& path)
{
    // errno is read first, before the path is encoded or the message is built.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw SDError(format.arg(shown(path), reason));
}

[[noreturn]] void failToWrite(const QString& finalPath) { fail(QStringLiteral("Cannot create file \"%1\". %2"), finalPath); }

// Whether every byte was written; errno tells why not.
bool writeAll(int descriptor, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

mode_t currentUmask()
{
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.constData()), ::closedir);
    // An unreadable folder yields no names here, and removeTree then reports the failure through
    // its rmdir.
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    return names;
}

// Removes the tree at `path` without following a link, opening up its folders
// first; whether nothing is left.
bool removeTree(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(path.constData()) == 0;
    ::chmod(path.constData(), (status.st_mode & 07777) | S_IRWXU);
    bool removed = true;
    for (const QByteArray& name : namesIn(path))
        removed = removeTree(joined(path, name)) && removed;
    return ::rmdir(path.constData()) == 0 && removed;
}

void flushFolder(const QByteArray& folder)
{
    // fsync on a folder makes the names in it durable. Failures here are ignored.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The folders above a folder that are missing, made now and removed again unless kept.
class MadeFolders {
public:
    explicit MadeFolders(const QString& folder)
    {
        QStringList missing;
        // Climbs from the target's parent until a path exists, collecting the missing ones
        // outermost first: for /a/b/c/target with only /a existing, /a/b and then /a/b/c are made.
        for (QString above = QFileInfo(folder).path(); !QFileInfo::exists(above); above = QFileInfo(above).path())
            missing.prepend(above);
        for (const QString& path : missing) {
            if (::mkdir(encoded(path).constData(), 0777) != 0) {
                // A failed mkdir removes what this constructor already made, because the
                // destructor does not run when a constructor throws.
                RemoveMade();
                fail(QStringLiteral("cannot make the folder \"%1\": %2"), path);
            }
            FMade.append(encoded(path));
        }
    }
    ~MadeFolders() { RemoveMade(); }
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;

    // After the swap the made folders hold the target and must stay.
    void Keep() { FMade.clear(); }

private:
    void RemoveMade()
    {
        // Folders are removed innermost first, so each rmdir meets an empty folder.
        while (!FMade.isEmpty())
            ::rmdir(FMade.takeLast().constData());
    }

    QList<QByteArray> FMade;
};

// A new hidden folder beside the target, removed with all it holds unless released.
class NewFolder {
public:
    explicit NewFolder(const QString& target)
    {
        const QFileInfo info(target);
        // The name is a dot, the target's name and six characters that mkdtemp replaces. It is
        // placed in the target's parent so that a rename can move it into place.
        QByteArray pattern = encoded(QDir(info.path()).filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
        if (!::mkdtemp(pattern.data()))
            fail(QStringLiteral("cannot make a new folder beside \"%1\": %2"), target);
        FPath = pattern;
    }
    ~NewFolder()
    {
        // Removes whatever FPath holds at that moment: the unfinished new folder or, after the
        // swap, the old one. An empty path means there is nothing to remove.
        if (!FPath.isEmpty())
            removeTree(FPath);
    }
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;

    const QByteArray& Path() const { return FPath; }
    // It holds something else now: the old folder after the exchange.
    void Repoint(const QByteArray& path) { FPath = path; }
    // Removes what it holds now; whether nothing is left.
    bool Remove()
    {
        const bool removed = removeTree(FPath);
        FPath.clear();
        return removed;
    }

private:
    QByteArray FPath;
};

class Writer {
public:
    Writer(const QString& target, const NewFolder& fresh, const TInterruptDeferral& deferral)
        : FTarget(target)
        , FFresh(fresh.Path())
        , FDeferral(deferral)
    {
        struct stat status {};
        // The existing target's device, mode and owner are taken for the new folder; a target that
        // does not exist yet gets 0777 less the umask.
        FTargetExists = ::lstat(encoded(target).constData(), &status) == 0;
        if (FTargetExists) {
            FDevice = status.st_dev;
            FMode = status.st_mode & 07777;
            FOwner = status.st_uid;
            FGroup = status.st_gid;
        } else {
            FMode = 0777 & ~currentUmask();
        }
    }

    bool TargetExists() const { return FTargetExists; }

    void CheckInterrupt() const
    {
        if (FDeferral.Interrupted())
            throw SDError(QStringLiteral("interrupted; \"%1\" is as it was").arg(shown(FTarget)));
    }

    void Carry(const QString& relative)
    {
        MakeFoldersFor(relative);
        // The kept entry is read from the old folder at the same relative path.
        CarryEntry(encoded(QDir(FTarget).filePath(relative)), joined(FFresh, encoded(relative)));
    }

    void Write(const TFolderFile& file)
    {
        MakeFoldersFor(file.path);
        const QString finalPath = QDir(FTarget).filePath(file.path);
        // O_EXCL and O_NOFOLLOW make the open fail when the name is already taken in the new
        // folder, a link included, instead of writing through it.
        const int descriptor = ::open(joined(FFresh, encoded(file.path)).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0)
            failToWrite(finalPath);
        const auto closed = [&] {
            // close may change errno, so the write's reason is kept across it.
            const int saved = errno;
            ::close(descriptor);
            errno = saved;
        };
        // The file is flushed before it is closed, so a lost write is reported here and not after
        // the swap.
        if (!writeAll(descriptor, file.bytes.constData(), size_t(file.bytes.size())) || ::fsync(descriptor) != 0) {
            closed();
            failToWrite(finalPath);
        }
        if (::close(descriptor) != 0)
            failToWrite(finalPath);
        CheckInterrupt();
    }

    // Gives the new folder the old one's permissions (and owner, when run as root) and flushes its folders.
    void Finish()
    {
        // Every folder made inside the new folder is flushed, so the names of its files are
        // durable before the swap.
        for (const QByteArray& folder : FFolders)
            flushFolder(folder);
        // The owner is copied only when running as root (effective uid 0), since only root can
        // give a folder another owner; the mode is always copied.
        if ((FTargetExists && ::geteuid() == 0 && ::lchown(FFresh.constData(), FOwner, FGroup) != 0) ||
            ::chmod(FFresh.constData(), FMode) != 0)
            fail(QStringLiteral("cannot give the new folder beside \"%1\" the old one's owner and permissions: %2"),
                 FTarget);
        flushFolder(FFresh);
    }

private:
    // Makes each folder on the way to the file inside the new folder: for a/b/c.png that is a,
    // then a/b. A folder that already exists is accepted, and each one made is remembered for
    // flushing.
    void MakeFoldersFor(const QString& relative)
    {
        const QStringList steps = relative.split(u'/');
        QByteArray folder = FFresh;
        for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
            folder = joined(folder, encoded(steps[i]));
            if (::mkdir(folder.constData(), 0777) == 0)
                FFolders.append(folder);
            else if (errno != EEXIST)
                fail(QStringLiteral("cannot make the folder \"%1\": %2"),
                     QDir(FTarget).filePath(steps.mid(0, i + 1).join(u'/')));
        }
    }

    void CarryEntry(const QByteArray& from, const QByteArray& to)
    {
        CheckInterrupt();
        struct stat status {};
        if (::lstat(from.constData(), &status) != 0)
            fail(QStringLiteral("cannot keep \"%1\": %2"), QFile::decodeName(from));
        if (S_ISDIR(status.st_mode)) {
            // A folder on another device than the target is a mount point and is refused.
            if (status.st_dev != FDevice)
                throw SDError(
                    QStringLiteral("\"%1\" is the mount point of another file system").arg(shown(from)));
            // A folder is made 0700 and gets its real mode and owner only after its contents are
            // carried, so a read-only folder can still be filled.
            if (::mkdir(to.constData(), 0700) != 0)
                fail(QStringLiteral("cannot keep \"%1\": %2"), QFile::decodeName(from));
            for (const QByteArray& name : namesIn(from))
                CarryEntry(joined(from, name), joined(to, name));
            if ((::geteuid() == 0 && ::lchown(to.constData(), status.st_uid, status.st_gid) != 0) ||
                ::chmod(to.constData(), status.st_mode & 07777) != 0)
                fail(QStringLiteral("cannot keep \"%1\": %2"), QFile::decodeName(from));
            return;
        }
        // A hard link keeps the entry without copying it. When linking fails, a regular file is
        // copied instead and anything else is refused.
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0)
            return;
        if (!S_ISREG(status.st_mode))
            fail(QStringLiteral("cannot keep \"%1\": %2"), QFile::decodeName(from));
        Copy(from, to, status.st_mode & 07777);
    }

    static void Copy(const QByteArray& from, const QByteArray& to, mode_t mode)
    {
        const auto cannotKeep = [&] { fail(QStringLiteral("cannot keep \"%1\": %2"), QFile::decodeName(from)); };
        const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (source < 0)
            cannotKeep();
        // The guard closes the source on every way out, throws included.
        const auto closeSource = qScopeGuard([source] { ::close(source); });
        const int copy = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (copy < 0)
            cannotKeep();
        bool copyOpen = true;
        // copyOpen is cleared before the explicit close, so the guard does not close the
        // descriptor a second time.
        const auto closeCopy = qScopeGuard([&] {
            if (copyOpen)
                ::close(copy);
        });
        std::vector<char> block(CopyBlock);
        for (;;) {
            const ssize_t read = ::read(source, block.data(), block.size());
            if (read == 0)
                break;
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 || !writeAll(copy, block.data(), size_t(read)))
                cannotKeep();
        }
        // The copy takes the source's permission bits and is flushed before it counts as kept.
        if (::fchmod(copy, mode) != 0 || ::fsync(copy) != 0)
            cannotKeep();
        copyOpen = false;
        if (::close(copy) != 0)
            cannotKeep();
    }

    QString FTarget;
    QByteArray FFresh;
    // Borrowed, so it must outlive the writer; ReplaceFolder declares it first.
    const TInterruptDeferral& FDeferral;
    bool FTargetExists = false;
    // The target's device, used to refuse mount points among the carried entries.
    dev_t FDevice = 0;
    mode_t FMode = 0;
    uid_t FOwner = 0;
    gid_t FGroup = 0;
    // The folders made inside the new folder, flushed by Finish.
    QList<QByteArray> FFolders;
};

// Puts the new folder in the target's place; the old folder, if any, is then where the new one was.
void swapIntoPlace(NewFolder& fresh, const QString& target, bool targetExists)
{
    const QByteArray to = encoded(target);
    const auto cannotPlace = [&] { fail(QStringLiteral("cannot put the new folder in the place of \"%1\": %2"), target); };
    if (!targetExists) {
        // With no target, RENAME_NOREPLACE makes the move fail if something has taken the name
        // meanwhile. Where the flag is not supported (EINVAL or ENOSYS) a plain rename is used.
        // Emptying fresh's path keeps its destructor off the folder now in place.
        if (::renameat2(AT_FDCWD, fresh.Path().constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            fresh.Repoint(QByteArray());
        else if ((errno == EINVAL || errno == ENOSYS) && ::rename(fresh.Path().constData(), to.constData()) == 0)
            fresh.Repoint(QByteArray());
        else
            cannotPlace();
        return;
    }
    // RENAME_EXCHANGE swaps the two folders in one step, after which fresh's path holds the old
    // folder, to be removed later.
    if (::renameat2(AT_FDCWD, fresh.Path().constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        cannotPlace();
    // A file system that cannot exchange: the old folder steps aside for a moment.
    NewFolder aside(target);
    // The old folder moves to a second hidden name and the new one into place. If that second
    // rename fails, the old one is moved back, and the first failure's errno is kept for the
    // message.
    if (::rename(to.constData(), aside.Path().constData()) != 0)
        cannotPlace();
    if (::rename(fresh.Path().constData(), to.constData()) != 0) {
        const int saved = errno;
        ::rename(aside.Path().constData(), to.constData());
        errno = saved;
        cannotPlace();
    }
    // fresh now owns the old folder's new name, so it is removed later; aside is emptied so that
    // its destructor leaves that folder alone.
    fresh.Repoint(aside.Path());
    aside.Repoint(QByteArray());
}

} // namespace

void ReplaceFolder(const QString& folder, const QList<TFolderFile>& files, const QStringList& kept)
{
    const TInterruptDeferral deferral;
    // Missing parents are made first, because the new folder is made beside the target.
    MadeFolders made(folder);
    NewFolder fresh(folder);
    Writer writer(folder, fresh, deferral);
    for (const QString& entry : kept)
        writer.Carry(entry);
    for (const TFolderFile& file : files)
        writer.Write(file);
    writer.Finish();
    // This is the last interrupt check; after it the new folder goes into place.
    writer.CheckInterrupt();
    swapIntoPlace(fresh, folder, writer.TargetExists());
    // The parent folders now hold the new folder, so they must not be removed.
    made.Keep();
    // The parent is flushed so that the rename itself is durable.
    flushFolder(encoded(QFileInfo(folder).path()));
    const QByteArray old = fresh.Path();
    // After the swap fresh holds the old folder, or an empty path when there was none. A failure
    // to remove it is reported even though the new folder is already in place.
    if (!old.isEmpty() && !fresh.Remove())
        throw SDError(QStringLiteral("the new \"%1\" is in place, but the old one's files could not all be removed "
                                     "from \"%2\"")
                          .arg(shown(folder), shown(old)));
}
