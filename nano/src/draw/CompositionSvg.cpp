#include "draw/CompositionSvg.h"

#include "compose/CompositionColours.h"
#include "compose/CompositionLayout.h"
#include "compose/SymbolOutline.h"
#include "draw/ContourTracer.h"
#include "draw/DistanceSpread.h"
#include "draw/Layers.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgText.h"
#include "style/DesignColours.h"
#include "style/DesignedSvg.h"

#include <algorithm>
#include <optional>


namespace nano {

namespace {

// The shadows are traced from the same coverage the picture draws, at most
// this many pixels a side, as stacked levels of plain filled outlines that
// every SVG renderer draws alike.
constexpr int kMostTracedSide = 256;
constexpr int kSoftShadowLevels = 6;
constexpr int kLongShadowLevels = 16;

// Where the shadow stays: the tile's shape, or the circle given.
std::string shadowElements(const Composition& drawn, const SymbolView& main, const CompositionLayout& layout, int side,
                           const std::optional<PixelCircle>& clipCircle) {
    const int traced = std::min(side, kMostTracedSide);
    const double scale = double(traced) / side;
    const PixelBox box{layout.main.left * scale, layout.main.top * scale, layout.main.size * scale};
    const PixelBox tile{layout.tile.left * scale, layout.tile.top * scale, layout.tile.size * scale};
    const std::vector<float> alpha = drawAlpha(symbolElement(main, box, layout.mainOnGrid, Rgb{0, 0, 0}), traced);
    // A shadow stays inside the tile, or inside the rounded square a tile would fill.
    const TileShape clipShape = drawn.shape != TileShape::None ? drawn.shape : TileShape::RoundedSquare;
    const std::vector<float> clip =
        clipCircle ? drawAlpha(circleElement(PixelCircle{clipCircle->x * scale, clipCircle->y * scale,
                                                         clipCircle->radius * scale}),
                               traced)
                   : drawAlpha(pathElement(tilePath(clipShape, tile)), traced);
    const bool soft = drawn.treatment == Treatment::SoftShadow;
    std::vector<float> coverage = soft ? softShadowOf(alpha, traced) : longShadowOf(alpha, traced);
    for (std::size_t p = 0; p < coverage.size(); ++p) coverage[p] *= clip[p];

    const double toPicture = double(side) / traced;
    const int levels = soft ? kSoftShadowLevels : kLongShadowLevels;
    const double opacity = soft ? kSoftShadowOpacity : kLongShadowOpacity;
    std::string elements;
    for (int level = 1; level <= levels; ++level) {
        // Layer k over the ones below it brings the shadow to opacity k / levels of its full.
        const double below = opacity * (level - 1) / levels;
        const double reached = opacity * level / levels;
        const std::string outline = contourPath(coverage, traced, (level - 0.5f) / levels, toPicture);
        if (outline.empty()) continue;
        elements += svgFormat("<path fill=\"#000000\" fill-opacity=\"{}\" d=\"", {1.0 - (1.0 - reached) / (1.0 - below)}) +
                    outline + "\"/>";
    }
    return elements;
}

std::string circleElement(const PixelCircle& circle, const std::string& fill) {
    return svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"", {circle.x, circle.y, circle.radius}) + fill +
           "\"/>";
}

constexpr Rgb kWhite{255, 255, 255};

// A symbol as one white shape: a mask symbol painted white, a colour one
// traced from the coverage the picture draws, like the shadows.
std::string silhouetteOf(const SymbolView& symbol, const PixelBox& box, bool onGrid, double lineWeight, int side) {
    if (symbol.kind != SymbolKind::Colour) return symbolElement(symbol, box, onGrid, kWhite, lineWeight);
    const std::vector<float> alpha = drawAlpha(symbolElement(symbol, box, onGrid, Rgb{0, 0, 0}), side);
    return "<path fill=\"#ffffff\" d=\"" + contourPath(alpha, side, 0.5f, 1.0) + "\"/>";
}

// The tile's fill, id tileFill: its colours from the top left corner to the bottom right.
std::string tileGradient(const CompositionColours& colours, int side) {
    return svgFormat("<linearGradient id=\"tileFill\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"{}\" "
                     "y2=\"{}\">",
                     {double(side), double(side)}) +
           "<stop offset=\"0\" stop-color=\"" + colourText(colours.tileTopLeft) +
           "\"/><stop offset=\"1\" stop-color=\"" + colourText(colours.tileBottomRight) + "\"/></linearGradient>";
}

// Which parts of the composition a document shows, and how.
struct DocumentParts {
    bool background = true;
    bool tile = true;
    bool shadow = true;
    bool outline = true;
    bool silhouette = false;  // the symbols alone in white (a mask symbol painted so, a colour one traced), no disc
    std::optional<PixelCircle> shadowClip;  // with no tile; else the tile's shape
};

std::string documentOf(const Composition& drawn, const PartsModel& model, int side, const CompositionLayout& layout,
                       const DocumentParts& parts) {
    const SymbolView main = model.drawnSymbol(drawn.symbol);
    const CompositionColours colours = coloursOf(drawn, model.background());
    const bool tiled = parts.tile && drawn.shape != TileShape::None;
    const std::string background = colourText(backgroundColour(model.background()));
    // The ring of tile cut out around a second symbol over the first, traced
    // from the coverage the picture draws, like the outline.
    const std::string gapPath =
        layout.badge && layout.gap > 0
            ? contourPath(spreadByDistance(drawAlpha(symbolElement(model.drawnSymbol(drawn.badge), *layout.badge, false,
                                                                   Rgb{0, 0, 0}),
                                                     side),
                                           side, layout.gap),
                          side, 0.5f, 1.0)
            : std::string();
    // Without a tile to paint, the badge's ring and the gap are cut out of the parts under them.
    const bool cuts = (layout.ring || !gapPath.empty()) && !tiled && !parts.background;

    std::string svg = svgStart(side);
    // Only what the document uses: the tile's gradient paints the tile and what is cut out of it.
    if (tiled || cuts) svg += "<defs>";
    if (tiled) svg += tileGradient(colours, side);
    if (cuts) {
        svg += svgFormat("<mask id=\"ringCut\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"{}\" height=\"{}\">",
                         {double(side), double(side)}) +
               svgFormat("<rect width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>", {double(side), double(side)});
        if (layout.ring) svg += circleElement(*layout.ring, "#000000");
        if (!gapPath.empty()) svg += "<path fill=\"#000000\" d=\"" + gapPath + "\"/>";
        svg += "</mask>";
    }
    if (tiled || cuts) svg += "</defs>";
    if (parts.background)
        svg += "<rect id=\"background\" width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
               "\" fill=\"" + background + "\"/>";
    if (tiled) svg += "<path d=\"" + tilePath(drawn.shape, layout.tile) + "\" fill=\"url(#tileFill)\"/>";

    if (cuts) svg += "<g mask=\"url(#ringCut)\">";
    if (parts.shadow && drawn.treatment != Treatment::Plain)
        svg += shadowElements(drawn, main, layout, side, tiled ? std::nullopt : parts.shadowClip);
    const SmallGlyph glyph = smallGlyph(main, layout, side);
    if (const auto outline = parts.outline ? symbolOutline(drawn, main, colours, side) : std::nullopt) {
        // Traced from the coverage the picture draws, like the shadows.
        const std::vector<float> alpha =
            drawAlpha(symbolElement(main, glyph.box, layout.mainOnGrid, Rgb{0, 0, 0}), side);
        svg += "<path fill=\"" + colourText(outline->colour) + "\" d=\"" +
               contourPath(outlineOf(alpha, side, outline->width), side, 0.5f, 1.0) + "\"/>";
    }
    svg += parts.silhouette ? silhouetteOf(main, glyph.box, layout.mainOnGrid, glyph.lineWeight, side)
                            : symbolElement(main, glyph.box, layout.mainOnGrid, colours.glyph, glyph.lineWeight);
    if (cuts) svg += "</g>";
    const bool filledGlyph = main.kind == SymbolKind::Mask && !main.outline;
    if (layout.ring && !cuts) svg += circleElement(*layout.ring, tiled ? "url(#tileFill)" : background);
    // A silhouette shows the symbols alone, set off by the cuts, without a disc.
    if (layout.disc && !parts.silhouette) {
        if (drawn.arrangement == Arrangement::Badge) svg += circleElement(*layout.disc, colourText(colours.disc));
        if (drawn.arrangement == Arrangement::Inside && filledGlyph)
            svg += circleElement(*layout.disc, colourText(colours.glyph));
    }
    if (layout.badge) {
        const SymbolView second = model.drawnSymbol(drawn.badge);
        if (!gapPath.empty() && !cuts)
            svg += std::string("<path fill=\"") + (tiled ? "url(#tileFill)" : background) + "\" d=\"" + gapPath + "\"/>";
        const PixelBox& box = *layout.badge;
        svg += parts.silhouette
                   ? silhouetteOf(second, box, false, 0, side)
                   : symbolElement(second, box, false,
                                   secondSymbolInk(drawn, colours, filledGlyph,
                                                   (box.left + box.top + box.size) / (2.0 * side)));
    }
    svg += kSvgEnd;
    return svg;
}

}  // namespace

