/*
 * Writes one SVG document for a composition, painting the same layers in the same order as the
 * raster composer: background rectangle, gradient tile, clipped shadow, main symbol, and badge
 * ring, disc and glyph. Definitions such as the clip path and the shadow filters are emitted only
 * when the treatment uses them. The shadows reference the main symbol through its id "mainSymbol"
 * with use elements that set a black colour. The glyph colour is set on a group wrapping that id
 * rather than inside it.
 */
#include "CompositionSvg.h"

#include "CompositionColours.h"
#include "CompositionLayout.h"
#include "SvgDrawing.h"
#include "SvgText.h"


namespace nano {

namespace {

// Copies of the symbol that make its long shadow; the picture sweeps it exactly.
constexpr int kLongShadowCopies = 96;

std::string circleElement(const PixelCircle& circle, const std::string& fill) {
    return svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"", {circle.x, circle.y, circle.radius}) + fill +
           "\"/>";
}

}  // namespace

// Colours and layout both come from the drawn composition at this side. The grid flag comes from
// the main symbol's view.
std::string compositionSvg(const Composition& composition, const PartsModel& model, int side) {
    const Composition drawn = drawnComposition(composition, side);
    const SymbolView main = model.symbol(drawn.symbol);
    const CompositionLayout layout = layoutOf(drawn, side, main.onGrid);
    const CompositionColours colours = coloursOf(drawn, model.background());
    const bool tiled = drawn.shape != TileShape::None;
    const std::string background = colourText(backgroundColour(model.background()));

    std::string svg = svgStart(side);
    svg += "<defs>";
    // The gradient is in user space, running diagonally from (0,0) to (side,side), so it follows
    // x+y.
    svg += svgFormat("<linearGradient id=\"tileFill\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"{}\" "
                     "y2=\"{}\">",
                     {double(side), double(side)});
    svg += "<stop offset=\"0\" stop-color=\"" + colourText(colours.tileTopLeft) + "\"/><stop offset=\"1\" stop-color=\"" +
           colourText(colours.tileBottomRight) + "\"/></linearGradient>";
    if (drawn.treatment != Treatment::Plain)
        svg += "<clipPath id=\"shadowClip\"><path d=\"" +
               tilePath(tiled ? drawn.shape : TileShape::RoundedSquare, layout.tile) + "\"/></clipPath>";
    // The filter region grows by 25% on each side so the blur is not cut off. It blurs only the
    // alpha and then moves it down by the drop.
    if (drawn.treatment == Treatment::SoftShadow)
        svg += svgFormat("<filter id=\"softShadow\" x=\"-25%\" y=\"-25%\" width=\"150%\" height=\"150%\">"
                         "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"{}\"/><feOffset dx=\"0\" dy=\"{}\"/>"
                         "</filter>",
                         {softShadowDeviation(side), double(softShadowDrop(side))});
    // The colour matrix zeroes red, green and blue and keeps alpha, turning a colour symbol into a
    // black silhouette. A mask symbol takes the black colour set on its use element instead.
    if (drawn.treatment == Treatment::LongShadow && main.kind == SymbolKind::Colour)
        svg += "<filter id=\"silhouette\"><feColorMatrix type=\"matrix\" "
               "values=\"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\"/></filter>";
    svg += "</defs>";
    svg += "<rect id=\"background\" width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
           "\" fill=\"" + background + "\"/>";
    if (tiled) svg += "<path d=\"" + tilePath(drawn.shape, layout.tile) + "\" fill=\"url(#tileFill)\"/>";

    if (drawn.treatment == Treatment::SoftShadow) {
        svg += svgFormat("<g clip-path=\"url(#shadowClip)\" opacity=\"{}\"><g filter=\"url(#softShadow)\">",
                         {kSoftShadowOpacity});
        svg += "<use xlink:href=\"#mainSymbol\" color=\"#000000\"/></g></g>";
    } else if (drawn.treatment == Treatment::LongShadow) {
        svg += svgFormat("<g clip-path=\"url(#shadowClip)\" opacity=\"{}\">", {kLongShadowOpacity});
        svg += main.kind == SymbolKind::Colour ? "<g filter=\"url(#silhouette)\">" : "<g>";
        // The loop places 97 copies, k from 0 to 96, each one step further down-right. Together
        // they span offsets from 0 to (side, side); for side 96 the step is 1 pixel.
        const double step = static_cast<double>(side) / kLongShadowCopies;
        for (int k = 0; k <= kLongShadowCopies; ++k)
            svg += svgFormat("<use xlink:href=\"#mainSymbol\" color=\"#000000\" transform=\"translate({} {})\"/>",
                             {k * step, k * step});
        svg += "</g></g>";
    }
    svg += "<g color=\"" + colourText(colours.glyph) + "\"><g id=\"mainSymbol\">" +
           symbolElement(main, layout.main, layout.mainOnGrid, std::nullopt) + "</g></g>";
    if (layout.badge) {
        // The ring is filled with the tile gradient when there is a tile, otherwise with the
        // background colour.
        svg += circleElement(*layout.ring, tiled ? "url(#tileFill)" : background);
        svg += circleElement(*layout.disc, colourText(colours.disc));
        svg += symbolElement(model.symbol(drawn.badge), *layout.badge, false, colours.badgeGlyph);
    }
    svg += kSvgEnd;
    return svg;
}

}  // namespace nano
