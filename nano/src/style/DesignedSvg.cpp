/*
 * Draws a composition as an SVG document in one of several designer styles. designedSvg builds a
 * short-lived Designer, which works out its colours, its main symbol's small glyph and a traced
 * side of at most kMostTracedSide when it is constructed; document() then writes the start, an
 * optional background and the chosen style. Most styles draw the symbols' coverage into a float
 * field at the traced side, blur, spread or outline it, and trace it back into path data at
 * picture scale before symbols() draws the real symbols on top. Pixel art instead renders the
 * plain composition on a coarse grid and sets each cell to a palette colour.
 */
#include "style/DesignedSvg.h"

#include "compose/CompositionColours.h"
#include "compose/LayerLayout.h"
#include "draw/CompositionSvg.h"
#include "draw/ContourTracer.h"
#include "draw/DistanceSpread.h"
#include "draw/Layers.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"
#include "style/DesignColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace nano {

namespace {

// Coverage fields are drawn in black, since only their alpha is read.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Glows, cuts and shadows are traced from coverage drawn at most this many pixels a side.
constexpr int kMostTracedSide = 256;

// A path of the colour; empty data gives no element at all, and fill-opacity is written only below
// 1.
std::string filled(const std::string& data, Rgb colour, double opacity = 1.0) {
    if (data.empty()) return {};
    std::string element = "<path fill=\"" + colourText(colour) + "\"";
    if (opacity < 1.0) element += svgFormat(" fill-opacity=\"{}\"", {opacity});
    return element + " d=\"" + data + "\"/>";
}

// Translates the elements as one group; its opacity applies to the group as a whole, so
// overlapping elements do not add up.
std::string moved(const std::string& elements, double dx, double dy, double opacity = 1.0) {
    std::string group = svgFormat("<g transform=\"translate({} {})\"", {dx, dy});
    if (opacity < 1.0) group += svgFormat(" opacity=\"{}\"", {opacity});
    return group + ">" + elements + "</g>";
}

// Scales position and size alike, to bring a picture box to the traced side (or back).
PixelBox scaled(const PixelBox& box, double scale) { return {box.left * scale, box.top * scale, box.size * scale}; }

// Three box blurs each way, about a Gaussian of radius pixels.
std::vector<float> blurred(std::vector<float> field, int side, int radius) {
    // A radius below one leaves the field as it is.
    if (radius < 1) return field;
    std::vector<float> next(field.size());
    for (int pass = 0; pass < 3; ++pass)
        for (int across = 0; across < 2; ++across) {
            // across 0 runs along rows (index line * side + k) and across 1 runs down columns, so
            // each pass blurs both ways.
            for (int line = 0; line < side; ++line) {
                const auto at = [&](int k) -> std::size_t {
                    return across ? std::size_t(k) * side + line : std::size_t(line) * side + k;
                };
                // The starting window covers -radius..radius; places outside the field add
                // nothing.
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (k >= 0 && k < side) sum += field[at(k)];
                for (int k = 0; k < side; ++k) {
                    // The sum is always divided by the full window width, so places near the
                    // border average in zeros and fade toward the edge.
                    next[at(k)] = static_cast<float>(sum / (2 * radius + 1));
                    // Slides the window one place on: add the sample entering at k + radius + 1
                    // and drop the one leaving at k - radius. With radius 1, k = 0 holds f0 + f1
                    // and then gains f2; k = 1 holds f0 + f1 + f2, gains f3 and drops f0.
                    if (k + radius + 1 < side) sum += field[at(k + radius + 1)];
                    if (k - radius >= 0) sum -= field[at(k - radius)];
                }
            }
            // After each direction the result becomes the input of the next, over six directions
            // in all.
            std::swap(field, next);
        }
    return field;
}

// A smooth noise in -1..1 over the plane, one field per variant.
double noise(double x, double y, unsigned variant) {
    // The frequencies vary with variant modulo 7 and 11 and the phase with variant, so
    // neighbouring variants give different fields; each of the two sines has half weight, keeping
    // the sum within -1..1.
    const double a = 0.7 + 0.05 * (variant % 7), b = 1.3 + 0.04 * (variant % 11), phase = variant * 0.61;
    return 0.5 * std::sin(a * x + 1.7 * std::sin(0.5 * y + phase)) + 0.5 * std::sin(b * y + 1.3 * std::sin(0.6 * x - phase));
}

// Path data of straight segments (M, L, Z), each point moved by the noise at
// its place: amplitude pixels at most, in waves of about wavelength pixels.
std::string jittered(const std::string& data, double amplitude, double wavelength, unsigned variant) {
    // Each command letter is taken to be followed directly by its two numbers; strtod skips the
    // spaces between them.
    std::string out;
    const char* at = data.c_str();
    while (*at) {
        const char command = *at++;
        if (command == 'Z') {
            out += 'Z';
            continue;
        }
        char* end = nullptr;
        const double x = std::strtod(at, &end);
        const double y = std::strtod(end, &end);
        at = end;
        // Positions are measured in wavelengths, so the noise goes through about one wave per
        // wavelength pixels.
        const double u = x / wavelength, v = y / wavelength;
        out += svgFormat(command == 'M' ? "M{} {}" : "L{} {}",
                         {x + amplitude * noise(u, v, variant), y + amplitude * noise(v + 3.1, u - 1.7, variant)});
    }
    return out;
}

// Stacked outlines of a field (0..1), each level over the ones below bringing
// the whole to opacity times the field.
std::string levelsOf(const std::vector<float>& field, int traced, double toPicture, Rgb colour, double opacity,
                     int levels) {
    // Level k fills the contour at threshold (k - 0.5) / levels, with the opacity that brings what
    // lies below from below to reached. With opacity 0.6 and 2 levels: level 1 fills at 0.25 with
    // 0.3; level 2 fills at 0.75 with 1 - 0.4 / 0.7 ≈ 0.43, and 0.3 under 0.43 makes 1 - 0.7 ×
    // 0.57 = 0.6.
    std::string elements;
    for (int level = 1; level <= levels; ++level) {
        const double below = opacity * (level - 1) / levels;
        const double reached = opacity * level / levels;
        elements += filled(contourPath(field, traced, (level - 0.5f) / levels, toPicture), colour,
                           1.0 - (1.0 - reached) / (1.0 - below));
    }
    return elements;
}

// Holds references to its inputs, so it lives only for the designedSvg call that makes it.
class Designer {
public:
    // Members are set in declaration order: glyph_ is made from main_, and scale_ from traced_.
    // With side 1024, traced_ is 256 and scale_ 0.25, so traced paths are scaled back by 4.
    Designer(const Composition& drawn, const PartsModel& model, int side, const CompositionLayout& layout,
             const DesignedParts& parts)
        : drawn_(drawn), model_(model), side_(side), layout_(layout), parts_(parts),
          colours_(designColours(drawn, model.background())), main_(model.drawnSymbol(drawn.symbol)),
          glyph_(smallGlyph(main_, layout, side)), traced_(std::min(side, kMostTracedSide)),
          scale_(double(traced_) / side) {}