std::string compositionSvg(const Composition& composition, const PartsModel& model, int side) {
    const Composition drawn = drawnComposition(composition, side, model);
    const CompositionLayout layout = layoutOf(drawn, side, model.symbol(drawn.symbol).onGrid);
    if (drawn.design != DesignStyle::None) return designedSvg(drawn, model, side, layout);
    return documentOf(drawn, model, side, layout, {});
}

std::string compositionLayerSvg(const Composition& composition, const PartsModel& model, int side,
                                PictureLayer layer) {
    Composition drawn = drawnComposition(composition, side, model);
    const CompositionLayout layout = layoutOf(drawn, side, model.symbol(drawn.symbol).onGrid);
    if (layer == PictureLayer::Background) {
        const bool tiled = drawn.shape != TileShape::None;
        const auto [topLeft, bottomRight] = tileEnds(drawn, model.background());
        std::string svg = svgStart(side);
        if (tiled) {
            CompositionColours ends{};
            ends.tileTopLeft = topLeft;
            ends.tileBottomRight = bottomRight;
            svg += "<defs>" + tileGradient(ends, side) + "</defs>";
        }
        svg += "<rect width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) + "\" fill=\"" +
               (tiled ? std::string("url(#tileFill)") : colourText(backgroundColour(model.background()))) + "\"/>";
        return svg + kSvgEnd;
    }
    if (drawn.design != DesignStyle::None) {
        if (layer == PictureLayer::Icon) return designedSvg(drawn, model, side, layout, {false, true, false});
        return designedSvg(drawn, model, side, foregroundLayout(layout, side),
                           {false, false, layer == PictureLayer::Monochrome});
    }
    DocumentParts parts;
    parts.background = false;
    if (layer == PictureLayer::Icon) return documentOf(drawn, model, side, layout, parts);
    parts.tile = false;
    parts.shadowClip = safeCircle(side);
    if (drawn.treatment == Treatment::LongShadow) drawn.treatment = Treatment::SoftShadow;
    if (layer == PictureLayer::Monochrome) {
        parts.shadow = parts.outline = false;
        parts.silhouette = true;
    }
    return documentOf(drawn, model, side, foregroundLayout(layout, side), parts);
}

}  // namespace nano
