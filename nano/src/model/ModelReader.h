#pragma once

#include "model/PartsModel.h"

#include <optional>
#include <string>

namespace nano {

// Opens a model file (layout in ModelFormat.h): checks its header, sections
// and page sums, and the rest as it is read (see PartsModel). On failure
// returns nothing and sets error to one line that names the file and the reason.
std::optional<PartsModel> openModel(const std::string& path, std::string& error);

// Opens a model file and checks the whole of it (PartsModel::checkWhole).
std::optional<PartsModel> readModel(const std::string& path, std::string& error);

}  // namespace nano