    std::string document() {
        std::string svg = svgStart(side_);
        // The background square covers the whole side, under everything else.
        if (parts_.background)
            svg += svgFormat("<rect id=\"background\" width=\"{}\" height=\"{}\" fill=\"",
                             {double(side_), double(side_)}) +
                   colourText(backgroundColour(model_.background())) + "\"/>";
        // Pixel art is checked before the silhouette, so it draws silhouettes itself.
        if (drawn_.design == DesignStyle::PixelArt) return svg + pixelArt() + kSvgEnd;
        // A silhouette is the symbols alone in white, with no tile and no effects.
        if (parts_.silhouette) return svg + symbols(kWhite, kWhite) + kSvgEnd;
        switch (drawn_.design) {
        case DesignStyle::Neon: svg += neon(); break;
        case DesignStyle::Glossy: svg += glossy(); break;
        case DesignStyle::Isometric: svg += isometric(); break;
        case DesignStyle::HandDrawn: svg += handDrawn(); break;
        case DesignStyle::Duotone: svg += duotone(); break;
        case DesignStyle::Glass: svg += glass(); break;
        case DesignStyle::PaperCut: svg += paperCut(); break;
        case DesignStyle::Sticker: svg += sticker(); break;
        // Without a design, only the start, the optional background and the end are written.
        case DesignStyle::None:
        case DesignStyle::PixelArt: break;
        }
        return svg + kSvgEnd;
    }

private:
    bool emoji() const { return main_.kind == SymbolKind::Colour; }
    // Whether to draw a tile: it is wanted and has a shape.
    bool tiled() const { return parts_.tile && drawn_.shape != TileShape::None; }
    // Styles that draw a tile shape while tiled() is false get a rounded square.
    TileShape shape() const { return drawn_.shape == TileShape::None ? TileShape::RoundedSquare : drawn_.shape; }

