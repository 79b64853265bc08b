#include "JsonFile.h"

#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <vector>

namespace {

QString fullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the JSON number that starts at `start`, or 0 when none does:
// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
qsizetype NumberLength(const QByteArray& text, qsizetype start)
{
    const qsizetype size = text.size();
    qsizetype at = start;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype end = from;
        while (end < size && IsDigit(text[end]))
            ++end;
        return end;
    };
    if (at < size && text[at] == '-')
        ++at;
    if (at >= size || !IsDigit(text[at]))
        return 0;
    at = text[at] == '0' ? at + 1 : digitsFrom(at);
    if (at < size && text[at] == '.') {
        const qsizetype end = digitsFrom(at + 1);
        if (end == at + 1)
            return 0;
        at = end;
    }
    if (at < size && (text[at] == 'e' || text[at] == 'E')) {
        qsizetype exponent = at + 1;
        if (exponent < size && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const qsizetype end = digitsFrom(exponent);
        if (end == exponent)
            return 0;
        at = end;
    }
    return at - start;
}

struct NumberSpan {
    qsizetype start;
    qsizetype length;
};

// rapidjson refuses numbers beyond a double's range even when it keeps them as
// text. Every well-formed number outside strings is therefore replaced by a
// small one of the same length, so that offsets in error messages stay those
// of the file, and its own text is put back as the value (see NumberRestorer).
std::vector<NumberSpan> ReplaceNumbers(QByteArray& text)
{
    std::vector<NumberSpan> numbers;
    bool inString = false;
    for (qsizetype at = 0; at < text.size();) {
        const char c = text[at];
        if (inString) {
            inString = c != '"';
            at += c == '\\' ? 2 : 1;
        } else if (c == '"') {
            inString = true;
            ++at;
        } else if (const qsizetype length = NumberLength(text, at)) {
            numbers.push_back({at, length});
            // 0, 10, 0.0, 0.00, ...
            text[at] = length == 2 ? '1' : '0';
            for (qsizetype i = 1; i < length; ++i)
                text[at + i] = i == 1 && length > 2 ? '.' : '0';
            at += length;
        } else {
            ++at;
        }
    }
    return numbers;
}

// Builds the document, with each number's text taken from the file as written.
class NumberRestorer : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberRestorer> {
public:
    NumberRestorer(rapidjson::Document& document, const QByteArray& original, const std::vector<NumberSpan>& numbers)
        : FDocument(document), FOriginal(original), FNumbers(numbers)
    {
    }

    bool Null() { return FDocument.Null(); }
    bool Bool(bool value) { return FDocument.Bool(value); }
    bool RawNumber(const char*, rapidjson::SizeType, bool)
    {
        // The parser meets the numbers in the order of the text.
        const NumberSpan& number = FNumbers.at(FNext++);
        return FDocument.RawNumber(FOriginal.constData() + number.start, rapidjson::SizeType(number.length), true);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return FDocument.String(text, length, copy); }
    bool StartObject() { return FDocument.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return FDocument.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return FDocument.EndObject(members); }
    bool StartArray() { return FDocument.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return FDocument.EndArray(elements); }

private:
    rapidjson::Document& FDocument;
    const QByteArray& FOriginal;
    const std::vector<NumberSpan>& FNumbers;
    std::size_t FNext = 0;
};

} // namespace

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SDError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(fileName), file.errorString()));
    return file.readAll();
}

void ParseJsonText(const QByteArray& utf8, const QString& fileName, rapidjson::Document& document)
{
    QByteArray parsed = utf8;
    const std::vector<NumberSpan> numbers = ReplaceNumbers(parsed);
    // A memory stream, unlike the length overload of Parse, does not skip a
    // byte-order mark. It reads a zero byte as the end, so check that the
    // whole text was consumed.
    rapidjson::MemoryStream stream(parsed.constData(), size_t(parsed.size()));
    rapidjson::Reader reader;
    auto parse = [&](rapidjson::Document& target) {
        NumberRestorer restorer(target, utf8, numbers);
        // Iterative, so that the depth of nesting in the file cannot exhaust the stack.
        return bool(reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag>(stream,
                                                                                                         restorer));
    };
    document.Populate(parse);
    rapidjson::ParseErrorCode error = reader.GetParseErrorCode();
    size_t errorOffset = reader.GetErrorOffset();
    if (error == rapidjson::kParseErrorNone && stream.Tell() != size_t(utf8.size())) {
        error = rapidjson::kParseErrorDocumentRootNotSingular;
        errorOffset = stream.Tell();
    }
    if (error != rapidjson::kParseErrorNone)
        throw SDError(QStringLiteral("Invalid JSON in file \"%1\": %2 (offset %3)")
                          .arg(fullPath(fileName), QString::fromUtf8(rapidjson::GetParseError_En(error)),
                               QString::number(errorOffset)));
}
