// nano_model_builder OUTPUT SOURCES_DIR [--cldr DIR] [--wordnet DIR] [--threads N]
// Builds the nano model from sources that may be shipped, as vector drawings:
// the Noto emoji SVG package with CLDR's English names, the glyph and
// typeface packages unpacked under SOURCES_DIR by scripts/fetch-icon-sources,
// and the outlines of the typefaces of Debian's font packages for text; links the words of WordNet and CLDR's other
// languages to them. Each source's licence is read from its own metadata. The
// model depends only on these files: not on the machine's fonts, locale or
// thread count.

#include "sources/DebianCopyright.h"
#include "sources/DeniedMarks.h"
#include "sources/EmojiSource.h"
#include "sources/GlyphSource.h"
#include "sources/FaceSource.h"
#include "model/ModelReader.h"
#include "model/ModelWriter.h"
#include "sources/OtherLanguages.h"
#include "RelatedPhrases.h"
#include "SourceTerms.h"
#include "sources/SourceLicences.h"
#include "WordLinks.h"
#include "sources/WordNet.h"
#include "prompt/Words.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace {

using nano::builder::FittedSymbol;
using nano::builder::SourceSymbol;

struct Options {
    std::string output;
    std::string sources;
    std::string cldr = "/usr/share/unicode/cldr";
    std::string cldrCopyright = "/usr/share/doc/unicode-cldr-core/copyright";
    std::string wordNet = "/usr/share/wordnet";
    std::string wordNetCopyright = "/usr/share/doc/wordnet-base/copyright";
    int threads = 0;
};

// Each flag consumes the next argument. Every other argument, unknown flags included, is
// positional, and exactly two are needed. Example: out.model src --threads 8 gives output
// out.model, sources src and threads 8, while a trailing --threads with no value fails.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    std::string threads;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string* target = argument == "--cldr"      ? &options.cldr
                              : argument == "--wordnet" ? &options.wordNet
                              : argument == "--threads" ? &threads
                                                        : nullptr;
        if (target) {
            if (++i == argc) return std::nullopt;
            *target = argv[i];
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) return std::nullopt;
    options.output = positional[0];
    options.sources = positional[1];
    // atoi gives 0 for text that is no number, which falls back to the hardware count in main.
    if (!threads.empty()) options.threads = std::atoi(threads.c_str());
    return options;
}

