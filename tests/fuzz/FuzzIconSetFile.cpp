// The set file reader on arbitrary file contents, for each kind of set: it
// reads entries that keep its promises, or fails naming the file (a JSON
// fault or an entry at fault), never anything else.
//
// Input: the set's extension (one byte), then the file's bytes.

#include "FuzzCheck.h"
#include "IconSetFile.h"
#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr const char* kExtensions[] = {"png", "ico", "jpg", "bmp", "tif", "gif"};

void checkEntries(const QList<TIconSetEntry>& entries, const QString& extension)
{
    fuzzCheck(!entries.isEmpty(), "an empty set accepted");
    QSet<QString> names;
    for (const TIconSetEntry& entry : entries) {
        const QString& name = entry.fileName;
        fuzzCheck(name.endsWith(u'.' + extension, Qt::CaseInsensitive), "a name without the set's extension");
        fuzzCheck(!name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\'),
                  "a name that leaves the folder or hides");
        for (const QChar c : name)
            fuzzCheck(c.unicode() >= 32 && c.category() != QChar::Other_Control, "a control character in a name");
        fuzzCheck(!names.contains(name.toCaseFolded()), "a name used twice");
        names.insert(name.toCaseFolded());
        fuzzCheck(!entry.prompt.isEmpty() && entry.prompt.front().unicode() > 32 && entry.prompt.back().unicode() > 32,
                  "an empty or untrimmed prompt");
        fuzzCheck(!entry.seed || *entry.seed >= 0, "a negative seed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    if (size == 0)
        return 0;
    const QString extension = QString::fromLatin1(kExtensions[data[0] % std::size(kExtensions)]);
    const QString path = folder.filePath(QStringLiteral("set.json"));
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) == qint64(size - 1),
              "cannot write the set file");
    file.close();

    try {
        checkEntries(ReadIconSetFile(path, extension), extension);
    } catch (const SDError& error) {
        const QString native = QDir::toNativeSeparators(path);
        fuzzCheck(error.message().startsWith(native + u',') || error.message().startsWith(native + u':') ||
                      error.message().startsWith(QStringLiteral("Invalid JSON in file \"%1\"").arg(native)),
                  error.what());
    }
    return 0;
}
