/*
 * Lists the glyph files of two icon packages from their metadata, leaves out brand and product
 * glyphs, and reads each remaining SVG into a group the model can paint. Listing comes first and
 * fills brand-name sets owned by the caller. dropBrandNames then reads those sets through
 * BrandNames. readGlyphs finally turns the remaining files into drawings.
 */
#include "sources/GlyphSource.h"

#include "prompt/Words.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <optional>

namespace nano::builder {

namespace {

// A missing or unparsable file gives a null document, whose object() or array() is empty, so the
// listing comes back empty.
QJsonDocument readJson(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll());
}

std::string spaced(std::string name) {
    // Icon names are hyphenated, so "arrow-left" becomes the phrase "arrow left".
    std::replace(name.begin(), name.end(), '-', ' ');
    return name;
}

std::string firstWord(const std::string& text) {
    const auto words = splitWords(text);
    return words.empty() ? std::string() : words.front();
}

// The root's attributes that paint the content, and the content itself.
std::optional<std::string> glyphDrawing(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Offsets of the reader count characters, so the content is cut from the decoded text.
    const QString text = QString::fromUtf8(file.readAll());
    QXmlStreamReader xml(text);
    // Skips everything up to the first start element, which must be the root svg with a 24-unit
    // view box.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml.name() != u"svg" || xml.attributes().value("viewBox") != u"0 0 24 24") return std::nullopt;
    // Once the start tag has been read, the offset sits just past it, so contentStart to
    // contentEnd spans everything between the root's tags. A file without "</svg>" gives -1 and is
    // rejected.
    const qint64 contentStart = xml.characterOffset();
    const qint64 contentEnd = text.lastIndexOf(u"</svg>");
    if (contentEnd < contentStart) return std::nullopt;
    std::string group = "<g";
    bool filled = false;
    for (const auto& attribute : xml.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        // Only fill and stroke attributes, such as fill-rule or stroke-width, are carried over,
        // escaped for use as attribute values.
        if (!name.startsWith(u"fill") && !name.startsWith(u"stroke")) continue;
        // Only a plain fill attribute counts, so a root that has only fill-rule still gets fill
        // set to currentColor.
        filled |= name == u"fill";
        group += " " + name.toStdString() + "=\"" + attribute.value().toString().toHtmlEscaped().toStdString() + "\"";
    }
    if (!filled) group += " fill=\"currentColor\"";
    return group + ">" + text.mid(contentStart, contentEnd - contentStart).trimmed().toStdString() + "</g>";
}

}  // namespace

std::vector<GlyphFile> listTablerGlyphs(const std::string& packageRoot, std::set<std::string>& brandNames) {
    const QJsonObject icons = readJson(packageRoot + "/icons.json").object();
    std::vector<GlyphFile> glyphs;
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        const QJsonObject icon = it.value().toObject();
        const std::string name = it.key().toStdString();
        if (name.ends_with("-off")) continue;  // the thing crossed out
        if (icon.value("category").toString() == u"Brand" || name.starts_with("brand-")) {
            // "brand-foo" is recorded as "foo"; a name in the Brand category without that prefix
            // is recorded as it stands.
            brandNames.insert(name.starts_with("brand-") ? name.substr(6) : name);
            continue;
        }
        std::vector<NamedPhrase> phrases{{spaced(name), 1.0f}};
        for (const auto& tag : icon.value("tags").toArray())
            phrases.push_back({spaced(tag.toVariant().toString().toStdString()), 0.6f});
        const QJsonObject styles = icon.value("styles").toObject();
        for (const char* style : {"outline", "filled"}) {
            if (!styles.contains(style)) continue;
            // A glyph that has both styles gives two entries with the same name and phrases, one
            // outline and one filled.
            glyphs.push_back({name, packageRoot + "/icons/" + style + "/" + name + ".svg",
                              std::string_view(style) == "outline", phrases});
        }
    }
    return glyphs;
}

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

void dropBrandNames(std::vector<GlyphFile>& glyphs, const BrandNames& brands) {
    const auto everyday = [&](const std::string& word) { return brands.everyday.contains(foldWord(word)); };
    // Products the sets name outside their brands, wherever they stand in a name.
    const std::set<std::string> productWords = {"playstation", "xbox", "airpods", "airtag", "iphone", "ipad",
                                                "ipod", "macbook", "imac", "homepod", "nintendo", "wii", "kindle",
                                                "alexa", "chromecast", "pokeball", "pokemon", "pacman", "pac",
                                                "lego", "raspberry"};
    // First words of brand names that are no everyday words.
    std::set<std::string> brandWords = productWords;
    // The first word of each brand name in any set becomes a brand word unless it is an everyday
    // word.
    for (const auto& name : brands.anySet)
        if (const std::string word = firstWord(name); !word.empty() && !everyday(word)) brandWords.insert(word);
    // The checks run in order and the first hit decides. A name that is, or starts with, a brand
    // of the glyph's own set is dropped even when it is an everyday word. Another set's brand name
    // is dropped only when it is not an everyday word.
    const auto isBrand = [&](const GlyphFile& glyph) {
        for (const auto& brand : brands.ownSet)
            if (glyph.name == brand || glyph.name.starts_with(brand + "-")) return true;
        if (brands.anySet.contains(glyph.name) && !everyday(glyph.name)) return true;
        if (brandWords.contains(firstWord(glyph.name))) return true;
        for (const auto& word : splitWords(glyph.name))
            if (productWords.contains(word)) return true;
        return false;
    };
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

std::vector<SourceSymbol> readGlyphs(const std::vector<GlyphFile>& glyphs, const std::string& idPrefix) {
    std::vector<SourceSymbol> symbols;
    for (const auto& glyph : glyphs) {
        const auto drawing = glyphDrawing(glyph.path);
        if (!drawing) continue;
        // The number appended to idPrefix counts the symbols read so far, not positions in glyphs,
        // so unreadable files leave no gap. Each symbol's box is the 24-unit square at the origin.
        SourceSymbol symbol{glyph.name, SymbolKind::Mask, glyph.outline, true, glyph.phrases,
                            prefixIds(*drawing, idPrefix + std::to_string(symbols.size())), {0.0f, 0.0f, 24.0f}};
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

}  // namespace nano::builder
