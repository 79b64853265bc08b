/*
 * Parses glyph path data one command at a time: next reads a command letter, then reads as many
 * coordinate pairs as that command takes through number. An unknown letter or an unreadable number
 * sets failed_, and from then on every call returns nothing.
 */
#include "text/GlyphPathReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace nano {

bool GlyphPathReader::number(double& value) {
    while (at_ < data_.size() && (data_[at_] == ' ' || data_[at_] == ',')) ++at_;
    if (at_ >= data_.size()) return false;
    // Spaces and commas are skipped first. Then up to 32 characters are copied so that strtod gets
    // a terminated string, and at_ moves on by however many characters strtod used.
    const std::string text(data_.substr(at_, std::min<std::size_t>(32, data_.size() - at_)));
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    at_ += static_cast<std::size_t>(end - text.c_str());
    return true;
}

std::optional<GlyphCommand> GlyphPathReader::next() {
    if (failed_ || at_ >= data_.size()) return std::nullopt;
    GlyphCommand read{data_[at_++], 0, {}};
    if (read.command == 'Z') return read;
    read.points = read.command == 'M' || read.command == 'L' ? 1 : read.command == 'Q' ? 2 : read.command == 'C' ? 3 : 0;
    if (read.points == 0) {
        failed_ = true;
        return std::nullopt;
    }
    for (int k = 0; k < read.points; ++k)
        if (!number(read.to[k].x) || !number(read.to[k].y)) {
            failed_ = true;
            return std::nullopt;
        }
    return read;
}

}  // namespace nano
