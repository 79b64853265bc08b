/*
 * Turns a QImage into a one-frame GIF held in memory. Pixels are split into red, green and blue
 * planes plus a transparency flag, and giflib's quantiser reduces the planes to a palette. The
 * indices of pixels under half opacity are then overwritten with the reserved transparent index.
 * The encoder writes through appendToArray into a QByteArray, and the two unique_ptr wrappers free
 * the giflib file and colour map on every early return; any failing giflib call gives an empty
 * array.
 */
#include "GifEncoder.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

constexpr int PaletteBits = 8;
// One colour fewer than the 256 entries PaletteBits allows, so the quantiser never hands out index
// 255, which TransparentIndex keeps for transparency.
constexpr int OpaqueColours = 255;
constexpr GifByteType TransparentIndex = 255;

struct GifFileCloser {
    void operator()(GifFileType* gif) const
    {
        // A close done only to free the file has no use for its error code, so it is discarded.
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifFileCloser>;

struct ColorMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, ColorMapFree>;

// Output function for EGifOpen: UserData is the QByteArray given to EGifOpen, and returning the
// whole length reports every byte as written.
int appendToArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Graphic control extension naming TransparentIndex as transparent.
bool putTransparency(GifFileType* gif)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = TransparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
}

} // namespace

QByteArray EncodeGif(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    if (width <= 0 || height <= 0)
        return {};
    const size_t count = size_t(width) * size_t(height);

    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    std::vector<bool> transparent(count);
    bool anyTransparent = false;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            red[i] = GifByteType(qRed(line[x]));
            green[i] = GifByteType(qGreen(line[x]));
            blue[i] = GifByteType(qBlue(line[x]));
            // Alpha 0 to 127 counts as transparent and 128 to 255 as opaque; a transparent pixel's
            // colour still feeds the quantiser.
            transparent[i] = qAlpha(line[x]) < 128;
            anyTransparent = anyTransparent || transparent[i];
        }
    }

    ColorMap palette(GifMakeMapObject(1 << PaletteBits, nullptr));
    if (!palette)
        return {};
    int colours = OpaqueColours;
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &colours, red.data(), green.data(), blue.data(),
                          indices.data(), palette->Colors) != GIF_OK)
        return {};
    for (size_t i = 0; i < count; ++i)
        if (transparent[i])
            indices[i] = TransparentIndex;

    QByteArray gifBytes;
    int error = 0;
    GifFile gif(EGifOpen(&gifBytes, appendToArray, &error));
    if (!gif)
        return {};
    // GIF89a is needed only for the graphic control extension, so without transparency the older
    // version is written.
    EGifSetGifVersion(gif.get(), anyTransparent);
    if (EGifPutScreenDesc(gif.get(), width, height, PaletteBits, 0, palette.get()) != GIF_OK)
        return {};
    if (anyTransparent && !putTransparency(gif.get()))
        return {};
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) != GIF_OK)
        return {};
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif.get(), indices.data() + size_t(y) * size_t(width), width) != GIF_OK)
            return {};
    // Released first so the deleter does not close the file a second time; this close flushes the
    // last data into gifBytes.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK)
        return {};
    return gifBytes;
}
