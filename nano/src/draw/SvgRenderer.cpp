/*
 * Draws SVG documents with librsvg onto cairo image surfaces: whole pictures in ARGB32, square
 * windows of a side x side picture in ARGB32 or A8 coverage, and horizontal bands of a document
 * parsed once. Each path parses, clears the buffer, wraps it in a surface, renders and flushes,
 * returning false or an empty optional when a step fails. librsvg is pinned in memory when this
 * library loads. prepareRenderer draws one small document once and records that in an atomic flag.
 */
#include "draw/SvgRenderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace nano {

namespace {

// Deleters that let unique_ptr hand each GLib or cairo object back to its release function.
struct HandleRelease {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

// librsvg registers its types with GObject, which is never unloaded; were
// librsvg unloaded with this library and loaded again, registering them again
// would abort the process (and what GLib set up when it was loaded would be
// lost). So librsvg, with the libraries it needs, stays loaded from the moment
// this library is.
bool keepLibrsvgLoaded() {
    Dl_info info{};
    // dladdr finds the shared object that holds rsvg_handle_new_from_data; without a file name
    // nothing is pinned.
    if (dladdr(reinterpret_cast<void*>(&rsvg_handle_new_from_data), &info) == 0 || !info.dli_fname) return false;
    // RTLD_NOLOAD only takes a reference to the already loaded library, and RTLD_NODELETE keeps it
    // from being unloaded by dlclose.
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

// Evaluated during static initialisation, when this library is loaded.
[[maybe_unused]] const bool librsvgKeptLoaded = keepLibrsvgLoaded();

// Set only once the warm-up render has finished.
std::atomic<bool> rendererPrepared{false};

using OwnedHandle = std::unique_ptr<RsvgHandle, HandleRelease>;

OwnedHandle parsed(std::string_view document) {
    GError* rawError = nullptr;
    // The size is passed, so the document need not end with a null; on failure the handle is null
    // and the error is freed unread.
    OwnedHandle handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(),
                                                 &rawError));
    std::unique_ptr<GError, ErrorRelease> error(rawError);
    return handle;
}

// Draws the parsed document fitted to viewport on a width x height surface of
// format over data, rows stride bytes apart, cleared first.
bool drawParsed(RsvgHandle* handle, int width, int height, const RsvgRectangle& viewport, cairo_format_t format,
                int stride, unsigned char* data) {
    // Cleared first because cairo draws over what is already there; the buffer must hold stride *
    // height bytes.
    std::fill_n(data, std::size_t(stride) * height, 0);
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create_for_data(data, format, width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        // The context is destroyed at the end of this block, before the surface is flushed.
        std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(surface.get()));
        GError* rawError = nullptr;
        const bool drawn = rsvg_handle_render_document(handle, cairo.get(), &viewport, &rawError);
        std::unique_ptr<GError, ErrorRelease> error(rawError);
        if (!drawn) return false;
    }
    // Flushing makes the surface's pixels final in data before the surface is destroyed.
    cairo_surface_flush(surface.get());
    return true;
}

bool drawInto(std::string_view document, int width, int height, const RsvgRectangle& viewport, cairo_format_t format,
              int stride, unsigned char* data) {
    const OwnedHandle handle = parsed(document);
    // Drawing is skipped when parsing returns no handle.
    return handle && drawParsed(handle.get(), width, height, viewport, format, stride, data);
}

RsvgRectangle squareViewport(int side, int left, int top) {
    // Lays the document out on a side x side square shifted by left and top: with side 64 and left
    // 16, the document's x 16 lands on pixel 0 of the window.
    return {-static_cast<double>(left), -static_cast<double>(top), static_cast<double>(side),
            static_cast<double>(side)};
}

}  // namespace

bool renderSvgPixels(std::string_view document, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint32_t>& pixels) {
    // cairo's ARGB32 is one native 32-bit word per pixel with premultiplied colour, rows 4 * width
    // bytes apart.
    pixels.resize(std::size_t{width} * height);
    return drawInto(document, static_cast<int>(width), static_cast<int>(height),
                    {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)}, CAIRO_FORMAT_ARGB32,
                    static_cast<int>(width * sizeof(std::uint32_t)), reinterpret_cast<unsigned char*>(pixels.data()));
}

