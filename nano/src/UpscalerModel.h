#pragma once

// A nano upscaler file is a short text file:
//   line 1: "nano-upscaler 1" (format name and version)
//   line 2: "filter lanczos3", or "filter mitchell B C" with the two
//           Mitchell-Netravali parameters (for example 0.333333 0.333333)
// Blank lines and lines starting with '#' are ignored.

#include "Resampler.h"

#include <optional>
#include <string>

namespace nano {

std::optional<ResampleFilter> readUpscalerModel(const std::string& path, std::string& error);

}  // namespace nano
