/*
 * Measures each source symbol by drawing its SVG into a small square raster, then fits a frame
 * that centres its ink on the shared keyline. It also records the ink's mean luminance, its
 * coverage and a dominant palette. fittedSymbols runs fitSymbol over a whole list on several
 * threads and keeps only the symbols that drew enough ink. It moves their names, drawings and
 * phrases into model symbols. prefixIds rewrites id attributes and id references in an SVG
 * fragment so that fragments of different symbols can share one document.
 */
#include "SymbolSet.h"

#include "compose/CompositionColours.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"
#include "compose/SymbolColours.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>

namespace nano::builder {

namespace {

// Side in pixels of the measuring raster, so one pixel is the source box side divided by this.
constexpr int kMeasureSide = 128;
constexpr float kInkAlpha = 0.03f;

}  // namespace

std::optional<SymbolFit> fitSymbol(const SourceSymbol& symbol, double leastCoverage) {
    const SymbolFrame box = symbol.sourceBox;
    const std::string document =
        svgFormat("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                  "width=\"{}\" height=\"{}\" viewBox=\"{} {} {} {}\"><g color=\"#000000\">",
                  {double(kMeasureSide), double(kMeasureSide), box.left, box.top, box.side, box.side}) +
        symbol.drawing + "</g></svg>";
    const auto picture = renderSvg(document, kMeasureSide, kMeasureSide);
    if (!picture) return std::nullopt;
    int left = kMeasureSide, top = kMeasureSide, right = -1, bottom = -1;
    std::size_t covered = 0;
    double luminance = 0, weight = 0;
    for (int y = 0; y < kMeasureSide; ++y)
        for (int x = 0; x < kMeasureSide; ++x) {
            const std::size_t p = std::size_t(y) * kMeasureSide + x;
            const float alpha = picture->alpha[p];
            // Pixels at or below kInkAlpha count as no ink, so faint antialiasing does not widen
            // the box; coverage uses the stricter threshold of 0.125.
            if (alpha <= kInkAlpha) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            covered += alpha > 0.125f;
            // Dividing each channel by alpha turns the stored colour back into the ink's own
            // colour; alpha is above kInkAlpha here, so it is never zero.
            const Rgb colour{picture->colour[p * 3] / alpha, picture->colour[p * 3 + 1] / alpha,
                             picture->colour[p * 3 + 2] / alpha};
            luminance += alpha * relativeLuminance(colour);
            weight += alpha;
        }
    const double coverage = double(covered) / (double(kMeasureSide) * kMeasureSide);
    // right stays -1 only when no pixel had ink, which rejects a symbol that draws nothing.
    if (right < 0 || coverage < leastCoverage) return std::nullopt;
    const double unit = box.side / kMeasureSide;
    const double width = (right + 1 - left) * unit, height = (bottom + 1 - top) * unit;
    const double centreX = box.left + (left + right + 1) / 2.0 * unit;
    const double centreY = box.top + (top + bottom + 1) / 2.0 * unit;
    // Example: a 24-unit box gives a unit of 0.1875. Ink in columns 16 to 111 spans 96 pixels,
    // which is 18 units, so side is 18 / (20/24) = 21.6. The ink's larger side then fills 20/24 of
    // a frame centred at 12.
    const double side = std::max(width, height) / kKeylineShare;
    return SymbolFit{{static_cast<float>(centreX - side / 2), static_cast<float>(centreY - side / 2),
                      static_cast<float>(side)},
                     static_cast<float>(weight > 0 ? luminance / weight : 0.0),
                     coverage,
                     dominantPalette(*picture)};
}

std::vector<FittedSymbol> fittedSymbols(std::vector<SourceSymbol>& symbols, std::uint16_t source,
                                       double leastCoverage, int threads) {
    std::vector<std::optional<SymbolFit>> fits(symbols.size());
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // Each index is taken once from the shared counter, so every slot of fits is written by
        // one thread only and no lock is needed.
        for (std::size_t i = next++; i < symbols.size(); i = next++) fits[i] = fitSymbol(symbols[i], leastCoverage);
    };
    {
        // The jthreads join when this block ends, so fits is complete before it is read below;
        // with threads of 1 or less, the calling thread does all the work.
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(worker);
        worker();
    }
    std::vector<FittedSymbol> fitted;
    // Walking by index keeps the input order whichever thread fitted a symbol, so the result does
    // not depend on the thread count. Names, drawings and phrases are moved out, leaving those
    // fields of symbols moved-from.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (!fits[i]) continue;
        SourceSymbol& symbol = symbols[i];
        fitted.push_back({{std::move(symbol.name), symbol.kind, symbol.outline, symbol.onGrid, source,
                           std::move(symbol.drawing), fits[i]->frame,
                           symbol.kind == SymbolKind::Colour ? fits[i]->inkLuminance : 0.0f,
                           symbol.kind == SymbolKind::Colour ? fits[i]->dominantPalette.value_or(kNoDominantPalette)
                                                             : kNoDominantPalette},
                          std::move(symbol.phrases)});
    }
    return fitted;
}

std::string prefixIds(const std::string& fragment, const std::string& prefix) {
    // Matches the start of an id attribute, url(# or href="# (also inside xlink:href) and puts
    // prefix after it. With prefix t1-, id="a" becomes id="t1-a" and url(#a) becomes url(#t1-a).
    // The regex is compiled once.
    static const QRegularExpression idReference(QStringLiteral(R"((\bid="|url\(#|href="#))"));
    return QString::fromStdString(fragment)
        .replace(idReference, QStringLiteral("\\1") + QString::fromStdString(prefix))
        .toStdString();
}

}  // namespace nano::builder
