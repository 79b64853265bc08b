/*
 * Reads a JSON list of icon entries into TIconSetEntry values, one per entry and in order.
 * ReadIconSetFile strips a UTF-8 byte order mark, parses the text, and walks the list with one
 * EntryReader per element. The reader rejects non-objects and unknown members up front, and it
 * turns every later failure into an SDError prefixed with the file and the entry's number. Names
 * are checked, given the set's extension, and compared case-folded against all earlier names.
 * ParseSeed is exported too and takes the label to name in its error.
 */
#include "IconSetFile.h"

#include "BitmapWriter.h"
#include "JsonFile.h"
#include "SDError.h"
#include "TextTrim.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// The only members an entry may have. Any other member fails the entry, and this list is shown in
// the message.
const QStringList KnownMembers = {u"name"_qs, u"prompt"_qs, u"negative"_qs, u"seed"_qs};

// Reads the members of one entry; every failure names the file and the entry.
class EntryReader {
public:
    // The reader keeps a reference to the entry, so it must not outlive the parsed document. Every
    // member is checked against KnownMembers here, before any is read.
    EntryReader(const QString& fileName, const rapidjson::Value& entry, int number)
        : FWhere(QStringLiteral("%1, entry %2:").arg(QDir::toNativeSeparators(fileName), QString::number(number)))
        , FEntry(entry)
    {
        if (!entry.IsObject())
            Fail(QStringLiteral("not an object"));
        for (const auto& member : entry.GetObject()) {
            const QString key = QString::fromUtf8(member.name.GetString(), member.name.GetStringLength());
            if (!KnownMembers.contains(key))
                Fail(QStringLiteral("unknown member \"%1\" (known: %2)").arg(key, KnownMembers.join(u", ")));
        }
    }

    // Every message starts with the location, as in "icons.json, entry 3: not an object".
    [[noreturn]] void Fail(const QString& what) const { throw SDError(FWhere + u' ' + what); }

    // Text or number as written; nothing when absent or null.
    std::optional<QString> Member(const char* name) const
    {
        const auto member = FEntry.FindMember(name);
        if (member == FEntry.MemberEnd() || member->value.IsNull())
            return std::nullopt;
        // Numbers were parsed as strings, so they come back as written.
        if (!member->value.IsString())
            Fail(QStringLiteral("\"%1\" must be text").arg(QString::fromUtf8(name)));
        return QString::fromUtf8(member->value.GetString(), member->value.GetStringLength());
    }

    // Absent, null and text that trims to nothing all fail the same way; the trimmed text is
    // returned.
    QString RequiredTrimmed(const char* name) const
    {
        const QString text = TrimControl(Member(name).value_or(QString()));
        if (text.isEmpty())
            Fail(QStringLiteral("\"%1\" is missing or empty").arg(QString::fromUtf8(name)));
        return text;
    }

    const QString& Where() const { return FWhere; }

private:
    QString FWhere;
    const rapidjson::Value& FEntry;
};

// Control characters and the Unicode line and paragraph separators, none of which may appear in a
// name.
bool IsControlCharacter(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

// A leading dot would make a hidden file, or "." or "..". Either kind of slash would reach another
// folder.
bool IsUsableFileName(const QString& name)
{
    return !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
           std::none_of(name.begin(), name.end(), IsControlCharacter);
}

// The name with the extension; a name that already ends in it is kept.
QString WithExtension(const EntryReader& entry, const QString& name, const QString& extension)
{
    // The name's own extension is what follows its last dot. With "png", "cat.PNG" is kept as it
    // is and "cat.jpg" fails when jpg is another known bitmap extension. A name whose ending is no
    // known bitmap extension gets ".png" added.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString own = dot < 0 ? QString() : name.mid(dot + 1);
    if (own.compare(extension, Qt::CaseInsensitive) == 0)
        return name;
    if (IsBitmapExtension(own))
        entry.Fail(
            QStringLiteral("\"name\" \"%1\" ends in .%2, but the set's files are .%3").arg(name, own, extension));
    return name + u'.' + extension;
}

QByteArray WithoutByteOrderMark(QByteArray utf8)
{
    // A byte order mark is dropped before parsing, as EF BB BF is not JSON whitespace.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    return utf8;
}

} // namespace

QList<TIconSetEntry> ReadIconSetFile(const QString& fileName, const QString& extension)
{
    rapidjson::Document document;
    ParseJsonText(WithoutByteOrderMark(ReadWholeFile(fileName)), fileName, document);
    // A top-level object is refused, and so is an empty list.
    if (!document.IsArray() || document.Empty())
        throw SDError(QStringLiteral("%1: expected a list of icons, [{\"name\": ..., \"prompt\": ...}, ...]")
                          .arg(QDir::toNativeSeparators(fileName)));

    QList<TIconSetEntry> entries;
    QSet<QString> names;
    int number = 0;
    for (const rapidjson::Value& element : document.GetArray()) {
        // number counts from 1, so the first element is "entry 1" in messages.
        const EntryReader entry(fileName, element, ++number);
        TIconSetEntry read;
        const QString name = entry.RequiredTrimmed("name");
        if (!IsUsableFileName(name))
            entry.Fail(QStringLiteral("\"name\" must be a file name without folders or control characters, not "
                                      "starting with \".\""));
        read.fileName = WithExtension(entry, name, extension);
        // Compared after the extension is added and case folding is applied, so "Cat" and
        // "cat.png" collide.
        if (names.contains(read.fileName.toCaseFolded()))
            entry.Fail(QStringLiteral("the name \"%1\" is used twice").arg(name));
        names.insert(read.fileName.toCaseFolded());
        read.prompt = entry.RequiredTrimmed("prompt");
        if (const std::optional<QString> negative = entry.Member("negative"))
            read.negative = TrimControl(*negative);
        if (const std::optional<QString> seed = entry.Member("seed"))
            read.seed = ParseSeed(*seed, entry.Where() + QStringLiteral(" \"seed\""));
        entries.append(read);
    }
    return entries;
}

qint64 ParseSeed(const QString& text, const QString& what)
{
    bool ok = false;
    const qint64 seed = text.toLongLong(&ok);
    // toLongLong already fails above the largest qint64. The digit test also refuses a leading
    // sign or space, so "-0" and "+5" throw even though they parse. Empty text fails ok first, so
    // front() is never reached on it.
    if (!ok || seed < 0 || text.isEmpty() || !text.front().isDigit())
        throw SDError(QStringLiteral("%1 must be a whole number from 0 to %2, not \"%3\"")
                          .arg(what, QString::number(std::numeric_limits<qint64>::max()), text));
    return seed;
}
