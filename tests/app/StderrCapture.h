/*
 * Points file descriptor 2 at a QTemporaryFile from construction to destruction, so anything
 * written to standard error in the meantime lands in that file. Written flushes and rereads the
 * file by name, and the destructor flushes and puts the saved descriptor back.
 */
#ifndef VANTOREL_TEST_STDERR_CAPTURE_H
#define VANTOREL_TEST_STDERR_CAPTURE_H

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends standard error to a temporary file while it lives.
class TStderrCapture {
public:
    TStderrCapture()
    {
        FFile.open();
        // Flushes first, so text buffered before the capture still goes to the old destination.
        std::fflush(stderr);
        // This duplicate of the original descriptor is what the destructor restores.
        FSaved = dup(STDERR_FILENO);
        dup2(FFile.handle(), STDERR_FILENO);
    }
    ~TStderrCapture()
    {
        std::fflush(stderr);
        dup2(FSaved, STDERR_FILENO);
        close(FSaved);
    }
    TStderrCapture(const TStderrCapture&) = delete;
    TStderrCapture& operator=(const TStderrCapture&) = delete;

    QByteArray Written()
    {
        // Flushes before reading, so stdio output still held in the buffer is in the file.
        std::fflush(stderr);
        QFile reader(FFile.fileName());
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    }

private:
    QTemporaryFile FFile;
    int FSaved = -1;
};

#endif
