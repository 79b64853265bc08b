#include "draw/CompositionSvg.h"

#include "compose/CompositionColours.h"
#include "compose/CompositionLayout.h"
#include "compose/SymbolOutline.h"
#include "draw/ContourTracer.h"
#include "draw/Layers.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgText.h"

#include <algorithm>


namespace nano {

namespace {

// The shadows are traced from the same coverage the picture draws, at most
// this many pixels a side, as stacked levels of plain filled outlines that
// every SVG renderer draws alike.
constexpr int kMostTracedSide = 256;
constexpr int kSoftShadowLevels = 6;
constexpr int kLongShadowLevels = 16;

std::string shadowElements(const Composition& drawn, const SymbolView& main, const CompositionLayout& layout, int side) {
    const int traced = std::min(side, kMostTracedSide);
    const double scale = double(traced) / side;
    const PixelBox box{layout.main.left * scale, layout.main.top * scale, layout.main.size * scale};
    const PixelBox tile{layout.tile.left * scale, layout.tile.top * scale, layout.tile.size * scale};
    const std::vector<float> alpha = drawAlpha(symbolElement(main, box, layout.mainOnGrid, Rgb{0, 0, 0}), traced);
    // A shadow stays inside the tile, or inside the rounded square a tile would fill.
    const TileShape clipShape = drawn.shape != TileShape::None ? drawn.shape : TileShape::RoundedSquare;
    const std::vector<float> clip = drawAlpha(pathElement(tilePath(clipShape, tile)), traced);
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

}  // namespace

std::string compositionSvg(const Composition& composition, const PartsModel& model, int side) {
    const Composition drawn = drawnComposition(composition, side, model.symbol(composition.symbol).kind);
    const SymbolView main = model.drawnSymbol(drawn.symbol);
    const CompositionLayout layout = layoutOf(drawn, side, main.onGrid);
    const CompositionColours colours = coloursOf(drawn, model.background());
    const bool tiled = drawn.shape != TileShape::None;
    const std::string background = colourText(backgroundColour(model.background()));

    std::string svg = svgStart(side);
    svg += "<defs>";
    svg += svgFormat("<linearGradient id=\"tileFill\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"{}\" "
                     "y2=\"{}\">",
                     {double(side), double(side)});
    svg += "<stop offset=\"0\" stop-color=\"" + colourText(colours.tileTopLeft) + "\"/><stop offset=\"1\" stop-color=\"" +
           colourText(colours.tileBottomRight) + "\"/></linearGradient>";
    svg += "</defs>";
    svg += "<rect id=\"background\" width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
           "\" fill=\"" + background + "\"/>";
    if (tiled) svg += "<path d=\"" + tilePath(drawn.shape, layout.tile) + "\" fill=\"url(#tileFill)\"/>";

    if (drawn.treatment != Treatment::Plain) svg += shadowElements(drawn, main, layout, side);
    const SmallGlyph glyph = smallGlyph(main, layout, side);
    if (const auto outline = symbolOutline(drawn, main, colours, side)) {
        // Traced from the coverage the picture draws, like the shadows.
        const std::vector<float> alpha =
            drawAlpha(symbolElement(main, glyph.box, layout.mainOnGrid, Rgb{0, 0, 0}), side);
        svg += "<path fill=\"" + colourText(outline->colour) + "\" d=\"" +
               contourPath(outlineOf(alpha, side, outline->width), side, 0.5f, 1.0) + "\"/>";
    }
    svg += symbolElement(main, glyph.box, layout.mainOnGrid, colours.glyph, glyph.lineWeight);
    if (layout.badge) {
        svg += circleElement(*layout.ring, tiled ? "url(#tileFill)" : background);
        svg += circleElement(*layout.disc, colourText(colours.disc));
        svg += symbolElement(model.drawnSymbol(drawn.badge), *layout.badge, false, colours.badgeGlyph);
    }
    svg += kSvgEnd;
    return svg;
}

}  // namespace nano
