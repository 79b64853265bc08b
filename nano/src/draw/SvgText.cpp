/*
 * Formats numbers for SVG text without depending on the process locale. svgFormat fills the "{}"
 * slots of a pattern, each one with svgNumber's text for the next value.
 */
#include "draw/SvgText.h"

#include <charconv>
#include <cmath>

namespace nano {

std::string svgNumber(double value) {
    // A NaN or infinity is written as 0.
    if (!std::isfinite(value)) value = 0.0;
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
    std::string number(text, end);
    if (number.find('.') != std::string::npos) {
        // Trims the fixed four decimals. For example, -0.00001 becomes "-0.0000", then "-0." and
        // then "-0", which the check below turns into "0".
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') number.pop_back();
    }
    if (number == "-0") number = "0";
    return number;
}

std::string svgFormat(std::string_view pattern, std::initializer_list<double> values) {
    std::string text;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Once values run out, any further "{}" is copied unchanged. For example, ("M{} {} {}",
        // {1.5, 2}) gives "M1.5 2 {}".
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && value != values.end()) {
            text += svgNumber(*value++);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace nano
