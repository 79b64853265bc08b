#pragma once

// A nano upscaler file is a short text file:
//   line 1: "nano-upscaler 1" (format name and version)
//   line 2: "filter lanczos3", or "filter mitchell B C" with the two
//           Mitchell-Netravali parameters (for example 0.333333 0.333333)
// Blank lines and lines starting with '#' are ignored. A file larger than
// kLargestUpscalerFile bytes is refused without reading it further.

#include "draw/Resampler.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nano {

inline constexpr std::size_t kLargestUpscalerFile = 4096;

std::optional<ResampleFilter> readUpscalerModel(const std::string& path, std::string& error);

// The same checks over a file's text already in memory; name stands for the
// file in the error line.
std::optional<ResampleFilter> parseUpscalerModel(std::string_view text, const std::string& name,
                                                 std::string& error);

}  // namespace nano
