/*
 * Loads a JSON array of template objects. The file is decoded from the locale's 8-bit encoding,
 * re-encoded as UTF-8 and parsed. Each element must be an object whose "template" member gives its
 * display name. Only after every element passes is the document swapped in. Prompt and Negative
 * read their members from the kept document on each call through MemberText.
 */
#include "PromptTemplates.h"

#include "JsonFile.h"
#include "SDError.h"

#include <QStringDecoder>

namespace {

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
    // Only an object or an array can remain here, so the message names one of those two.
    throw SDError(QStringLiteral("Conversion from %1 to %2 is not supported")
                      .arg(value.IsObject() ? QStringLiteral("object") : QStringLiteral("array"),
                           QStringLiteral("string")));
}

void TPromptTemplates::Load(const QString& fileName)
{
    // Decoding and then re-encoding means the parser always receives UTF-8, whatever 8-bit
    // encoding the file used.
    const QByteArray utf8 = decodeSystemText(ReadWholeFile(fileName)).toUtf8();

    rapidjson::Document document;
    ParseJsonText(utf8, fileName, document);
    if (!document.IsArray())
        throw SDError(QStringLiteral("Invalid class typecast"));

    // Names are collected locally, so a failing element leaves the previously loaded document and
    // names untouched.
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
    // The index must lie within Names(), whose entries match the array's elements one to one.
    return FDocument[rapidjson::SizeType(index)];
}

QString TPromptTemplates::Prompt(int index) const { return MemberText(Element(index), "prompt"); }

QString TPromptTemplates::Negative(int index) const { return MemberText(Element(index), "negative"); }
