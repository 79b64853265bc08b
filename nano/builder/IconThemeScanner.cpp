/*
 * Walks a theme folder, keeps SVG and PNG files whose folder path names a known context and a
 * large enough size, and picks one file per icon name. Every path part below the root is read for
 * rejection markers, context and size. The largest size wins, with scalable beating any pixel
 * size, and the result is ordered by name.
 */
#include "IconThemeScanner.h"

#include <filesystem>
#include <map>
#include <regex>

namespace nano::builder {

namespace fs = std::filesystem;

namespace {

// Larger than any pixel size a folder name gives, so scalable pictures always win.
constexpr int kScalable = 100000;
constexpr int kMinimumVectorSize = 32;
constexpr int kMinimumRasterSize = 96;

// Maps context folder names to caption words. "apps" maps to an empty word, yet its icons are
// still kept, because the check below tests the folder name, not the word.
const std::map<std::string, std::string>& contextWords() {
    static const std::map<std::string, std::string> words = {
        {"apps", ""},          {"categories", "category"}, {"devices", "device"},
        {"places", "place"},   {"mimetypes", "file"},      {"mimes", "file"},
        {"status", "status"},
    };
    return words;
}

// Size of the folder a file lies in: "scalable", "64x64", "64"; 0 when unknown.
int folderSize(const std::string& part) {
    // "64x64" and "64" both give 64; a name like "64x64@2" matches neither form and gives 0.
    static const std::regex sized(R"((\d+)(x\d+)?)");
    std::smatch match;
    if (part == "scalable") return kScalable;
    if (std::regex_match(part, match, sized)) return std::stoi(match[1]);
    return 0;
}

bool isColourVariant(const std::string& name) {
    static const std::regex variant(
        R"((folder|user)-(yellow|yaru|white|violet|teal|red|pink|paleorange|palebrown|orange|nordic|magenta|indigo|grey|green|deeporange|darkcyan|cyan|custom|carmine|brown|breeze|bluegrey|blue|black|adwaita)(-.*)?)");
    return std::regex_match(name, variant);
}

struct Candidate {
    int size = 0;
    IconSource source;
};

}  // namespace

std::vector<IconSource> scanTheme(const std::string& iconsRoot, const ThemeSpec& theme) {
    const fs::path root = fs::path(iconsRoot) / theme.directory;
    std::map<std::string, Candidate> best;
    std::error_code error;
    if (!fs::is_directory(root, error)) return {};
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Any iteration error ends the scan; what was found so far is still returned.
        if (error) break;
        const fs::path& path = it->path();
        const std::string extension = path.extension().string();
        if (extension != ".svg" && extension != ".png") continue;
        const std::string name = path.stem().string();
        if (name.find("symbolic") != std::string::npos || isColourVariant(name)) continue;

        std::string context;
        int size = 0;
        bool rejected = false;
        // If several parts name a context, the deepest one wins; the size is the largest any part
        // gives.
        for (const auto& part : fs::relative(path.parent_path(), root)) {
            const std::string text = part.string();
            if (text.find('@') != std::string::npos || text.find("symbolic") != std::string::npos ||
                text.find("scalable-up-to") != std::string::npos)
                rejected = true;
            if (auto found = contextWords().find(text); found != contextWords().end())
                context = text;
            size = std::max(size, folderSize(text));
        }
        if (rejected || context.empty() || size == 0) continue;
        if (size < (extension == ".svg" ? kMinimumVectorSize : kMinimumRasterSize)) continue;
        // Resolving links makes aliases of one picture share a path; broken links fail here and
        // are skipped.
        const fs::path canonical = fs::canonical(path, error);
        if (error || !fs::is_regular_file(canonical)) continue;

        Candidate& slot = best[name];
        // Only a strictly larger size replaces a slot, so on a tie the first file the walk meets
        // stays.
        if (size > slot.size)
            slot = {size, {theme.captionWord, contextWords().at(context), name, canonical.string()}};
    }
    std::vector<IconSource> sources;
    sources.reserve(best.size());
    for (auto& [name, candidate] : best) sources.push_back(std::move(candidate.source));
    return sources;
}

}  // namespace nano::builder
