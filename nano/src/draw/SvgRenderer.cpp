#include "draw/SvgRenderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <dlfcn.h>

#include <memory>

namespace nano {

namespace {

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
    if (dladdr(reinterpret_cast<void*>(&rsvg_handle_new_from_data), &info) == 0 || !info.dli_fname) return false;
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

[[maybe_unused]] const bool librsvgKeptLoaded = keepLibrsvgLoaded();

}  // namespace

std::optional<RenderedSvg> renderSvg(std::string_view document, std::uint32_t width, std::uint32_t height) {
    GError* rawError = nullptr;
    std::unique_ptr<RsvgHandle, HandleRelease> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(document.data()), document.size(), &rawError));
    std::unique_ptr<GError, ErrorRelease> error(rawError);
    if (!handle) return std::nullopt;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(surface.get()));
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        rawError = nullptr;
        const bool drawn = rsvg_handle_render_document(handle.get(), cairo.get(), &viewport, &rawError);
        error.reset(rawError);
        if (!drawn) return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    RenderedSvg result{width, height, std::vector<float>(std::size_t{width} * height * 3),
                       std::vector<float>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            const std::size_t p = std::size_t(y) * width + x;
            result.alpha[p] = static_cast<float>(argb >> 24) / 255.0f;
            result.colour[p * 3 + 0] = static_cast<float>((argb >> 16) & 0xFF);
            result.colour[p * 3 + 1] = static_cast<float>((argb >> 8) & 0xFF);
            result.colour[p * 3 + 2] = static_cast<float>(argb & 0xFF);
        }
    }
    return result;
}

}  // namespace nano
