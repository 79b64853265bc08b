/*
 * Reads the glyph lists of two icon packages from their JSON metadata into GlyphFile records with
 * weighted phrases, removes brand glyphs and brand phrases, and renders the remaining SVGs into
 * alpha-mask SourceSymbols. Each lister skips brand entries and writes their names into the
 * caller's set; those names, as a BrandNames, drive dropBrandNames. drawGlyphs takes whatever list
 * it is given, so glyphs are only kept out of the output if they are dropped before it is called.
 * Rendering runs on several threads, but results come back in input order.
 */
#include "GlyphSource.h"

#include "Words.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>

#include <atomic>
#include <optional>
#include <thread>

namespace nano::builder {

namespace {

// The least value coverage() may give for a drawn glyph; drawGlyph discards anything sparser.
constexpr double kMinimumCoverage = 0.02;

// An unreadable or unparsable file gives a null document, whose object() and array() are empty, so
// a missing metadata file yields no glyphs rather than an error.
QJsonDocument readJson(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll());
}

// Turns a hyphenated icon name into the spaced phrase a prompt would use: "shopping-cart" becomes
// "shopping cart".
std::string spaced(std::string name) {
    std::replace(name.begin(), name.end(), '-', ' ');
    return name;
}

// Empty when the text has no words, so callers must handle an empty result.
std::string firstWord(const std::string& text) {
    const auto words = splitWords(text);
    return words.empty() ? std::string() : words.front();
}

// Stretches the SVG over the whole square without keeping its aspect ratio, on a transparent
// canvas. Returns nothing for an unreadable SVG or a picture below the coverage floor.
std::optional<QImage> drawGlyph(const GlyphFile& glyph, int side) {
    QSvgRenderer renderer(QString::fromStdString(glyph.path));
    if (!renderer.isValid()) return std::nullopt;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The painter lives in its own block so drawing is finished before the picture is measured
        // and returned.
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    if (coverage(picture) < kMinimumCoverage) return std::nullopt;
    return picture;
}

}  // namespace

// Each style the icon has becomes its own GlyphFile, with the same name and phrases. Only
// "outline" sets the outline flag, so an icon with both styles gives two entries. Brand entries
// are recorded and skipped before any phrases are built.
std::vector<GlyphFile> listTablerGlyphs(const std::string& packageRoot, std::set<std::string>& brandNames) {
    const QJsonObject icons = readJson(packageRoot + "/icons.json").object();
    std::vector<GlyphFile> glyphs;
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        const QJsonObject icon = it.value().toObject();
        const std::string name = it.key().toStdString();
        if (name.ends_with("-off")) continue;  // the thing crossed out
        if (icon.value("category").toString() == u"Brand" || name.starts_with("brand-")) {
            // substr(6) strips "brand-", so "brand-github" is recorded as "github".
            brandNames.insert(name.starts_with("brand-") ? name.substr(6) : name);
            continue;
        }
        // The name comes first at full strength; later code treats the front phrase as the
        // symbol's name.
        std::vector<NamedPhrase> phrases{{spaced(name), 1.0f}};
        for (const auto& tag : icon.value("tags").toArray())
            phrases.push_back({spaced(tag.toVariant().toString().toStdString()), 0.6f});
        const QJsonObject styles = icon.value("styles").toObject();
        for (const char* style : {"outline", "filled"}) {
            if (!styles.contains(style)) continue;
            glyphs.push_back({name, packageRoot + "/icons/" + style + "/" + name + ".svg",
                              std::string_view(style) == "outline", phrases});
        }
    }
    return glyphs;
}

