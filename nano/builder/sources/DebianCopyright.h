#pragma once

#include <string>

namespace nano::builder {

// The licence that a Debian package's machine-readable copyright file gives
// for all its files (the "License:" of the "Files: *" paragraph); empty when
// the file cannot be read or has none. Debian's names that SPDX spells
// otherwise are given as SPDX has them ("BSD-3-clause" is "BSD-3-Clause").
std::string debianLicence(const std::string& copyrightFile);

}  // namespace nano::builder
