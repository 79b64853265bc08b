#include "draw/SvgDrawing.h"

#include "draw/SvgText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nano {

std::string svgStart(int side) {
    return svgFormat("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\">",
                     {double(side), double(side), double(side), double(side)});
}

std::string colourText(Rgb colour) {
    const auto byte = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

std::string symbolElement(const SymbolView& symbol, const PixelBox& box, bool onGrid, Rgb colour) {
    const SymbolFrame frame = onGrid && symbol.onGrid ? SymbolFrame{0.0f, 0.0f, 24.0f} : symbol.frame;
    const double scale = box.size / frame.side;
    std::string element = svgFormat("<g transform=\"translate({} {}) scale({}) translate({} {})\"",
                                     {box.left, box.top, scale, -double(frame.left), -double(frame.top)});
    if (symbol.kind != SymbolKind::Colour) element += " color=\"" + colourText(colour) + "\"";
    element += ">";
    element += symbol.drawing;
    element += "</g>";
    return element;
}

int softShadowRadius(int side) { return std::max(1, static_cast<int>(std::lround(side / 48.0))); }

int softShadowDrop(int side) { return std::max(1, static_cast<int>(std::lround(side / 40.0))); }

double softShadowDeviation(int side) {
    const double width = 2.0 * softShadowRadius(side) + 1.0;
    return std::sqrt((width * width - 1.0) / 6.0);
}

}  // namespace nano
