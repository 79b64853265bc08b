/*
 * Turns the emoji named by CLDR's English annotations into colour symbols drawn from an
 * iconify-style icon package. For each annotated sequence that has a name and no skin tone, it
 * tries the sequence's spellings against chars.json to find an icon name. An alias that only
 * renames another icon is followed to its parent. The icon body is then flattened into a plain
 * drawing and centred in a square source box. The name becomes a phrase at strength 1, and each
 * keyword becomes a phrase at 0.85.
 */
#include "sources/EmojiSource.h"

#include "sources/CldrAnnotations.h"
#include "svg/PlainDrawing.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace nano::builder {

namespace {

// Clipped curves are flattened to within this share of the emoji's side (a
// fifth of a pixel at 1024 pixels), their points written to a quarter of that.
constexpr double kFlatteningShare = 1.0 / 5000;
constexpr double kStepShare = 1.0 / 20000;

// True when any code point is one of the skin tone modifiers U+1F3FB to U+1F3FF.
bool hasSkinTone(const QString& sequence) {
    for (const char32_t code : sequence.toUcs4())
        if (code >= 0x1F3FB && code <= 0x1F3FF) return true;
    return false;
}

// An unreadable file, or one whose top level is not an object, gives an empty object, so later
// lookups simply miss.
QJsonObject readJson(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The ways the package may spell a sequence: as is, without variation
// selectors, or with one after the first code point ("23-fe0f-20e3").
std::vector<QString> sequenceKeys(const QString& sequence) {
    QStringList all, plain;
    for (const char32_t code : sequence.toUcs4()) {
        const QString hex = QString::number(code, 16);
        all << hex;
        if (code != 0xFE0F) plain << hex;
    }
    QStringList selected = plain;
    // For U+0023 U+20E3 the keys are "23-20e3" twice and then "23-fe0f-20e3". A sequence of one
    // code point gets fe0f appended, because inserting at 1 in a one-item list appends.
    if (!selected.isEmpty()) selected.insert(1, QStringLiteral("fe0f"));
    return {all.join(u'-'), plain.join(u'-'), selected.join(u'-')};
}

}  // namespace

std::vector<SourceSymbol> readEmoji(const std::string& cldrRoot, const std::string& packageRoot) {
    const auto annotations = readCldrAnnotations(cldrRoot, "en");

    const QJsonObject iconSet = readJson(packageRoot + "/icons.json");
    const QJsonObject chars = readJson(packageRoot + "/chars.json");
    const QJsonObject icons = iconSet.value("icons").toObject();
    const QJsonObject aliases = iconSet.value("aliases").toObject();
    const double defaultSide = iconSet.value("width").toDouble(16);

    std::vector<SourceSymbol> symbols;
    for (const auto& [sequence, annotation] : annotations) {
        if (annotation.name.empty() || hasSkinTone(sequence)) continue;
        QString iconName;
        for (const QString& key : sequenceKeys(sequence))
            if (chars.contains(key)) {
                iconName = chars.value(key).toString();
                break;
            }
        // An alias that only renames its parent draws the parent.
        if (aliases.contains(iconName) && aliases.value(iconName).toObject().size() == 1)
            iconName = aliases.value(iconName).toObject().value("parent").toString();
        if (iconName.isEmpty() || !icons.contains(iconName)) continue;
        const QJsonObject icon = icons.value(iconName).toObject();
        // An icon without its own width or height falls back to the set's width or height, and
        // then to 16.
        const double width = icon.value("width").toDouble(defaultSide);
        const double height = icon.value("height").toDouble(iconSet.value("height").toDouble(defaultSide));
        const double side = std::max(width, height);
        const auto drawing =
            plainDrawing(icon.value("body").toString().toStdString(), side * kFlatteningShare, side * kStepShare);
        if (!drawing) continue;
        SourceSymbol symbol;
        symbol.name = annotation.name;
        symbol.kind = SymbolKind::Colour;
        // symbols.size() is the index this symbol will take, since skipped emoji are never pushed,
        // so the numbers run without gaps.
        symbol.drawing = prefixIds(*drawing, "e" + std::to_string(symbols.size()));
        // The box is a square of the larger side with the icon centred in it: an icon 20 wide and
        // 16 high at left 0, top 0 gets {0 - 0, 0 - 2, 20} = {0, -2, 20}.
        symbol.sourceBox = {static_cast<float>(icon.value("left").toDouble(0) - (side - width) / 2),
                            static_cast<float>(icon.value("top").toDouble(0) - (side - height) / 2),
                            static_cast<float>(side)};
        symbol.phrases.push_back({annotation.name, 1.0f});
        for (const auto& keyword : annotation.keywords) symbol.phrases.push_back({keyword, 0.85f});
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

}  // namespace nano::builder
