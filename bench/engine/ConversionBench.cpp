// Both image conversions against a memcpy of the engine buffer's bytes (the
// floor) and against a per-pixel pixel()/setPixel() loop.

#include "RatioReporter.h"
#include "SDImageConversion.h"

#include <cstring>
#include <vector>

namespace {

// Returns side × side × 3 bytes, three per pixel in row order, with the size computed in size_t;
// each byte is i × 31 cut to 8 bits, so byte 9 holds 279 − 256 = 23, which gives content that
// varies across the picture.
std::vector<uint8_t> engineBytes(int side)
{
    std::vector<uint8_t> bytes(size_t(side) * side * 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    return bytes;
}

// Builds the QImage input for the bitmap-to-engine benchmarks by running the engine bytes through
// SDImageToBitmap once, outside any timed loop.
QImage bitmap(int side)
{
    std::vector<uint8_t> bytes = engineBytes(side);
    return SDImageToBitmap(sd_image_t{uint32_t(side), uint32_t(side), 3, bytes.data()});
}

// Baseline cost of moving the same number of bytes with no per-pixel work; DoNotOptimize and
// ClobberMemory keep the copy from being dropped as an unread store.
void Memcpy(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::vector<uint8_t> source = engineBytes(side);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void EngineToBitmap(benchmark::State& state)
{
    const int side = int(state.range(0));
    std::vector<uint8_t> bytes = engineBytes(side);
    // The engine image is built once, so each iteration times only the conversion.
    const sd_image_t image{uint32_t(side), uint32_t(side), 3, bytes.data()};
    for (auto _ : state)
        benchmark::DoNotOptimize(SDImageToBitmap(image));
}

// Hand-written loop for comparison: one setPixel call per pixel, with alpha fixed at 0xFF.
void EngineToBitmapPerPixel(benchmark::State& state)
{
    const int side = int(state.range(0));
    std::vector<uint8_t> bytes = engineBytes(side);
    for (auto _ : state) {
        // The image is allocated inside the loop, so its allocation is timed too.
        QImage result(side, side, QImage::Format_ARGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Byte offset (x + y × side) × 3; at side 128, pixel x 2, y 1 starts at byte 390.
                const uint8_t* p = bytes.data() + (x + y * side) * 3;
                result.setPixel(x, y, qRgba(p[0], p[1], p[2], 0xFF));
            }
        benchmark::DoNotOptimize(result);
    }
}

void BitmapToEngine(benchmark::State& state)
{
    const QImage source = bitmap(int(state.range(0)));
    for (auto _ : state) {
        // A fresh OwnedSDImage each iteration, so every conversion fills an empty target.
        OwnedSDImage image;
        BitmapToSDImage(source, image);
        benchmark::DoNotOptimize(image.image.data);
    }
}

void BitmapToEnginePerPixel(benchmark::State& state)
{
    const QImage source = bitmap(int(state.range(0)));
    // The source is square, so its width is used for both dimensions.
    const int side = source.width();
    for (auto _ : state) {
        std::vector<uint8_t> bytes(size_t(side) * side * 3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb c = source.pixel(x, y);
                uint8_t* p = bytes.data() + (x + y * side) * 3;
                // QRgb packs 0xAARRGGBB, so shifts of 16, 8 and 0 take red, green and blue, and
                // alpha is dropped.
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
        benchmark::DoNotOptimize(bytes.data());
    }
}

} // namespace

// Each benchmark runs at 128 and 2048 pixels a side.
BENCHMARK(Memcpy)->Arg(128)->Arg(2048);
BENCHMARK(EngineToBitmap)->Arg(128)->Arg(2048);
BENCHMARK(EngineToBitmapPerPixel)->Arg(128)->Arg(2048);
BENCHMARK(BitmapToEngine)->Arg(128)->Arg(2048);
BENCHMARK(BitmapToEnginePerPixel)->Arg(128)->Arg(2048);

int main(int argc, char** argv)
{
    // Pairs each conversion with the memcpy run of the same side, by the names the registrations
    // above give, such as "EngineToBitmap/128" against "Memcpy/128".
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* side : {"128", "2048"})
        for (const char* measured : {"EngineToBitmap", "EngineToBitmapPerPixel", "BitmapToEngine", "BitmapToEnginePerPixel"})
            pairs.emplace_back(std::string(measured) + "/" + side, std::string("Memcpy/") + side);
    return runWithRatios(argc, argv, std::move(pairs));
}
