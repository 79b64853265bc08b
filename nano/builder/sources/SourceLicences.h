#pragma once

#include <string>
#include <string_view>

namespace nano::builder {

// Whether pictures under an SPDX licence may go into the default model: the
// licence must let anyone use the resulting icon in any program, closed or
// open, without share-alike or copyleft terms.
bool isShippableLicence(std::string_view spdx);

// Whether a typeface under an SPDX licence may go into the default model: a
// shippable licence that does not travel with the outlines taken out of the
// font (OFL-1.1 would make the model itself OFL software).
bool isShippableFaceLicence(std::string_view spdx);

// A source as the builder records it: its name and the licence its own
// metadata states, refused (with reason) when that licence is missing or
// not shippable.
struct LicensedSource {
    std::string name;
    std::string licence;
};
// With face, the source is a typeface (isShippableFaceLicence).
bool checkSourceLicence(const LicensedSource& source, std::string& reason, bool face = false);

// The licence an npm package states in its package.json ("license"); empty
// when the file or the field is missing.
std::string npmPackageLicence(const std::string& packageRoot);

}  // namespace nano::builder
