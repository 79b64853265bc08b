// nano_model_builder OUTPUT SOURCES_DIR [--cldr DIR] [--emoji-font FILE] [--letter-font FILE] [--wordnet DIR]
// Draws the parts of the nano model from sources that may be shipped: the colour
// emoji font with CLDR's English names, the glyph packages unpacked under
// SOURCES_DIR by scripts/fetch-icon-sources, and a font for monograms; links
// the words of WordNet and CLDR's other languages to them.

#include "DebianCopyright.h"
#include "DeniedMarks.h"
#include "EmojiSource.h"
#include "GlyphSource.h"
#include "LetterSource.h"
#include "ModelWriter.h"
#include "OtherLanguages.h"
#include "RelatedPhrases.h"
#include "SourceLicences.h"
#include "WordLinks.h"
#include "WordNet.h"
#include "Words.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace {

using nano::builder::SourceSymbol;

struct Options {
    std::string output;
    std::string sources;
    std::string cldr = "/usr/share/unicode/cldr";
    std::string emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    std::string letterFont = "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf";
    std::string wordNet = "/usr/share/wordnet";
    std::string wordNetCopyright = "/usr/share/doc/wordnet-base/copyright";
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string* target = argument == "--cldr"          ? &options.cldr
                              : argument == "--emoji-font"  ? &options.emojiFont
                              : argument == "--letter-font" ? &options.letterFont
                              : argument == "--wordnet"     ? &options.wordNet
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
    return options;
}

