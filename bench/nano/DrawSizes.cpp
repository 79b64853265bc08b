// nano_draw_sizes MODEL PROMPT SEED OUTPUT_PREFIX: draws one icon (a default
// job) at 16, 128 and 1024 pixels into OUTPUT_PREFIX-16.png, -128.png and
// -1024.png, and its SVG at 256 pixels into OUTPUT_PREFIX.svg.

#include "diffusion/DiffusionEngine.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s MODEL PROMPT SEED OUTPUT_PREFIX\n", argv[0]);
        return 2;
    }
    // Setting the offscreen platform before QGuiApplication is created lets the tool run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::string error;
    auto engine = nano::DiffusionEngine::open(argv[1], nano::EngineSettings{2, STD_DEFAULT_RNG, DEFAULT}, error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    nano::GenerationRequest request;
    request.prompt = argv[2];
    // A seed that is not a number reads as 0 under atoll.
    request.seed = std::atoll(argv[3]);
    const std::string prefix = argv[4];
    // The one request is reused and only its size changes, so all three PNGs come from the same
    // prompt and seed.
    for (const int side : {16, 128, 1024}) {
        request.width = request.height = side;
        const auto pictures = engine->generate(request);
        // Any failed job or save ends the run with status 1, leaving the files already written.
        if (!pictures) return 1;
        const nano::Picture& picture = pictures->front();
        // The QImage reads the picture's pixels in place with a row stride of side × 3 bytes, so
        // the picture must stay alive until the save.
        const QImage image(picture.pixels.data(), side, side, side * 3, QImage::Format_RGB888);
        const std::string path = prefix + "-" + std::to_string(side) + ".png";
        if (!image.save(QString::fromStdString(path))) return 1;
        std::printf("wrote %s\n", path.c_str());
    }
    // The SVG is asked for at 256 pixels a side.
    request.width = request.height = 256;
    const auto svg = engine->generateSvg(request);
    if (!svg) return 1;
    std::ofstream(prefix + ".svg") << *svg;
    std::printf("wrote %s.svg\n", prefix.c_str());
    return 0;
}
