#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace nano {

// An SVG document drawn at width x height: premultiplied colour (0..255) and
// alpha (0..1) planes, row by row from the top.
struct RenderedSvg {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> colour;  // 3 per pixel
    std::vector<float> alpha;
};

// Draws the document with librsvg and cairo, its viewBox fitted to the size.
// Nothing when the document does not parse or draw.
std::optional<RenderedSvg> renderSvg(std::string_view document, std::uint32_t width, std::uint32_t height);

// Draws a small document of paths, a gradient and a group once per process:
// librsvg, GLib and cairo set themselves up on their first drawing, which
// takes many times as long as any later one.
void prepareRenderer();
// prepareRenderer on a thread of its own; no thread once it has run.
std::jthread prepareRendererAside();

// Draws the document on width x height premultiplied ARGB words (cairo's
// ARGB32, row by row), reusing pixels' memory. False when it does not parse
// or draw.
bool renderSvgPixels(std::string_view document, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint32_t>& pixels);
// Draws the square of size pixels from (left, top) of the document drawn
// side x side, the same way, on size x size words.
bool renderSvgSquare(std::string_view document, int side, int left, int top, int size,
                     std::vector<std::uint32_t>& pixels);
// The same square's coverage alone (0..255), size rows of coverageStride(size)
// bytes (cairo's A8).
bool renderSvgSquareCoverage(std::string_view document, int side, int left, int top, int size,
                             std::vector<std::uint8_t>& coverage);
int coverageStride(int size);

// A document parsed once, to be drawn in parts. Not to be drawn from two
// threads at once.
class ParsedSvg {
public:
    // Empty (false) when the document does not parse.
    explicit ParsedSvg(std::string_view document);
    ~ParsedSvg();
    ParsedSvg(ParsedSvg&&) noexcept;
    ParsedSvg& operator=(ParsedSvg&&) noexcept;
    explicit operator bool() const { return handle_ != nullptr; }

    // Draws the band of rows top..top + rows - 1 of the document drawn
    // side x side on side x rows premultiplied ARGB words, as renderSvgSquare
    // draws a square. False when it does not draw.
    bool drawBand(int side, int top, int rows, std::vector<std::uint32_t>& pixels) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace nano
