#include "sources/DebianCopyright.h"

#include <fstream>
#include <string_view>
#include <utility>

namespace nano::builder {

namespace {

// Debian's short names where SPDX spells the licence otherwise.
std::string spdxOf(std::string name) {
    static constexpr std::pair<std::string_view, std::string_view> kSpdx[] = {
        {"BSD-2-clause", "BSD-2-Clause"}, {"BSD-3-clause", "BSD-3-Clause"}, {"Expat", "MIT"}};
    for (const auto& [debian, spdx] : kSpdx)
        if (name == debian) return std::string(spdx);
    return name;
}

}  // namespace

std::string debianLicence(const std::string& copyrightFile) {
    std::ifstream file(copyrightFile);
    bool allFiles = false;
    for (std::string line; std::getline(file, line);) {
        // Every Files: line resets the flag, so only License: lines between a "Files: *" line and
        // the next Files: line count, and the first of them wins.
        if (line.starts_with("Files:")) allFiles = line.find_first_not_of(' ', 6) != std::string::npos &&
                                                   line.substr(line.find_first_not_of(' ', 6)) == "*";
        if (allFiles && line.starts_with("License:")) {
            const auto start = line.find_first_not_of(' ', 8);
            // A License: line with nothing after the spaces returns an empty string instead of
            // searching further.
            return start == std::string::npos ? std::string() : spdxOf(line.substr(start));
        }
    }
    return {};
}

}  // namespace nano::builder