// Returns the version field of the package's package.json, or an empty string when the file cannot
// be opened or has no such field; the result only goes into the source's name.
std::string packageVersion(const std::string& packageRoot) {
    QFile file(QString::fromStdString(packageRoot + "/package.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("version").toString().toStdString();
}

// A typeface for text: its font file and the metadata its licence is read
// from, a Debian package's copyright file or an npm package's folder (under
// SOURCES_DIR), and the traits style words choose it by.
struct FaceEntry {
    // An absolute path for a system package, or relative to SOURCES_DIR when npm is set; metadata
    // follows the same rule.
    const char* file;
    const char* metadata;
    bool npm;
    // A comma-separated trait list passed to readFace.
    const char* traits;
};

// Each entry becomes one model source in this order, after the five sources main lists first, so
// the first face gets source 5 and the last gets 19. A face that cannot be read or licensed stops
// the build.
constexpr FaceEntry kFaces[] = {
    {"/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf", "/usr/share/doc/fonts-open-sans/copyright", false,
     "sans, bold"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, bold"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, bold, heavy"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, thin"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, italic"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-BoldItalic.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, bold, italic"},
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
     "/usr/share/doc/fonts-roboto-unhinted/copyright", false, "sans, condensed, bold"},
    {"/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", "/usr/share/doc/fonts-roboto-slab/copyright",
     false, "serif"},
    {"/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf", "/usr/share/doc/fonts-roboto-slab/copyright",
     false, "serif, bold"},
    {"/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Thin.otf", "/usr/share/doc/fonts-roboto-slab/copyright",
     false, "serif, thin"},
    {"/usr/share/fonts/fonts-go/Go-Mono.ttf", "/usr/share/doc/fonts-go/copyright", false, "mono"},
    {"/usr/share/fonts/fonts-go/Go-Mono-Bold.ttf", "/usr/share/doc/fonts-go/copyright", false, "mono, bold"},
    {"chewy/package/files/chewy-latin-400-normal.woff2", "chewy/package", true, "rounded, display, bold"},
    {"luckiest-guy/package/files/luckiest-guy-latin-400-normal.woff2", "luckiest-guy/package", true,
     "display, bold, capitals"},
};

// Holds the folded words of every emoji phrase; both brand filters receive this same set as their
// everyday words.
std::set<std::string> everydayWords(const std::vector<SourceSymbol>& emoji) {
    std::set<std::string> everyday;
    for (const auto& symbol : emoji)
        for (const auto& phrase : symbol.phrases)
            for (const auto& word : nano::splitWords(phrase.text)) everyday.insert(nano::foldWord(word));
    return everyday;
}

// A related phrase never outranks a symbol a source names by name or alias,
// unless that symbol is an abstract mark (metaphorsFirst).
void addRelatedPhrases(nano::ModelContent& content, const nano::builder::SourceTerms& sourceTerms) {
    // Collected apart from content.terms, so every related phrase is read from the terms as they
    // were on entry and links never chain through one another.
    std::map<std::string, std::map<std::uint32_t, float>> added;
    for (const auto& [phrase, related] : nano::builder::relatedPhrases()) {
        // The entry is made even when no related phrase is a term; such empty postings add
        // nothing.
        auto& postings = added[nano::foldPhrase(phrase)];
        for (const auto& other : related) {
            const auto found = content.terms.find(nano::foldPhrase(other));
            if (found == content.terms.end()) continue;
            for (const auto& [symbol, strength] : found->second) {
                float& kept = postings[symbol];
                // A related posting is its source strength times kRelatedStrength, and the
                // strongest route per symbol wins.
                kept = std::max(kept, strength * nano::builder::kRelatedStrength);
            }
        }
    }
    for (auto& [phrase, postings] : added) {
        // For a metaphorsFirst phrase the order flips. Its own postings are scaled by
        // kRelatedStrength twice, and the related ones are restored to their source strength. So a
        // related symbol at s now outranks an own symbol at s, which drops to s ×
        // kRelatedStrength².
        if (nano::builder::metaphorsFirst().contains(phrase)) {
            auto& own = content.terms[phrase];
            for (auto& [symbol, strength] : own) strength *= nano::builder::kRelatedStrength * nano::builder::kRelatedStrength;
            for (auto& [symbol, strength] : postings) strength /= nano::builder::kRelatedStrength;
        }
        // Related postings are capped by the source terms' ceiling for the phrase, except for
        // metaphorsFirst phrases, which get no cap below 1.
        const float ceiling = nano::builder::metaphorsFirst().contains(phrase) ? 1.0f : sourceTerms.linkCeiling(phrase);
        for (const auto& [symbol, strength] : postings) {
            float& kept = content.terms[phrase][symbol];
            kept = std::max(kept, std::min(strength, ceiling));
        }
    }
    // Drops terms left without postings, such as those created by operator[] above.
    std::erase_if(content.terms, [](const auto& term) { return term.second.empty(); });
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    // Wrong usage exits with 2; every later failure exits with 1.
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT SOURCES_DIR [--cldr DIR] [--wordnet DIR] [--threads N]\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    // Numbers in the drawings are written the same in every locale.
    std::setlocale(LC_ALL, "C");
    const auto start = std::chrono::steady_clock::now();
    // Uses one thread per hardware thread by default, and at least one when the count is unknown
    // and reported as 0.
    const int threads =
        options->threads > 0 ? options->threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    nano::ModelContent content;

    const std::string emojiRoot = options->sources + "/noto-emoji/package";
    const std::string tablerRoot = options->sources + "/tabler-icons/package";
    const std::string materialRoot = options->sources + "/mdi-svg/package";
    // The order fixes the source indices: the emoji package is 0 and the two glyph packages are 1
    // and 2, matching the indices given to fittedSymbols below; CLDR is 3 and WordNet is 4.
    const std::vector<nano::builder::LicensedSource> sources = {
        {"Noto Emoji " + packageVersion(emojiRoot) + " (SVG)", nano::builder::npmPackageLicence(emojiRoot)},
        {"Tabler Icons " + packageVersion(tablerRoot), nano::builder::npmPackageLicence(tablerRoot)},
        {"Material Design Icons " + packageVersion(materialRoot), nano::builder::npmPackageLicence(materialRoot)},
        {"Unicode CLDR emoji annotations (names and keywords only)",
         nano::builder::debianLicence(options->cldrCopyright)},
        {"WordNet 3.0 (words and their links only)", nano::builder::debianLicence(options->wordNetCopyright)},
    };
    // Every licence in this list is checked before any symbol is read, and any failure stops the
    // build with the reason.
    for (const auto& source : sources) {
        std::string reason;
        if (!nano::builder::checkSourceLicence(source, reason)) {
            std::fprintf(stderr, "%s\n", reason.c_str());
            return 1;
        }
        content.sources.push_back({source.name, source.licence});
    }

    std::vector<nano::ModelSymbol> faceGlyphs;
    for (const FaceEntry& entry : kFaces) {
        const std::string file = entry.npm ? options->sources + "/" + entry.file : entry.file;
        // The face's index is the source count before its own entry is pushed at the end of this
        // iteration.
        const auto source = static_cast<std::uint16_t>(content.sources.size());
        auto face = nano::builder::readFace(file, entry.traits, source);
        if (!face) {
            std::fprintf(stderr, "cannot read the typeface %s: install the packages (scripts/install-packages) and "
                                 "fetch the typeface packages (scripts/fetch-icon-sources %s)\n",
                         file.c_str(), options->sources.c_str());
            return 1;
        }
        const std::string metadata = entry.npm ? options->sources + "/" + entry.metadata : entry.metadata;
        const nano::builder::LicensedSource licensed{
            face->name, entry.npm ? nano::builder::npmPackageLicence(metadata) : nano::builder::debianLicence(metadata)};
        if (std::string reason; !nano::builder::checkSourceLicence(licensed, reason, true)) {
            std::fprintf(stderr, "%s\n", reason.c_str());
            return 1;
        }
        content.sources.push_back({licensed.name, licensed.licence});
        // Face glyphs are held back and join content.symbols only after the fitted sources have
        // gone through sourceTerms.
        std::move(face->glyphs.begin(), face->glyphs.end(), std::back_inserter(faceGlyphs));
    }

    auto emoji = nano::builder::readEmoji(options->cldr, emojiRoot);
    nano::builder::BrandNames tablerBrands, materialBrands;
    auto tablerFiles = nano::builder::listTablerGlyphs(tablerRoot, tablerBrands.ownSet);
    auto materialFiles = nano::builder::listMaterialGlyphs(materialRoot, materialBrands.ownSet);
    // Each lister fills only its own ownSet; this loop gives both filters the union of the two
    // lists and the same everyday words.
    for (auto* brands : {&tablerBrands, &materialBrands}) {
        brands->anySet = tablerBrands.ownSet;
        brands->anySet.insert(materialBrands.ownSet.begin(), materialBrands.ownSet.end());
        brands->everyday = everydayWords(emoji);
    }
    nano::builder::dropBrandNames(tablerFiles, tablerBrands);
    nano::builder::dropBrandNames(materialFiles, materialBrands);
    auto tablerGlyphs = nano::builder::readGlyphs(tablerFiles, "t");
    auto materialGlyphs = nano::builder::readGlyphs(materialFiles, "m");
    // Holds the number of symbols dropped from all three lists, reported below.
    const std::size_t denied = nano::builder::dropDeniedMarks(emoji) + nano::builder::dropDeniedMarks(tablerGlyphs) +
                               nano::builder::dropDeniedMarks(materialGlyphs);

    // Sets the minimum share of the 128 × 128 measure covered by strong ink: at least 656 pixels
    // for emoji and 328 for glyphs; symbols below it are left out.
    constexpr double kEmojiCoverage = 0.04, kGlyphCoverage = 0.02;
    auto fittedEmoji = nano::builder::fittedSymbols(emoji, 0, kEmojiCoverage, threads);
    auto tabler = nano::builder::fittedSymbols(tablerGlyphs, 1, kGlyphCoverage, threads);
    auto material = nano::builder::fittedSymbols(materialGlyphs, 2, kGlyphCoverage, threads);
    // The brand count is the size of the combined list that both filters share.
    std::printf("%zu emoji, %zu tabler glyphs, %zu material glyphs, %zu glyphs of %zu typefaces (%zu brands and %zu "
                "symbols naming a mark of others left out)\n",
                fittedEmoji.size(), tabler.size(), material.size(), faceGlyphs.size(), std::size(kFaces),
                tablerBrands.anySet.size(), denied);
    // An empty source means its package is missing, so the build stops instead of writing a
    // partial model.
    if (fittedEmoji.empty() || tabler.empty() || material.empty()) {
        std::fprintf(stderr,
                     "a source is missing: install the packages (scripts/install-packages) and fetch the icon "
                     "packages (scripts/fetch-icon-sources %s)\n",
                     options->sources.c_str());
        return 1;
    }
    // sourceTerms keeps what each source names; addRelatedPhrases and addWordLinks take their
    // ceilings from it.
    nano::builder::SourceTerms sourceTerms;
    sourceTerms.add(content, std::move(fittedEmoji));
    sourceTerms.add(content, std::move(tabler));
    sourceTerms.add(content, std::move(material));
    std::move(faceGlyphs.begin(), faceGlyphs.end(), std::back_inserter(content.symbols));
    // Related phrases come after every source's terms so they can reach them; other languages and
    // WordNet follow.
    addRelatedPhrases(content, sourceTerms);
    const std::size_t foreignWords =
        nano::builder::addOtherLanguages(content, options->cldr, nano::builder::otherLanguages());
    const auto wordNet = nano::builder::WordNet::read(options->wordNet);
    if (!wordNet) {
        std::fprintf(stderr, "cannot read WordNet under %s: install wordnet-base\n", options->wordNet.c_str());
        return 1;
    }
    // Taken after other languages are added, so the printed WordNet count covers only the terms
    // addWordLinks creates.
    const std::size_t englishTerms = content.terms.size();
    nano::builder::addWordLinks(content, *wordNet, sourceTerms);
    std::printf("%zu words of %zu other languages, %zu English words from WordNet\n", foreignWords,
                nano::builder::otherLanguages().size(), content.terms.size() - englishTerms);

    if (!nano::writeModel(content, options->output)) {
        std::fprintf(stderr, "cannot write %s\n", options->output.c_str());
        return 1;
    }
    // The engine checks the pages of the index a job reads; the whole file, term order included, is checked here.
    if (std::string error; !nano::readModel(options->output, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The elapsed time runs from just after option parsing and includes the write and the check.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu symbols, %zu index terms written to %s in %.1f s\n", content.symbols.size(),
                content.terms.size(), options->output.c_str(), seconds);
    return 0;
}
