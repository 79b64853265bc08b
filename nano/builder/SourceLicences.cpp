#include "SourceLicences.h"

#include <array>
#include <algorithm>

namespace nano::builder {

bool isShippableLicence(std::string_view spdx) {
    static constexpr std::array<std::string_view, 9> permissive = {
        "CC0-1.0", "MIT", "ISC", "Apache-2.0", "OFL-1.1", "CC-BY-4.0", "Unicode-DFS-2016", "Unicode-3.0",
        "WordNet3.0",  // as Debian's wordnet-base names it: use, copy, modify and distribute with its notice
    };
    return std::find(permissive.begin(), permissive.end(), spdx) != permissive.end();
}

}  // namespace nano::builder
