/*
 * Replaces one file's content without ever leaving it half-written. The target is found first,
 * following a link to its regular file. The bytes then go to a hidden sibling with a random name,
 * which gets the old permissions and is flushed, closed and renamed over the target. SiblingFile
 * removes its file in its destructor unless the rename happened, so a thrown failure cleans up.
 * Failures inside this file are ReplacementFailed objects carrying the system's reason, and they
 * are turned into one SDError at the end.
 */
#include "FileReplacement.h"

#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Random names are tried up to 100 times while they collide with existing files.
constexpr int NameAttempts = 100;

class ReplacementFailed {
public:
    explicit ReplacementFailed(QString reason)
        : FReason(std::move(reason))
    {
    }
    const QString& Reason() const { return FReason; }

private:
    QString FReason;
};

[[noreturn]] void failWithErrno() { throw ReplacementFailed(QString::fromLocal8Bit(std::strerror(errno))); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Where the bytes finally go: the file itself or, for a symbolic link, the file
// it leads to, so the link stays. Empty `existing` when there is no file yet.
struct Target {
    QString path;
    std::optional<mode_t> existingMode;
};

Target targetOf(const QString& fileName)
{
    struct stat status {};
    // stat follows links, so a link is judged by what it leads to. canonicalFilePath then names
    // the real file, which is the one replaced, so the link itself stays.
    if (::stat(encoded(fileName).constData(), &status) != 0) {
        if (errno == ENOENT)
            return {fileName, std::nullopt};
        failWithErrno();
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        failWithErrno();
    }
    if (!S_ISREG(status.st_mode))
        throw ReplacementFailed(QStringLiteral("Not a regular file"));
    // Only the permission bits are kept, the set-id and sticky bits included.
    return {QFileInfo(fileName).canonicalFilePath(), status.st_mode & 07777};
}

// A new file beside the target, open for writing, removed again unless kept.
class SiblingFile {
public:
    explicit SiblingFile(const QString& target)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            // The name is a dot, the target's name, a dot and eight hex digits, for example
            // .icon.png.00a1b2c3.
            FPath = info.dir().filePath(QStringLiteral(".%1.%2").arg(
                info.fileName(), QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0')));
            // O_EXCL makes creation fail on an existing name instead of opening it, and only that
            // collision leads to another try.
            FDescriptor = ::open(encoded(FPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FDescriptor >= 0 || errno != EEXIST)
                break;
        }
        // After 100 collisions errno is still EEXIST, and that is the reason reported.
        if (FDescriptor < 0)
            failWithErrno();
    }
    ~SiblingFile()
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        // Unless MoveTo succeeded the new file is removed, so a failure leaves no file behind.
        if (!FKept)
            ::unlink(encoded(FPath).constData());
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    void Write(const QByteArray& bytes)
    {
        const char* next = bytes.constData();
        size_t left = size_t(bytes.size());
        while (left > 0) {
            const ssize_t written = ::write(FDescriptor, next, left);
            // A write may be partial or interrupted by a signal; the loop goes on until every byte
            // is written.
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                failWithErrno();
            next += written;
            left -= size_t(written);
        }
    }

    void SetMode(mode_t mode)
    {
        if (::fchmod(FDescriptor, mode) != 0)
            failWithErrno();
    }

    // Flushes and closes; a file system that reports a lost write only here is heard.
    void Close()
    {
        if (::fsync(FDescriptor) != 0)
            failWithErrno();
        const int descriptor = FDescriptor;
        FDescriptor = -1;
        if (::close(descriptor) != 0)
            failWithErrno();
    }

    void MoveTo(const QString& target)
    {
        if (::rename(encoded(FPath).constData(), encoded(target).constData()) != 0)
            failWithErrno();
        FKept = true;
    }

private:
    QString FPath;
    int FDescriptor = -1;
    bool FKept = false;
};

} // namespace

void ReplaceFileContents(const QString& fileName, const QByteArray& bytes)
{
    try {
        const Target target = targetOf(fileName);
        SiblingFile replacement(target.path);
        replacement.Write(bytes);
        // A new file keeps the mode that open gave it (0666 less the umask); an existing file's
        // permissions are copied.
        if (target.existingMode)
            replacement.SetMode(*target.existingMode);
        replacement.Close();
        // rename replaces the target in one step within the same folder, so readers see the old
        // content or the new, never a mix.
        replacement.MoveTo(target.path);
    } catch (const ReplacementFailed& failure) {
        throw SDError(QStringLiteral("Cannot create file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), failure.Reason()));
    }
}
