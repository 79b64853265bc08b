#ifndef VANTOREL_TEST_WRITE_FAULTS_H
#define VANTOREL_TEST_WRITE_FAULTS_H

// Real write failures for the code under test, each undone when it ends.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A small tmpfs mounted on `folder` (which must exist) and then filled, so that
// every further write ends in "No space left on device". Files written with
// Prepare before the filling stay readable. Mounting needs root (as the test
// suite has in CI); Mounted() tells whether it worked.
class TFullFileSystem {
public:
    explicit TFullFileSystem(const QString& folder)
        : FFolder(QFile::encodeName(folder))
    {
        FMounted = ::mount("vantorel-test", FFolder.constData(), "tmpfs", 0, "size=64k") == 0;
        if (!FMounted)
            FReason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TFullFileSystem()
    {
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
    }
    TFullFileSystem(const TFullFileSystem&) = delete;
    TFullFileSystem& operator=(const TFullFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    const QString& Reason() const { return FReason; }

    void Fill()
    {
        const int descriptor = ::open((FFolder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'f');
        while (descriptor >= 0 && ::write(descriptor, block.data(), block.size()) > 0) {
        }
        if (descriptor >= 0)
            ::close(descriptor);
    }

private:
    QByteArray FFolder;
    bool FMounted = false;
    QString FReason;
};

// A file size limit on the whole process: a write past it ends in "File too
// large" instead of the signal that would end the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
};

#endif
