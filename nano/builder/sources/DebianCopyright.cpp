#include "sources/DebianCopyright.h"

#include <fstream>

namespace nano::builder {

std::string debianLicence(const std::string& copyrightFile) {
    std::ifstream file(copyrightFile);
    bool allFiles = false;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("Files:")) allFiles = line.find_first_not_of(' ', 6) != std::string::npos &&
                                                   line.substr(line.find_first_not_of(' ', 6)) == "*";
        if (allFiles && line.starts_with("License:")) {
            const auto start = line.find_first_not_of(' ', 8);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

}  // namespace nano::builder