bool renderSvgSquare(std::string_view document, int side, int left, int top, int size,
                     std::vector<std::uint32_t>& pixels) {
    // A size x size window of the side x side picture, one word per pixel.
    pixels.resize(std::size_t(size) * size);
    return drawInto(document, size, size, squareViewport(side, left, top), CAIRO_FORMAT_ARGB32,
                    size * static_cast<int>(sizeof(std::uint32_t)), reinterpret_cast<unsigned char*>(pixels.data()));
}

// A8 rows are padded to cairo's stride, so coverage rows can be more than size bytes apart.
int coverageStride(int size) { return cairo_format_stride_for_width(CAIRO_FORMAT_A8, size); }

bool renderSvgSquareCoverage(std::string_view document, int side, int left, int top, int size,
                             std::vector<std::uint8_t>& coverage) {
    coverage.resize(std::size_t(coverageStride(size)) * size);
    return drawInto(document, size, size, squareViewport(side, left, top), CAIRO_FORMAT_A8, coverageStride(size),
                    coverage.data());
}

struct ParsedSvg::Handle {
    OwnedHandle handle;
};

ParsedSvg::ParsedSvg(std::string_view document) {
    // When parsing fails, handle_ stays null and every drawBand returns false.
    if (OwnedHandle handle = parsed(document)) handle_ = std::make_unique<Handle>(Handle{std::move(handle)});
}

ParsedSvg::~ParsedSvg() = default;
// Defined here, where Handle is complete, since the unique_ptr's deleter needs its full type.
ParsedSvg::ParsedSvg(ParsedSvg&&) noexcept = default;
ParsedSvg& ParsedSvg::operator=(ParsedSvg&&) noexcept = default;

// Draws rows rows of the side x side picture from row top, with no new parsing.
bool ParsedSvg::drawBand(int side, int top, int rows, std::vector<std::uint32_t>& pixels) const {
    if (!handle_) return false;
    pixels.resize(std::size_t(side) * rows);
    return drawParsed(handle_->handle.get(), side, rows, squareViewport(side, 0, top), CAIRO_FORMAT_ARGB32,
                      side * static_cast<int>(sizeof(std::uint32_t)), reinterpret_cast<unsigned char*>(pixels.data()));
}

void prepareRenderer() {
    static std::once_flag once;
    // Concurrent callers wait until the first warm-up finishes; later calls return at once.
    std::call_once(once, [] {
        // The rendered result is discarded.
        renderSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><defs><linearGradient id=\"g\">"
                  "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></linearGradient>"
                  "</defs><g opacity=\"0.5\"><path d=\"M1 1h6v6z\" fill=\"url(#g)\" stroke=\"#000\"/></g>"
                  "<circle cx=\"4\" cy=\"4\" r=\"2\"/></svg>",
                  8, 8);
        rendererPrepared = true;
    });
}

// Returns an empty thread once prepared, else one running prepareRenderer; a std::jthread joins
// when destroyed, so its owner's scope waits for the warm-up.
std::jthread prepareRendererAside() { return rendererPrepared ? std::jthread() : std::jthread(prepareRenderer); }

std::optional<RenderedSvg> renderSvg(std::string_view document, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint32_t> pixels;
    if (!renderSvgPixels(document, width, height, pixels)) return std::nullopt;
    // Colour holds three floats per pixel in 0..255, and alpha one float in 0..1.
    RenderedSvg result{width, height, std::vector<float>(pixels.size() * 3), std::vector<float>(pixels.size())};
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const std::uint32_t argb = pixels[p];
        // The top byte of each word is alpha.
        result.alpha[p] = static_cast<float>(argb >> 24) / 255.0f;
        // Colours stay as cairo's premultiplied values; they are not divided by alpha.
        result.colour[p * 3 + 0] = static_cast<float>((argb >> 16) & 0xFF);
        result.colour[p * 3 + 1] = static_cast<float>((argb >> 8) & 0xFF);
        result.colour[p * 3 + 2] = static_cast<float>(argb & 0xFF);
    }
    return result;
}

}  // namespace nano