// Brand tags are checked before deprecation, so a deprecated brand icon still adds its name to
// brandNames. Outline is taken from the "-outline" suffix, since this package has no style field.
std::vector<GlyphFile> listMaterialGlyphs(const std::string& packageRoot, std::set<std::string>& brandNames) {
    const QJsonArray icons = readJson(packageRoot + "/meta.json").array();
    std::vector<GlyphFile> glyphs;
    for (const auto& entry : icons) {
        const QJsonObject icon = entry.toObject();
        const std::string name = icon.value("name").toString().toStdString();
        bool brand = false;
        for (const auto& tag : icon.value("tags").toArray())
            brand |= tag.toString() == u"Brand / Logo" || tag.toString() == u"Social Media";
        if (brand) {
            brandNames.insert(name);
            continue;
        }
        if (icon.value("deprecated").toBool() || name.ends_with("-off") || name.ends_with("-off-outline")) continue;
        GlyphFile glyph{name, packageRoot + "/svg/" + name + ".svg", name.ends_with("-outline"), {}};
        glyph.phrases.push_back({spaced(name), 1.0f});
        // "cart-outline" and "pig-variant" are a cart and a pig too.
        for (std::string_view suffix : {"-outline", "-variant", "-variant-outline"})
            if (name.ends_with(suffix)) glyph.phrases.push_back({spaced(name.substr(0, name.size() - suffix.size())), 1.0f});
        for (const auto& alias : icon.value("aliases").toArray())
            glyph.phrases.push_back({spaced(alias.toString().toStdString()), 0.9f});
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

// Works in two passes: it removes whole glyphs judged to be brands, then removes brand-naming
// phrases from the glyphs that remain.
void dropBrandNames(std::vector<GlyphFile>& glyphs, const BrandNames& brands) {
    const auto everyday = [&](const std::string& word) { return brands.everyday.contains(foldWord(word)); };
    // Products the sets name outside their brands, wherever they stand in a name.
    const std::set<std::string> productWords = {"playstation", "xbox", "airpods", "airtag", "iphone", "ipad",
                                                "ipod", "macbook", "imac", "homepod", "nintendo", "wii", "kindle",
                                                "alexa", "chromecast", "pokeball", "pokemon", "pacman", "pac",
                                                "lego", "raspberry"};
    // First words of brand names that are no everyday words.
    std::set<std::string> brandWords = productWords;
    // A brand's first word counts as a brand word unless the everyday set holds its folded form,
    // so "apple" from an "apple-music" brand can be kept out as a word when it is everyday.
    for (const auto& name : brands.anySet)
        if (const std::string word = firstWord(name); !word.empty() && !everyday(word)) brandWords.insert(word);
    // A glyph is a brand if its name equals, or hyphen-prefixes, an own-set brand; if it is a
    // whole any-set name that is not everyday; if its first word is a brand word; or if any of its
    // words is a product word.
    const auto isBrand = [&](const GlyphFile& glyph) {
        for (const auto& brand : brands.ownSet)
            if (glyph.name == brand || glyph.name.starts_with(brand + "-")) return true;
        if (brands.anySet.contains(glyph.name) && !everyday(glyph.name)) return true;
        if (brandWords.contains(firstWord(glyph.name))) return true;
        for (const auto& word : splitWords(glyph.name))
            if (productWords.contains(word)) return true;
        return false;
    };
    // The glyph is removed with all its phrases, so no later phrase filtering applies to it.
    std::erase_if(glyphs, isBrand);
    for (auto& glyph : glyphs)
        std::erase_if(glyph.phrases, [&](const NamedPhrase& phrase) {
            for (const auto& word : splitWords(phrase.text))
                if (brandWords.contains(word)) return true;
            std::string name = phrase.text;
            std::replace(name.begin(), name.end(), ' ', '-');
            return brands.anySet.contains(name);  // a tag "apple" on a glyph means the brand
        });
}

// An atomic counter hands out indices, so each glyph is drawn exactly once by whichever thread
// takes it. The calling thread works too, so threads of 1 or less draws everything on the caller.
std::vector<SourceSymbol> drawGlyphs(const std::vector<GlyphFile>& glyphs, int side, int threads) {
    std::vector<std::optional<QImage>> pictures(glyphs.size());
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // next++ returns a fresh index to each caller; a thread stops at the first index past the
        // end.
        for (std::size_t i = next++; i < glyphs.size(); i = next++) pictures[i] = drawGlyph(glyphs[i], side);
    };
    {
        // Leaving this block joins every jthread, so all pictures are written before they are read
        // below.
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(worker);
        worker();
    }
    std::vector<SourceSymbol> symbols;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Glyphs that failed to draw or were too sparse leave empty slots, which are skipped here;
        // the output keeps input order.
        if (!pictures[i]) continue;
        symbols.push_back({glyphs[i].name, SymbolKind::Mask, glyphs[i].outline, glyphs[i].phrases,
                           std::move(*pictures[i])});
    }
    return symbols;
}

}  // namespace nano::builder