    // The gradient runs straight down from the tile's top to its bottom in picture coordinates;
    // each style passes its own id so the reference is unique in the document.
    std::string tile(Rgb topLeft, Rgb bottomRight, const std::string& id) const {
        std::string svg = svgFormat("<defs><linearGradient id=\"" + id +
                                        "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"{}\" x2=\"0\" y2=\"{}\">",
                                    {layout_.tile.top, layout_.tile.top + layout_.tile.size}) +
                          "<stop offset=\"0\" stop-color=\"" + colourText(topLeft) +
                          "\"/><stop offset=\"1\" stop-color=\"" + colourText(bottomRight) +
                          "\"/></linearGradient></defs>";
        return svg + "<path fill=\"url(#" + id + ")\" d=\"" + tilePath(shape(), layout_.tile) + "\"/>";
    }

    std::string mainElement(Rgb ink) const {
        // Drawn at picture scale in the glyph's box, with its line weight.
        return symbolElement(main_, glyph_.box, layout_.mainOnGrid, ink, glyph_.lineWeight);
    }

    // The coverage of the main symbol, or of both symbols, at the traced side.
    std::vector<float> mainAlpha() const {
        // The box is scaled to the traced side, and the symbol is drawn in black because only its
        // coverage is used.
        return drawAlpha(symbolElement(main_, scaled(glyph_.box, scale_), layout_.mainOnGrid, kBlack,
                                       glyph_.lineWeight),
                         traced_);
    }
    std::vector<float> allAlpha() const {
        std::string elements = symbolElement(main_, scaled(glyph_.box, scale_), layout_.mainOnGrid, kBlack,
                                             glyph_.lineWeight);
        // The badge symbol is added at its own box, with no line weight given.
        if (layout_.badge)
            elements += symbolElement(model_.drawnSymbol(drawn_.badge), scaled(*layout_.badge, scale_), false, kBlack);
        return drawAlpha(elements, traced_);
    }
    std::string traced(const std::vector<float>& field, float level = 0.5f) const {
        // Thresholds at half coverage by default and scales the traced side back up to picture
        // pixels.
        return contourPath(field, traced_, level, 1.0 / scale_);
    }
    // For example, px(1.0 / 64) is 8 pixels when the side is 512.
    double px(double shareOfSide) const { return shareOfSide * side_; }

    // An emoji's outline where its ink does not read on what lies under it.
    std::string emojiOutline() const {
        Rgb colour;
        // Only an emoji gets an outline, and only when designOutline finds its ink too faint
        // against either colour under it.
        if (!emoji() || !designOutline(main_.inkLuminance, colours_.under, colour)) return {};
        // The outline is about a 48th of the traced side wide and never less than one traced
        // pixel: 5.3 at 256.
        return filled(traced(outlineOf(mainAlpha(), traced_, std::max(1.0, traced_ / 48.0))), colour);
    }

