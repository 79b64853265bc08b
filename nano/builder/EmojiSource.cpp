/*
 * Draws each emoji sequence that has an English annotation from a colour font, fits it to the
 * requested side, and keeps it as a colour symbol. Its phrases are the annotation's name and
 * keywords. A font that cannot be added gives an empty list.
 */
#include "EmojiSource.h"

#include "CldrAnnotations.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <map>

namespace nano::builder {

namespace {

constexpr int kDrawingSize = 109;  // the font's bitmap strike
constexpr double kMinimumCoverage = 0.04;

bool hasSkinTone(const QString& sequence) {
    // Code points U+1F3FB to U+1F3FF are the skin-tone modifiers, and any sequence containing one
    // is skipped.
    for (const char32_t code : sequence.toUcs4())
        if (code >= 0x1F3FB && code <= 0x1F3FF) return true;
    return false;
}

}  // namespace

std::vector<SourceSymbol> readEmoji(const std::string& cldrRoot, const std::string& fontFile, int side) {
    const auto annotations = readCldrAnnotations(cldrRoot, "en");

    const int fontId = QFontDatabase::addApplicationFont(QString::fromStdString(fontFile));
    if (fontId < 0) return {};
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPixelSize(kDrawingSize);
    const QFontMetricsF metrics(font);
    // The advance of one grinning face serves as the width of a single picture. A sequence more
    // than 1.2 times as wide is skipped below.
    const double oneEmoji = metrics.horizontalAdvance(QString::fromUcs4(U"\U0001F600"));

    std::vector<SourceSymbol> symbols;
    for (const auto& [sequence, annotation] : annotations) {
        if (annotation.name.empty() || hasSkinTone(sequence)) continue;
        // A sequence the font has no picture for is drawn as several pictures side by side.
        if (metrics.horizontalAdvance(sequence) > oneEmoji * 1.2) continue;
        // The canvas is twice the drawing size, which leaves room around the glyph drawn at its
        // centre. The painter's scope ends before fitted reads the canvas.
        QImage canvas(kDrawingSize * 2, kDrawingSize * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setFont(font);
            painter.drawText(canvas.rect(), Qt::AlignCenter, sequence);
        }
        QImage picture = fitted(canvas, side, 0);
        if (coverage(picture) < kMinimumCoverage) continue;
        SourceSymbol symbol;
        symbol.name = annotation.name;
        symbol.kind = SymbolKind::Colour;
        symbol.picture = std::move(picture);
        symbol.phrases.push_back({annotation.name, 1.0f});
        for (const auto& keyword : annotation.keywords) symbol.phrases.push_back({keyword, 0.85f});
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

}  // namespace nano::builder
