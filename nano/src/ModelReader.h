#pragma once

#include "IconModel.h"

#include <optional>
#include <string>

namespace nano {

// Reads and checks a model file (layout in ModelFormat.h). On failure returns
// nothing and sets error to one line that names the file and the reason.
std::optional<IconModel> readModel(const std::string& path, std::string& error);

}  // namespace nano
