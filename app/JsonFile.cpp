#include "JsonFile.h"

#include "SDError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

namespace {

QString fullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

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
    // A memory stream, unlike the length overload of Parse, does not skip a
    // byte-order mark. It reads a zero byte as the end, so check that the
    // whole text was consumed.
    rapidjson::MemoryStream stream(utf8.constData(), size_t(utf8.size()));
    // Iterative, so that the depth of nesting in the file cannot exhaust the stack.
    document.ParseStream<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag,
                         rapidjson::UTF8<>>(stream);
    rapidjson::ParseErrorCode error = document.GetParseError();
    size_t errorOffset = document.GetErrorOffset();
    if (error == rapidjson::kParseErrorNone && stream.Tell() != size_t(utf8.size())) {
        error = rapidjson::kParseErrorDocumentRootNotSingular;
        errorOffset = stream.Tell();
    }
    if (error != rapidjson::kParseErrorNone)
        throw SDError(QStringLiteral("Invalid JSON in file \"%1\": %2 (offset %3)")
                          .arg(fullPath(fileName), QString::fromUtf8(rapidjson::GetParseError_En(error)),
                               QString::number(errorOffset)));
}
