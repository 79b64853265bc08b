// nano_small_edges MODEL PROMPTS_FILE [COUNT [OUTPUT_DIR]]: how crisply the
// first COUNT prompts (default 40) of PROMPTS_FILE, seeds 1 and 2, are drawn at
// 16, 24 and 32 pixels, read from the pictures alone:
// - blurred: the share of the symbol's edge pixels that lie between their two
//   opposite neighbours, 15 to 85% of the way from one to the other: an edge
//   that falls inside a pixel. An edge pixel of the symbol has, left and right
//   or above and below, one neighbour of the tile's own colour (the engine's
//   background layer, within 6 levels) and one over 60 levels from it, all
//   three on the tile (opaque in the icon layer);
// - steps: the step-weighted mean step between neighbouring pixels, in levels
//   of 255 (sum of squared steps over sum of steps, each the largest channel
//   difference): near 1 when edges are single whole steps, lower when they are
//   spread over several pixels;
// - rim: pixels of the icon layer at least half opaque within 12 levels of the
//   engine's background grey, next to a transparent pixel.
// With OUTPUT_DIR, each icon layer is written there as SIDE-PROMPTNUMBER-SEED.png.
// The five most blurred pictures of each side are listed.

#include "draw/Picture.h"
#include "SheetInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kEdgeStep = 60, kTileLike = 6;
constexpr double kLeastBetween = 0.15, kMostBetween = 0.85;
constexpr int kBackground = 0xF0, kNearBackground = 12;

struct Figures {
    long edges = 0, blurred = 0;
    double stepSquares = 0, steps = 0;
    long rim = 0;
};

int channel(const nano::Picture& picture, int x, int y, int k) {
    return picture.pixels[(std::size_t(y) * picture.width + x) * picture.channels + k];
}

int step(const nano::Picture& picture, int x0, int y0, int x1, int y1) {
    int most = 0;
    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(channel(picture, x0, y0, k) - channel(picture, x1, y1, k)));
    return most;
}

int difference(const nano::Picture& picture, const nano::Picture& tile, int x, int y) {
    int most = 0;
    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(channel(picture, x, y, k) - channel(tile, x, y, k)));
    return most;
}

// Whether a and b are the tile and the symbol, one each.
bool symbolEdge(const nano::Picture& picture, const nano::Picture& tile, int ax, int ay, int bx, int by) {
    const int a = difference(picture, tile, ax, ay), b = difference(picture, tile, bx, by);
    return (a <= kTileLike && b > kEdgeStep) || (b <= kTileLike && a > kEdgeStep);
}

// Whether pixel (x, y) lies part of the way from a to b, in every channel alike.
bool between(const nano::Picture& picture, int x, int y, int ax, int ay, int bx, int by) {
    double along = 0, across = 0;
    for (int k = 0; k < 3; ++k) {
        const double a = channel(picture, ax, ay, k), b = channel(picture, bx, by, k), p = channel(picture, x, y, k);
        along += (p - a) * (b - a);
        across += (b - a) * (b - a);
    }
    const double t = along / across;
    return t >= kLeastBetween && t <= kMostBetween;
}

void measurePicture(const nano::Picture& picture, const nano::Picture& tile, const nano::Picture& icon,
                    Figures& figures) {
    const int side = int(picture.width);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (x + 1 < side) {
                const int s = step(picture, x, y, x + 1, y);
                figures.stepSquares += double(s) * s;
                figures.steps += s;
            }
            if (y + 1 < side) {
                const int s = step(picture, x, y, x, y + 1);
                figures.stepSquares += double(s) * s;
                figures.steps += s;
            }
            if (x == 0 || y == 0 || x + 1 == side || y + 1 == side) continue;
            const auto onTile = [&](int px, int py) { return channel(icon, px, py, 3) == 255; };
            if (!onTile(x, y)) continue;
            const bool across = onTile(x - 1, y) && onTile(x + 1, y) && symbolEdge(picture, tile, x - 1, y, x + 1, y);
            const bool down = onTile(x, y - 1) && onTile(x, y + 1) && symbolEdge(picture, tile, x, y - 1, x, y + 1);
            if (!across && !down) continue;
            ++figures.edges;
            figures.blurred += (across && between(picture, x, y, x - 1, y, x + 1, y)) ||
                               (down && between(picture, x, y, x, y - 1, x, y + 1));
        }
}

void measureIconLayer(const nano::Picture& icon, Figures& figures) {
    const int side = int(icon.width);
    const auto alpha = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= side || y >= side) return 0;
        return channel(icon, x, y, 3);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (alpha(x, y) < 128) continue;
            bool grey = true;
            for (int k = 0; k < 3; ++k) grey = grey && std::abs(channel(icon, x, y, k) - kBackground) <= kNearBackground;
            const bool besideClear = alpha(x - 1, y) == 0 || alpha(x + 1, y) == 0 || alpha(x, y - 1) == 0 ||
                                     alpha(x, y + 1) == 0;
            figures.rim += grey && besideClear;
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODEL PROMPTS_FILE [COUNT [OUTPUT_DIR]]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int count = argc > 3 ? std::atoi(argv[3]) : 40;
    const QString output = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (!output.isEmpty()) QDir().mkpath(output);
    const auto engine = openEngineOrExit(argv[1]);
    const QStringList prompts = readPromptsOrExit(argv[2], count);
    std::printf("side  blurred edge pixels  steps  rim pixels of the background grey\n");
    for (const int side : {16, 24, 32}) {
        Figures figures;
        std::vector<std::pair<double, std::string>> blurredPictures;
        for (int row = 0; row < prompts.size(); ++row)
            for (const int seed : {1, 2}) {
                nano::GenerationRequest request;
                request.prompt = prompts[row].toStdString();
                request.seed = seed;
                request.width = request.height = side;
                const auto pictures = engine->generate(request);
                const auto icon = engine->generateLayer(request, nano::PictureLayer::Icon);
                const auto tile = engine->generateLayer(request, nano::PictureLayer::Background);
                if (!pictures || !icon || !tile) return 1;
                const Figures before = figures;
                measurePicture(pictures->front(), *tile, *icon, figures);
                blurredPictures.emplace_back(double(figures.blurred - before.blurred) /
                                                 std::max(1L, figures.edges - before.edges),
                                             prompts[row].toStdString() + " " + std::to_string(seed));
                measureIconLayer(*icon, figures);
                if (!output.isEmpty())
                    QImage(icon->pixels.data(), side, side, side * 4, QImage::Format_RGBA8888)
                        .save(QStringLiteral("%1/%2-%3-%4.png")
                                  .arg(output)
                                  .arg(side)
                                  .arg(row, 2, 10, QLatin1Char('0'))
                                  .arg(seed));
            }
        std::printf("%4d  %5.1f%% of %6ld      %.3f  %ld\n", side, 100.0 * figures.blurred / std::max(1L, figures.edges),
                    figures.edges, figures.stepSquares / std::max(1.0, figures.steps) / 255.0, figures.rim);
        std::sort(blurredPictures.rbegin(), blurredPictures.rend());
        std::printf("      most blurred:");
        for (std::size_t k = 0; k < std::min<std::size_t>(5, blurredPictures.size()); ++k)
            std::printf(" %s %.0f%%;", blurredPictures[k].second.c_str(), 100 * blurredPictures[k].first);
        std::printf("\n");
    }
    return 0;
}
