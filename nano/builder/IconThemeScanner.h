#pragma once

#include <string>
#include <vector>

namespace nano::builder {

struct ThemeSpec {
    std::string directory;  // below the icons root
    std::string captionWord;
};

// One icon of one theme: the best file found for its name.
struct IconSource {
    std::string theme;    // the theme's caption word
    std::string context;  // caption word of its context ("device", "place", ...)
    std::string name;     // icon name without extension
    std::string file;     // canonical path: aliases of one picture share it
};

// Finds the full-colour icons of a freedesktop theme folder: application,
// category, device, place, file type and status icons, ignoring symbolic and
// double-density variants, pictures too small to scale up cleanly, and the
// colour variants of folder icons. For each name the largest picture wins,
// scalable ones first.
std::vector<IconSource> scanTheme(const std::string& iconsRoot, const ThemeSpec& theme);

}  // namespace nano::builder
