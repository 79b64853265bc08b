/*
 * Writes and reads the record file a bundle keeps, under a fixed heading line and in the two-space
 * layout that sha256sum -c accepts. ReadBundleRecord accepts only text that starts with that
 * heading and whose every line is a 64-digit lower-case sum, two spaces and a plain relative path
 * listed once. Any other text gives nothing.
 */
#include "BundleRecord.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

const QByteArray Heading = "# The files this app icon bundle wrote, with their SHA-256 sums: sha256sum -c checks them\n";

// A relative path without "." or ".." steps, as the bundle writes them.
bool isPlainRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    for (const QString& step : path.split(u'/'))
        if (step.isEmpty() || step == u"." || step == u"..")
            return false;
    return true;
}

} // namespace

QByteArray ContentSum(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray BundleRecordText(const QList<TFolderFile>& files)
{
    QByteArray text = Heading;
    for (const TFolderFile& file : files)
        text += ContentSum(file.bytes) + "  " + file.path.toUtf8() + '\n';
    return text;
}

std::optional<QHash<QString, QByteArray>> ReadBundleRecord(const QByteArray& text)
{
    if (!text.startsWith(Heading))
        return std::nullopt;
    // Sums must be lower-case only, as ContentSum writes them, and paths may not hold a newline or
    // a backslash.
    static const QRegularExpression line(u"^([0-9a-f]{64})  ([^\\n\\\\]+)$"_qs);
    QHash<QString, QByteArray> sums;
    const QByteArray lines = text.mid(Heading.size());
    // A heading with no lines after it is a whole record of no files.
    if (lines.isEmpty())
        return sums;
    // Every line, the last included, must end in a newline. Chopping that last newline before the
    // split keeps an empty final entry from appearing.
    if (!lines.endsWith('\n'))
        return std::nullopt;
    for (const QByteArray& entry : lines.chopped(1).split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(entry));
        if (!match.hasMatch() || !isPlainRelativePath(match.captured(2)) || sums.contains(match.captured(2)))
            return std::nullopt;
        sums.insert(match.captured(2), match.captured(1).toLatin1());
    }
    return sums;
}
