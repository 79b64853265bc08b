#ifndef VANTOREL_TEST_WRITE_FILE_H
#define VANTOREL_TEST_WRITE_FILE_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// Writes the bytes as the whole file; fails the running test when it cannot.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

#endif