    // The main symbol in ink and the second one as arranged: on a disc of the
    // ink, knocked out of a filled glyph, or parted from the first by a gap.
    std::string symbols(Rgb ink, Rgb ground) const {
        // A silhouette's main symbol is its traced coverage filled white rather than its drawn
        // element.
        std::string svg = parts_.silhouette ? filled(traced(mainAlpha()), kWhite) : emojiOutline() + mainElement(ink);
        if (!layout_.badge) return svg;
        const SymbolView second = model_.drawnSymbol(drawn_.badge);
        Rgb secondInk = ink;
        // With a ring, the ring is drawn in the ground colour over the main symbol, the disc in
        // ink inside it, and the second symbol in the ground colour on the disc.
        if (layout_.ring) {
            svg += svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"", {layout_.ring->x, layout_.ring->y,
                                                                              layout_.ring->radius}) +
                   colourText(ground) + "\"/>";
            if (layout_.disc && !parts_.silhouette)
                svg += svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"", {layout_.disc->x, layout_.disc->y,
                                                                                  layout_.disc->radius}) +
                       colourText(ink) + "\"/>";
            secondInk = ground;
        } else if (drawn_.arrangement == Arrangement::Inside && main_.kind == SymbolKind::Mask && !main_.outline) {
            secondInk = ground;
        } else if (layout_.gap > 0) {
            // The second symbol's coverage is spread by the gap (scaled to the traced side) and
            // filled with the ground, clearing a margin in the main symbol before the second is
            // drawn over it.
            const auto alpha = drawAlpha(symbolElement(second, scaled(*layout_.badge, scale_), false, kBlack), traced_);
            svg += filled(traced(spreadByDistance(alpha, traced_, layout_.gap * scale_)), ground);
        }
        if (parts_.silhouette)
            return svg + filled(traced(drawAlpha(symbolElement(second, scaled(*layout_.badge, scale_), false, kBlack),
                                                 traced_)),
                                kWhite);
        // Drawn last, so it lies over the ring, disc or gap drawn for it.
        return svg + symbolElement(second, *layout_.badge, false, secondInk);
    }

    std::string neon() const {
        std::string svg;
        if (tiled()) svg += tile(colours_.tileTopLeft, colours_.tileBottomRight, "neonTile");
        // A wide dim glow and a narrow bright one under the tube.
        const auto alpha = allAlpha();
        // With a traced side of 256: the wide glow blurs by 10 pixels at up to 0.55 in 6 levels;
        // the narrow one spreads the coverage by 1.6 pixels, then blurs by 3, at up to 0.85 in 5
        // levels.
        svg += levelsOf(blurred(alpha, traced_, std::max(1, traced_ / 24)), traced_, 1.0 / scale_, colours_.light,
                        0.55, 6);
        svg += levelsOf(blurred(spreadByDistance(alpha, traced_, traced_ / 160.0), traced_, std::max(1, traced_ / 80)),
                        traced_, 1.0 / scale_, colours_.light, 0.85, 5);
        // The glows go down first, so the symbols lie on top of them.
        return svg + symbols(colours_.glyph, colours_.under[0]);
    }

    std::string glossy() const {
        std::string svg;
        if (tiled()) {
            // Depth under the tile, the tile shaded from the top, a bevel's light rim and a gloss over its top.
            svg += moved(filled(tilePath(shape(), layout_.tile), colours_.shade, 0.6), 0, px(1.0 / 64));
            svg += tile(colours_.tileTopLeft, colours_.tileBottomRight, "glossTile");
            const PixelBox& t = layout_.tile;
            const double inset = px(1.0 / 96);
            const PixelBox rim{t.left + inset, t.top + inset, t.size - 2 * inset};
            svg += "<path fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.35\"" +
                   svgFormat(" stroke-width=\"{}\"", {px(1.0 / 96)}) + " d=\"" + tilePath(shape(), rim) + "\"/>";
            // The gloss is an ellipse centred across the tile and 27% of the way down, 80% of the
            // tile wide and 44% tall.
            svg += svgFormat("<ellipse cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\" fill=\"#ffffff\" fill-opacity=\"0.16\"/>",
                             {t.left + t.size / 2, t.top + t.size * 0.27, t.size * 0.40, t.size * 0.22});
        }
        // The symbol extruded down and to the right.
        const std::string depth = traced(allAlpha());
        const int steps = 5;
        // Copies are laid from the farthest step to the nearest, so each nearer one covers the one
        // behind; the fifth lies 0.02 of the side right and 0.03 down.
        for (int step = steps; step >= 1; --step)
            svg += moved(filled(depth, colours_.shade), px(0.004) * step, px(0.006) * step);
        return svg + symbols(colours_.glyph, colours_.under[1]);
    }

    std::string isometric() const {
        std::string svg;
        const PixelBox& t = layout_.tile;
        // Uses parts_.tile, not tiled(), so the block is drawn even without a tile shape.
        if (parts_.tile) {
            // A block seen from above at 30 degrees: its top face and two sides.
            const double cx = t.left + t.size / 2, halfWidth = t.size / 2, halfHeight = t.size * 0.29;
            // The top face spans from 29% to 87% of the tile's height and the sides reach down to
            // 98%, inside the tile.
            const double cy = t.top + t.size * 0.58, depth = t.size * 0.11;
            const auto point = [](double x, double y) { return svgFormat("{} {} ", {x, y}); };
            const std::string north = point(cx, cy - halfHeight), east = point(cx + halfWidth, cy),
                              south = point(cx, cy + halfHeight), west = point(cx - halfWidth, cy);
            const std::string southDown = point(cx, cy + halfHeight + depth), eastDown = point(cx + halfWidth, cy + depth),
                              westDown = point(cx - halfWidth, cy + depth);
            // The left side is in the light colour, the right one 30% nearer black, and the top
            // face is drawn last over both.
            svg += filled("M" + west + "L" + south + "L" + southDown + "L" + westDown + "Z", colours_.light);
            svg += filled("M" + south + "L" + east + "L" + eastDown + "L" + southDown + "Z",
                          mix(colours_.light, kBlack, 0.3f));
            svg += filled("M" + north + "L" + east + "L" + south + "L" + west + "Z", colours_.tileTopLeft);
        }
        // The symbol stands on the block, extruded back along its depth.
        const std::string depth = traced(allAlpha());
        const int steps = 6;
        // The extrusion steps right and up (negative y), back along the block's depth, farthest
        // first.
        for (int step = steps; step >= 1; --step)
            svg += moved(filled(depth, colours_.shade), px(0.0045) * step, -px(0.0026) * step);
        return svg + symbols(colours_.glyph, colours_.under[0]);
    }

    std::string handDrawn() const {
        std::string svg;
        // Wobbles of at most a 110th of the side, in waves about a 14th of the side long.
        const double amplitude = px(1.0 / 110), wavelength = px(1.0 / 14);
        const unsigned variant = drawn_.variant;
        if (tiled()) {
            // The tile is drawn as coverage and traced, so its outline becomes point path data
            // that jittered can move.
            const auto tileAlpha = drawAlpha(pathElement(tilePath(shape(), scaled(layout_.tile, scale_))), traced_);
            const std::string wobbly = jittered(traced(tileAlpha), amplitude, wavelength, variant);
            svg += filled(wobbly, colours_.tileTopLeft);
            // Two strokes of the pen around it, neither quite on the other.
            svg += "<path fill=\"none\" stroke=\"" + colourText(colours_.shade) +
                   svgFormat("\" stroke-width=\"{}\" stroke-linejoin=\"round\" d=\"", {px(1.0 / 64)}) + wobbly + "\"/>";
            // The second stroke uses the next variant and 1.6 times the wobble, so it never lies
            // on the first.
            svg += "<path fill=\"none\" stroke=\"" + colourText(colours_.shade) +
                   svgFormat("\" stroke-opacity=\"0.45\" stroke-width=\"{}\" stroke-linejoin=\"round\" d=\"",
                             {px(1.0 / 128)}) +
                   jittered(traced(tileAlpha), amplitude * 1.6, wavelength, variant + 1) + "\"/>";
        }
        if (emoji()) {
            // The emoji inside a pen line drawn around it.
            const std::string ring =
                traced(outlineOf(mainAlpha(), traced_, std::max(1.0, traced_ / 40.0)));
            // The pen line is the emoji's outline, widened by a 40th of the traced side and
            // jittered, drawn in the shade before the symbols.
            svg += filled(jittered(ring, amplitude, wavelength, variant + 2), colours_.shade);
            return svg + symbols(colours_.glyph, colours_.under[0]);
        }
        // The glyph traced and drawn twice by an unsteady hand.
        const auto alpha = allAlpha();
        // Returns without symbols(), so both symbols come only from the traced coverage, with no
        // ring, disc or gap.
        svg += filled(jittered(traced(alpha), amplitude * 1.5, wavelength, variant + 3), colours_.shade, 0.35);
        svg += filled(jittered(traced(alpha), amplitude, wavelength, variant + 4), colours_.glyph);
        return svg;
    }

    std::string duotone() const {
        std::string svg;
        if (tiled()) svg += tile(colours_.tileTopLeft, colours_.tileBottomRight, "duoTile");
        const auto alpha = allAlpha();
        if (emoji()) {
            // The emoji in two tones of the hue: its shape in the light one, its parts darker than its
            // mean in the dark one, and an outline of the dark one.
            const auto rendered = renderSvg(svgStart(traced_) + symbolElement(main_, scaled(glyph_.box, scale_),
                                                                              layout_.mainOnGrid, kBlack) +
                                                kSvgEnd,
                                            traced_, traced_);
            // Throws when the render fails.
            if (!rendered) throw std::runtime_error("a part of the composition does not draw");
            std::vector<float> dark(alpha.size());
            for (std::size_t p = 0; p < dark.size(); ++p) {
                const float a = rendered->alpha[p];
                // Uncovered pixels stay 0 in the dark field; covered ones divide the colour by
                // alpha before taking its luminance.
                if (a <= 0.0f) continue;
                const Rgb colour{rendered->colour[p * 3] / a, rendered->colour[p * 3 + 1] / a,
                                 rendered->colour[p * 3 + 2] / a};
                // Pixels darker than the ink's own luminance keep their coverage in the dark
                // field.
                dark[p] = relativeLuminance(colour) < main_.inkLuminance ? a : 0.0f;
            }
            // The outline is drawn first, so the shape in the light tone covers it where they
            // overlap, and the dark parts go last.
            svg += filled(traced(outlineOf(alpha, traced_, std::max(1.0, traced_ / 64.0))), colours_.glyph);
            svg += filled(traced(alpha), colours_.shade);
            return svg + filled(traced(dark), colours_.glyph);
        }
        // The glyph in the dark tone over a copy of it in the light one, set down and to the right.
        svg += moved(filled(traced(spreadByDistance(alpha, traced_, traced_ / 96.0)), colours_.shade), px(1.0 / 40),
                     px(1.0 / 40));
        return svg + symbols(colours_.glyph, colours_.under[0]);
    }

    std::string glass() const {
        std::string svg;
        const PixelBox& t = layout_.tile;
        // The plate is 76% of the tile, from 12% to 88% across and from 14% to 90% down, slightly
        // below centre.
        const PixelBox plate{t.left + t.size * 0.12, t.top + t.size * 0.14, t.size * 0.76};
        if (tiled()) {
            svg += tile(colours_.tileTopLeft, colours_.tileBottomRight, "glassTile");
            // A light shape behind the glass, which shows through it.
            svg += svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"", {t.left + t.size * 0.70,
                                                                             t.top + t.size * 0.30, t.size * 0.26}) +
                   colourText(colours_.shade) + "\"/>";
        }
        // The plate is drawn whenever a tile is wanted, always as a rounded square, even when the
        // tile's shape is none.
        if (parts_.tile) {
            // The plate: translucent white with a light edge and a brighter top.
            svg += filled(tilePath(TileShape::RoundedSquare, plate), kWhite, kGlassOpacity);
            svg += "<path fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.8\"" +
                   svgFormat(" stroke-width=\"{}\"", {px(1.0 / 64)}) + " d=\"" +
                   tilePath(TileShape::RoundedSquare, plate) + "\"/>";
            const PixelBox shine{plate.left + plate.size * 0.06, plate.top + plate.size * 0.06, plate.size * 0.88};
            // The shine is a short line along the top of a box inset 6% in the plate, from 12% to
            // 45% of its width.
            svg += svgFormat("<path fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.35\" stroke-width=\"{}\" "
                             "stroke-linecap=\"round\" d=\"M{} {}L{} {}\"/>",
                             {px(1.0 / 96), shine.left + shine.size * 0.12, shine.top, shine.left + shine.size * 0.45,
                              shine.top});
        }
        return svg + symbols(colours_.glyph, colours_.under[1]);
    }

    std::string paperCut() const {
        std::string svg;
        const PixelBox& t = layout_.tile;
        if (parts_.tile) {
            // Layer k is inset by 7.5% of the tile on every side; layer 3 is inset by 22.5% and is
            // 55% of the tile. Layer 0, the tile itself, is drawn only when tiled.
            for (int layer = 0; layer < kPaperLayers; ++layer) {
                if (layer == 0 && !tiled()) continue;
                const double inset = t.size * 0.075 * layer;
                const PixelBox box{t.left + inset, t.top + inset, t.size - 2 * inset};
                const std::string outline = tilePath(shape(), box);
                // A soft shadow under each sheet: spreading copies, each fainter.
                if (layer > 0)
                    for (int k = 1; k <= 3; ++k) {
                        // Each copy is 0.008 of the side wider than the last and all sit 0.012 of
                        // the side lower; at 0.07 each they darken most where they overlap.
                        const PixelBox wider{box.left - px(0.004) * k, box.top - px(0.004) * k + px(0.012),
                                             box.size + px(0.008) * k};
                        svg += filled(tilePath(shape(), wider), kBlack, 0.07);
                    }
                // The sheet covers the shadows drawn for it but not the margin they stick out by.
                svg += filled(outline, paperLayerColour(drawn_, layer));
            }
        }
        const auto alpha = allAlpha();
        // The symbols' shadow: blurred coverage in 4 black levels up to 0.3, wrapped in a group
        // moved down by a 64th of the side.
        svg += levelsOf(blurred(alpha, traced_, std::max(1, traced_ / 96)), traced_, 1.0 / scale_, kBlack, 0.3, 4)
                   .insert(0, "<g transform=\"" + svgFormat("translate(0 {})", {px(1.0 / 64)}) + "\">") +
               "</g>";
        return svg + symbols(colours_.glyph, colours_.under[0]);
    }

    std::string sticker() const {
        std::string svg;
        if (tiled()) svg += tile(colours_.tileTopLeft, colours_.tileBottomRight, "stickerTile");
        // The white cut around the symbols, and its slight shadow.
        const std::string cut = traced(spreadByDistance(allAlpha(), traced_, traced_ / 16.0));
        // The shadow is drawn first and moved right and down, so it shows from under the white
        // cut.
        svg += moved(filled(cut, kBlack, 0.25), px(1.0 / 128), px(1.0 / 48));
        svg += filled(cut, kWhite);
        return svg + symbols(colours_.glyph, colours_.under[0]);
    }

    // The plain icon drawn on a coarse grid of cells, each cell one colour of a small palette.
    std::string pixelArt() const {
        // The copy has no design and a plain treatment, so the render holds only the icon's own
        // colours.
        Composition plain = drawn_;
        plain.design = DesignStyle::None;
        plain.treatment = Treatment::Plain;
        const int cells = pixelArtCells(side_);
        // With a background the whole composition is rendered; otherwise one layer: the icon when
        // a tile is wanted, the monochrome one for a silhouette, else the foreground.
        const std::string document =
            parts_.background ? compositionSvg(plain, model_, cells)
                              : compositionLayerSvg(plain, model_, cells,
                                                    parts_.tile         ? PictureLayer::Icon
                                                    : parts_.silhouette ? PictureLayer::Monochrome
                                                                        : PictureLayer::Foreground);
        const auto rendered = renderSvg(document, cells, cells);
        if (!rendered) throw std::runtime_error("a part of the composition does not draw");
        const CompositionColours plainColours = coloursOf(plain, model_.background());
        std::vector<Rgb> palette{plainColours.tileTopLeft, plainColours.tileBottomRight, plainColours.glyph,
                                 plainColours.disc, plainColours.badgeGlyph, kWhite, kBlack};
        if (parts_.background) palette.push_back(backgroundColour(model_.background()));
        std::vector<Rgb> cellColours(std::size_t(cells) * cells);
        std::vector<bool> covered(cellColours.size());
        std::map<int, std::pair<int, std::array<double, 3>>> bins;  // an emoji's colours, 3 bits a channel
        for (std::size_t p = 0; p < cellColours.size(); ++p) {
            const float a = rendered->alpha[p];
            // A cell counts as covered from half coverage; its colour is the rendered colour
            // divided by alpha.
            covered[p] = a >= 0.5f;
            if (!covered[p]) continue;
            cellColours[p] = {rendered->colour[p * 3] / a, rendered->colour[p * 3 + 1] / a,
                              rendered->colour[p * 3 + 2] / a};
            const Rgb& c = cellColours[p];
            // Each channel is cut to 3 bits for the bin key: (200, 100, 40) falls in 6 × 64 + 3 ×
            // 8 + 1 = 409. Each bin keeps a count and channel sums for its mean.
            auto& bin = bins[int(c.r) / 32 * 64 + int(c.g) / 32 * 8 + int(c.b) / 32];
            ++bin.first;
            bin.second[0] += c.r, bin.second[1] += c.g, bin.second[2] += c.b;
        }
        if (emoji()) {
            std::vector<std::pair<int, Rgb>> common;
            for (const auto& [key, bin] : bins)
                common.push_back({bin.first, Rgb{float(bin.second[0] / bin.first), float(bin.second[1] / bin.first),
                                                 float(bin.second[2] / bin.first)}});
            // Bins are sorted by count, largest first; ties come in no set order.
            std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // An emoji adds the means of its up to 8 most common bins to the palette.
            for (std::size_t k = 0; k < std::min<std::size_t>(common.size(), 8); ++k) palette.push_back(common[k].second);
        }
        const auto nearest = [&](const Rgb& c) {
            const auto distance = [&](const Rgb& p) {
                return (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
            };
            // Squared distance in RGB; among equal distances the first palette entry wins.
            return *std::min_element(palette.begin(), palette.end(),
                                     [&](const Rgb& a, const Rgb& b) { return distance(a) < distance(b); });
        };
        // Runs of cells of one colour along each row, drawn as one rectangle.
        const double cell = double(side_) / cells;
        std::string svg = "<g shape-rendering=\"crispEdges\">";
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells;) {
                const std::size_t p = std::size_t(y) * cells + x;
                if (!covered[p]) {
                    ++x;
                    continue;
                }
                const std::string colour = colourText(parts_.silhouette ? kWhite : nearest(cellColours[p]));
                // The run grows while the next cell is covered and maps to the same colour text,
                // so each run is one rectangle.
                int end = x + 1;
                while (end < cells && covered[std::size_t(y) * cells + end] &&
                       colourText(parts_.silhouette ? kWhite : nearest(cellColours[std::size_t(y) * cells + end])) ==
                           colour)
                    ++end;
                svg += svgFormat("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"",
                                 {x * cell, y * cell, (end - x) * cell, cell}) +
                       colour + "\"/>";
                // The next search starts at the first cell after the run.
                x = end;
            }
        return svg + "</g>";
    }

    const Composition& drawn_;
    const PartsModel& model_;
    int side_;
    const CompositionLayout& layout_;
    const DesignedParts& parts_;
    DesignColours colours_;
    SymbolView main_;
    SmallGlyph glyph_;
    int traced_;
    double scale_;
};

}  // namespace

// The Designer is a temporary, so the references it holds last only for this call.
std::string designedSvg(const Composition& drawn, const PartsModel& model, int side, const CompositionLayout& layout,
                        const DesignedParts& parts) {
    return Designer(drawn, model, side, layout, parts).document();
}

}  // namespace nano
