#include "sources/SourceLicences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace nano::builder {

bool isShippableLicence(std::string_view spdx) {
    static constexpr std::array<std::string_view, 11> permissive = {
        "CC0-1.0", "MIT", "ISC", "Apache-2.0", "BSD-2-Clause", "BSD-3-Clause", "OFL-1.1", "CC-BY-4.0", "Unicode-DFS-2016", "Unicode-3.0",
        "WordNet3.0",  // as Debian's wordnet-base names it: use, copy, modify and distribute with its notice
    };
    // This is a whole-string, case-sensitive match, so an expression such as "MIT OR Apache-2.0"
    // is refused.
    return std::find(permissive.begin(), permissive.end(), spdx) != permissive.end();
}

bool isShippableFaceLicence(std::string_view spdx) { return isShippableLicence(spdx) && !spdx.starts_with("OFL"); }

bool checkSourceLicence(const LicensedSource& source, std::string& reason, bool face) {
    if (source.licence.empty()) {
        reason = source.name + ": its metadata names no licence";
        return false;
    }
    if (face ? !isShippableFaceLicence(source.licence) : !isShippableLicence(source.licence)) {
        reason = source.name + ": licence " + source.licence + " may not be shipped in the model";
        return false;
    }
    return true;
}

std::string npmPackageLicence(const std::string& packageRoot) {
    QFile file(QString::fromStdString(packageRoot + "/package.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Unparseable JSON or a license field that is not a string also gives an empty string.
    return QJsonDocument::fromJson(file.readAll()).object().value("license").toString().trimmed().toStdString();
}

}  // namespace nano::builder
