/*
 * Builds pieces of SVG text: the root element's start, hex colours, a symbol's group scaled into a
 * pixel box, and the soft shadow's sizes at a picture side. For a mask outline drawn heavier than
 * its own 2 units, symbolElement rewrites the drawing's stroke width or strokes its filled lines
 * around.
 */
#include "draw/SvgDrawing.h"

#include "draw/SvgText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nano {

std::string svgStart(int side) {
    // Width, height and viewBox all take side, so one user unit is one pixel.
    return svgFormat("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\">",
                     {double(side), double(side), double(side), double(side)});
}

std::string colourText(Rgb colour) {
    // Clamps and rounds each channel, so 255.6 becomes ff and -3 becomes 00.
    const auto byte = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

namespace {

// The glyph sets draw their lines 2 units wide.
constexpr double kOwnLineWeight = 2;

// The drawing with its outline lines lineWeight units wide: the stroke width
// its opening group gives its lines is replaced; a drawing of filled lines
// (no stroke there) is stroked around in its own colour.
std::string withLineWeight(std::string_view drawing, double lineWeight) {
    // Only the drawing's first tag is searched; with no '>' at all the whole drawing is searched.
    const std::size_t openingEnd = drawing.find('>');
    const std::string_view opening = drawing.substr(0, openingEnd);
    constexpr std::string_view kWidth = "stroke-width=\"";
    if (const std::size_t width = opening.find(kWidth); width != std::string_view::npos) {
        const std::size_t valueStart = width + kWidth.size();
        const std::size_t valueEnd = opening.find('"', valueStart);
        if (valueEnd == std::string_view::npos) return std::string(drawing);
        // Only the value between the quotes is replaced; everything after it is kept.
        return std::string(drawing.substr(0, valueStart)) + svgFormat("{}", {lineWeight}) +
               std::string(drawing.substr(valueEnd));
    }
    // A stroke with no width given is left as it is.
    if (opening.find("stroke=") != std::string_view::npos) return std::string(drawing);
    return svgFormat("<g stroke=\"currentColor\" stroke-width=\"{}\" stroke-linejoin=\"round\">",
                     {lineWeight - kOwnLineWeight}) +
           std::string(drawing) + "</g>";
}

}  // namespace

std::string symbolElement(const SymbolView& symbol, const PixelBox& box, bool onGrid, Rgb colour, double lineWeight) {
    // On the grid, the symbol's own frame is replaced by the 24-unit square at the origin.
    const SymbolFrame frame = onGrid && symbol.onGrid ? SymbolFrame{0.0f, 0.0f, 24.0f} : symbol.frame;
    // A box of 48 pixels over the 24-unit grid gives 2 pixels per unit.
    const double scale = box.size / frame.side;
    std::string element = svgFormat("<g transform=\"translate({} {}) scale({}) translate({} {})\"",
                                     {box.left, box.top, scale, -double(frame.left), -double(frame.top)});
    if (symbol.kind != SymbolKind::Colour) element += " color=\"" + colourText(colour) + "\"";
    element += ">";
    // The drawing is changed only for a weight above the glyph's own 2 units, and only on an
    // outline mask.
    const bool raised = lineWeight > kOwnLineWeight && symbol.outline && symbol.kind == SymbolKind::Mask;
    element += raised ? withLineWeight(symbol.drawing, lineWeight) : std::string(symbol.drawing);
    element += "</g>";
    return element;
}

// Side 96 gives radius 2; side 16 rounds to 0 and is raised to 1.
int softShadowRadius(int side) { return std::max(1, static_cast<int>(std::lround(side / 48.0))); }

int softShadowDrop(int side) { return std::max(1, static_cast<int>(std::lround(side / 40.0))); }

double softShadowDeviation(int side) {
    const double width = 2.0 * softShadowRadius(side) + 1.0;
    // A box of width w has variance (w² - 1) / 12, and blurring twice doubles it: radius 2 gives
    // width 5 and deviation 2.
    return std::sqrt((width * width - 1.0) / 6.0);
}

}  // namespace nano
