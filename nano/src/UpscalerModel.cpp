/*
 * Parses a nano upscaler text file into a ResampleFilter. On any failure it returns nothing and
 * fills error with the path and the reason.
 */
#include "UpscalerModel.h"

#include <fstream>
#include <sstream>

namespace nano {

std::optional<ResampleFilter> readUpscalerModel(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "upscaler file " + path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<std::string> lines;
    // Lines that are empty, start with '#', or hold only spaces, tabs and carriage returns are
    // dropped before the count check.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line.front() != '#' && line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    // Exactly two lines must remain, and the first is tested as a prefix through rfind at position
    // 0.
    if (lines.size() != 2 || lines[0].rfind("nano-upscaler 1", 0) != 0) {
        error = "upscaler file " + path + ": not a nano upscaler of version 1";
        return std::nullopt;
    }
    std::istringstream filterLine(lines[1]);
    std::string keyword, name;
    filterLine >> keyword >> name;
    ResampleFilter filter;
    // Nothing after lanczos3 is read.
    if (keyword == "filter" && name == "lanczos3") {
        filter.kind = ResampleFilter::Kind::Lanczos3;
        return filter;
    }
    // Both numbers must parse and lie in 0..1, for example "filter mitchell 0.333333 0.333333"; a
    // missing or out-of-range value falls through to the error.
    if (keyword == "filter" && name == "mitchell" && (filterLine >> filter.b >> filter.c) &&
        filter.b >= 0.0 && filter.b <= 1.0 && filter.c >= 0.0 && filter.c <= 1.0) {
        filter.kind = ResampleFilter::Kind::Mitchell;
        return filter;
    }
    error = "upscaler file " + path + ": unknown filter line \"" + lines[1] + "\"";
    return std::nullopt;
}

}  // namespace nano
