#include "PromptTemplates.h"

#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

namespace {

constexpr unsigned ParseFlags = rapidjson::kParseNumbersAsStringsFlag;

QByteArray readWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SDError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
                               file.errorString()));
    return file.readAll();
}

// Decoded in the locale's 8-bit encoding; a byte-order mark stays in the text.
QString decodeSystemText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::System, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QString MemberText(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        throw SDError(QStringLiteral("Value '%1' not found").arg(QString::fromUtf8(name)));
    const rapidjson::Value& value = member->value;
    // Numbers were parsed as strings, so they come back exactly as written.
    if (value.IsString())
        return QString::fromUtf8(value.GetString(), value.GetStringLength());
    if (value.IsBool())
        return value.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.IsNull())
        return QString();
    throw SDError(QStringLiteral("Conversion from %1 to %2 is not supported")
                      .arg(value.IsObject() ? QStringLiteral("object") : QStringLiteral("array"),
                           QStringLiteral("string")));
}

void TPromptTemplates::Load(const QString& fileName)
{
    const QByteArray utf8 = decodeSystemText(readWholeFile(fileName)).toUtf8();

    // A memory stream, unlike the length overload of Parse, does not skip a
    // byte-order mark. It reads a zero byte as the end, so check that the
    // whole text was consumed.
    rapidjson::Document document;
    rapidjson::MemoryStream stream(utf8.constData(), size_t(utf8.size()));
    document.ParseStream<ParseFlags, rapidjson::UTF8<>>(stream);
    rapidjson::ParseErrorCode error = document.GetParseError();
    size_t errorOffset = document.GetErrorOffset();
    if (error == rapidjson::kParseErrorNone && stream.Tell() != size_t(utf8.size())) {
        error = rapidjson::kParseErrorDocumentRootNotSingular;
        errorOffset = stream.Tell();
    }
    if (error != rapidjson::kParseErrorNone)
        throw SDError(QStringLiteral("Invalid JSON in file \"%1\": %2 (offset %3)")
                          .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
                               QString::fromUtf8(rapidjson::GetParseError_En(error)))
                          .arg(errorOffset));
    if (!document.IsArray())
        throw SDError(QStringLiteral("Invalid class typecast"));

    QStringList names;
    for (const rapidjson::Value& element : document.GetArray()) {
        if (!element.IsObject())
            throw SDError(QStringLiteral("Invalid class typecast"));
        names.append(MemberText(element, "template"));
    }
    FDocument.Swap(document);
    FNames = names;
}

const rapidjson::Value& TPromptTemplates::Element(int index) const
{
    return FDocument[rapidjson::SizeType(index)];
}

QString TPromptTemplates::Prompt(int index) const { return MemberText(Element(index), "prompt"); }

QString TPromptTemplates::Negative(int index) const { return MemberText(Element(index), "negative"); }
