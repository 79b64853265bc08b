#include "SourceLicences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace nano::builder {

bool isShippableLicence(std::string_view spdx) {
    static constexpr std::array<std::string_view, 8> permissive = {
        "CC0-1.0", "MIT", "ISC", "Apache-2.0", "OFL-1.1", "CC-BY-4.0", "Unicode-DFS-2016", "Unicode-3.0",
    };
    return std::find(permissive.begin(), permissive.end(), spdx) != permissive.end();
}

// On refusal, reason names the source and the cause; it is left untouched on success.
bool checkSourceLicence(const LicensedSource& source, std::string& reason) {
    if (source.licence.empty()) {
        reason = source.name + ": its metadata names no licence";
        return false;
    }
    if (!isShippableLicence(source.licence)) {
        reason = source.name + ": licence " + source.licence + " may not be shipped in the model";
        return false;
    }
    return true;
}

// The "license" field, trimmed; empty when the file is missing, unparsable or has no such string
// field.
std::string npmPackageLicence(const std::string& packageRoot) {
    QFile file(QString::fromStdString(packageRoot + "/package.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("license").toString().trimmed().toStdString();
}

// Reads blank-line-separated paragraphs and returns the License of the one whose Files is exactly
// "*". Only the field's first line is kept, and an empty result means no such paragraph.
std::string debianPackageLicence(const std::string& copyrightFile) {
    QFile file(QString::fromStdString(copyrightFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        QString files, licence;
        for (const QString& line : paragraph.split(u'\n')) {
            if (line.startsWith(u"Files:")) files = line.mid(6).trimmed();
            if (line.startsWith(u"License:")) licence = line.mid(8).trimmed();
        }
        if (files == u"*") return licence.toStdString();
    }
    return {};
}

}  // namespace nano::builder
