/*
 * Reads a small text file describing the resampling filter used for upscaling and parses it into a
 * ResampleFilter. Every failure leaves a one-line error that names the file.
 */
#include "model/UpscalerModel.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace nano {

std::optional<ResampleFilter> readUpscalerModel(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    // Reads at most one byte over the limit, so an oversized file is detected without reading all
    // of it.
    std::string text(kLargestUpscalerFile + 1, '\0');
    if (file) file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file sets both eof and fail, which is accepted. A stream that could not be opened
    // has fail without eof, so it is reported as unreadable.
    if (!file && !file.eof()) {
        error = "upscaler file " + path + ": cannot be read";
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLargestUpscalerFile) {
        error = "upscaler file " + path + ": larger than " + std::to_string(kLargestUpscalerFile) +
                " bytes, not a nano upscaler";
        return std::nullopt;
    }
    return parseUpscalerModel(text, path, error);
}

std::optional<ResampleFilter> parseUpscalerModel(std::string_view text, const std::string& name,
                                                 std::string& error) {
    std::vector<std::string> lines;
    std::istringstream stream{std::string(text)};
    // Blank lines, whitespace-only lines and lines starting with '#' are skipped. Exactly two
    // lines must remain: the version line, then one filter line.
    for (std::string line; std::getline(stream, line);)
        if (!line.empty() && line.front() != '#' && line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    if (lines.size() != 2 || lines[0].rfind("nano-upscaler 1", 0) != 0) {
        error = "upscaler file " + name + ": not a nano upscaler of version 1";
        return std::nullopt;
    }
    std::istringstream filterLine(lines[1]);
    std::string keyword, filterName;
    filterLine >> keyword >> filterName;
    ResampleFilter filter;
    if (keyword == "filter" && filterName == "lanczos3") {
        filter.kind = ResampleFilter::Kind::Lanczos3;
        return filter;
    }
    // mitchell needs two numbers, b then c, each within 0..1. Anything else falls through to the
    // unknown-filter error.
    if (keyword == "filter" && filterName == "mitchell" && (filterLine >> filter.b >> filter.c) &&
        filter.b >= 0.0 && filter.b <= 1.0 && filter.c >= 0.0 && filter.c <= 1.0) {
        filter.kind = ResampleFilter::Kind::Mitchell;
        return filter;
    }
    error = "upscaler file " + name + ": unknown filter line \"" + lines[1] + "\"";
    return std::nullopt;
}

}  // namespace nano