std::string packageVersion(const std::string& packageRoot) {
    QFile file(QString::fromStdString(packageRoot + "/package.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("version").toString().toStdString();
}

std::set<std::string> everydayWords(const std::vector<SourceSymbol>& emoji) {
    std::set<std::string> everyday;
    for (const auto& symbol : emoji)
        for (const auto& phrase : symbol.phrases)
            for (const auto& word : nano::splitWords(phrase.text)) everyday.insert(nano::foldWord(word));
    return everyday;
}

void addSymbols(nano::ModelContent& content, std::vector<SourceSymbol>&& symbols, std::uint16_t source) {
    for (auto& symbol : symbols) {
        const auto index = static_cast<std::uint32_t>(content.symbols.size());
        for (const auto& phrase : symbol.phrases) {
            const std::string key = nano::foldPhrase(phrase.text);
            if (key.empty()) continue;
            float& strength = content.terms[key][index];
            strength = std::max(strength, phrase.strength);
        }
        content.symbols.push_back({std::move(symbol.name), symbol.kind, symbol.outline, source,
                                   nano::builder::partBytes(symbol.picture, symbol.kind)});
    }
}

void addRelatedPhrases(nano::ModelContent& content) {
    std::map<std::string, std::map<std::uint32_t, float>> added;
    for (const auto& [phrase, related] : nano::builder::relatedPhrases()) {
        auto& postings = added[nano::foldPhrase(phrase)];
        for (const auto& other : related) {
            const auto found = content.terms.find(nano::foldPhrase(other));
            if (found == content.terms.end()) continue;
            for (const auto& [symbol, strength] : found->second) {
                float& kept = postings[symbol];
                kept = std::max(kept, strength * nano::builder::kRelatedStrength);
            }
        }
    }
    for (auto& [phrase, postings] : added)
        for (const auto& [symbol, strength] : postings) {
            float& kept = content.terms[phrase][symbol];
            kept = std::max(kept, strength);
        }
    std::erase_if(content.terms, [](const auto& term) { return term.second.empty(); });
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT SOURCES_DIR [--cldr DIR] [--emoji-font FILE] [--letter-font FILE] [--wordnet DIR]\n",
                     argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QLoggingCategory::setFilterRules("qt.svg=false\nqt.text.*=false\nqt.qpa.fonts=false");
    const auto start = std::chrono::steady_clock::now();
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    nano::ModelContent content;
    const int side = static_cast<int>(content.partSide);

    const std::string tablerRoot = options->sources + "/tabler-icons/package";
    const std::string materialRoot = options->sources + "/mdi-svg/package";
    content.sources = {
        {"Noto Color Emoji", "OFL-1.1"},
        {"Tabler Icons " + packageVersion(tablerRoot), "MIT"},
        {"Material Design Icons " + packageVersion(materialRoot), "Apache-2.0"},
        {"Open Sans Bold", "Apache-2.0"},
        {"Unicode CLDR emoji annotations (names and keywords only)", "Unicode-DFS-2016"},
        {"WordNet 3.0 (words and their links only)", nano::builder::debianLicence(options->wordNetCopyright)},
    };
    for (const auto& source : content.sources)
        if (!nano::builder::isShippableLicence(source.licence)) {
            std::fprintf(stderr, "%s: licence %s may not be shipped in the model\n", source.name.c_str(),
                         source.licence.c_str());
            return 1;
        }

    auto emoji = nano::builder::readEmoji(options->cldr, options->emojiFont, side);
    nano::builder::BrandNames tablerBrands, materialBrands;
    auto tablerFiles = nano::builder::listTablerGlyphs(tablerRoot, tablerBrands.ownSet);
    auto materialFiles = nano::builder::listMaterialGlyphs(materialRoot, materialBrands.ownSet);
    for (auto* brands : {&tablerBrands, &materialBrands}) {
        brands->anySet = tablerBrands.ownSet;
        brands->anySet.insert(materialBrands.ownSet.begin(), materialBrands.ownSet.end());
        brands->everyday = everydayWords(emoji);
    }
    nano::builder::dropBrandNames(tablerFiles, tablerBrands);
    nano::builder::dropBrandNames(materialFiles, materialBrands);
    auto tabler = nano::builder::drawGlyphs(tablerFiles, side, threads);
    auto material = nano::builder::drawGlyphs(materialFiles, side, threads);
    auto letters = nano::builder::drawLetters(options->letterFont, side);
    const std::size_t denied = nano::builder::dropDeniedMarks(emoji) + nano::builder::dropDeniedMarks(tabler) +
                               nano::builder::dropDeniedMarks(material);
    std::printf("%zu emoji, %zu tabler glyphs, %zu material glyphs, %zu monogram letters (%zu brands and %zu "
                "symbols naming a mark of others left out)\n",
                emoji.size(), tabler.size(), material.size(), letters.size(), tablerBrands.anySet.size(), denied);
    if (emoji.empty() || tabler.empty() || material.empty() || letters.empty()) {
        std::fprintf(stderr,
                     "a source is missing: install the packages (scripts/install-packages) and fetch the glyphs "
                     "(scripts/fetch-icon-sources %s)\n",
                     options->sources.c_str());
        return 1;
    }
    addSymbols(content, std::move(emoji), 0);
    addSymbols(content, std::move(tabler), 1);
    addSymbols(content, std::move(material), 2);
    addSymbols(content, std::move(letters), 3);
    addRelatedPhrases(content);
    const std::size_t foreignWords =
        nano::builder::addOtherLanguages(content, options->cldr, nano::builder::otherLanguages());
    const auto wordNet = nano::builder::WordNet::read(options->wordNet);
    if (!wordNet) {
        std::fprintf(stderr, "cannot read WordNet under %s: install wordnet-base\n", options->wordNet.c_str());
        return 1;
    }
    const std::size_t englishTerms = content.terms.size();
    nano::builder::addWordLinks(content, *wordNet);
    std::printf("%zu words of %zu other languages, %zu English words from WordNet\n", foreignWords,
                nano::builder::otherLanguages().size(), content.terms.size() - englishTerms);

    if (!nano::writeModel(content, options->output)) {
        std::fprintf(stderr, "cannot write %s\n", options->output.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu symbols, %zu index terms written to %s in %.1f s\n", content.symbols.size(),
                content.terms.size(), options->output.c_str(), seconds);
    return 0;
}
