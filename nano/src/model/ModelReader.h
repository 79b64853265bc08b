#pragma once

#include "model/PartsModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nano {

// Maps a model file (layout in ModelFormat.h) and checks it. On failure
// returns nothing and sets error to one line that names the file and the reason.
std::optional<PartsModel> readModel(const std::string& path, std::string& error);

// Maps a model file and checks its header, sections and page sums as
// readModel does, and the rest as it is read (see PartsModel::open).
std::optional<PartsModel> openModel(const std::string& path, std::string& error);

// The same checks over the bytes of a model file already in memory; name stands
// for the file in the error line. The bytes must outlive the model. Every count
// is checked against the bytes that remain before anything is allocated for it.
std::optional<PartsModel> parseModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string& error);

}  // namespace nano
