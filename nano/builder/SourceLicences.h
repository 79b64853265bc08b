#pragma once

#include <string_view>

namespace nano::builder {

// Whether pictures under an SPDX licence may go into the default model: the
// licence must let anyone use the resulting icon in any program, closed or
// open, without share-alike or copyleft terms.
bool isShippableLicence(std::string_view spdx);

}  // namespace nano::builder
