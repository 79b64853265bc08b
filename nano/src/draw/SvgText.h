#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nano {

// A number as SVG writes it, whatever the process's locale: at most four
// decimals, no trailing zeros ("12.5", "-3", "0.0417").
std::string svgNumber(double value);

// pattern with each "{}" replaced by the next of values as svgNumber writes it.
std::string svgFormat(std::string_view pattern, std::initializer_list<double> values);

}  // namespace nano
