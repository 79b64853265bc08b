#ifndef VANTOREL_TEST_ICON_FILE_READER_H
#define VANTOREL_TEST_ICON_FILE_READER_H

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QtTest>

// What Pillow, a reader independent of the program, finds in icon files: one
// object per file with its "format" and its "frames" (size, pixels, scale,
// mode, minAlpha, centre); see describe_icon_files.py.
inline QJsonArray describeIconFiles(const QStringList& files)
{
    QProcess process;
    process.start(QStringLiteral(DESCRIBE_ICON_FILES), files);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

#endif
