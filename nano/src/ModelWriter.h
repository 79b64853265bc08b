#pragma once

#include "IconModel.h"

#include <string>

namespace nano {

// Writes model (its pictures from storage at pixelOffset) in the layout of
// ModelFormat.h. Returns false if the file cannot be written completely.
bool writeModel(const IconModel& model, const std::string& path);

}  // namespace nano
