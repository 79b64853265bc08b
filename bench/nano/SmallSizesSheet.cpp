// nano_small_sheet MODEL PROMPTS_FILE OUTPUT_PNG [COUNT [SEED]]: for the first
// COUNT prompts (default 40) of PROMPTS_FILE, one a line, draws SEED (default
// 1000) natively at 16 and 32 pixels and, beside each, the 128 pixel picture
// scaled down to that size; every picture is shown enlarged 4 times, pixel for
// pixel, so that the sheet can be judged by eye.

#include "diffusion/DiffusionEngine.h"
#include "draw/Resampler.h"
#include "SheetInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kZoom = 4;

QImage imageOf(const nano::Picture& picture) {
    return QImage(picture.pixels.data(), int(picture.width), int(picture.height), int(picture.width) * 3,
                  QImage::Format_RGB888)
        .copy();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MODEL PROMPTS_FILE OUTPUT_PNG [COUNT [SEED]]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int count = argc > 4 ? std::atoi(argv[4]) : 40;
    const std::int64_t seed = argc > 5 ? std::atoll(argv[5]) : 1000;
    const auto engine = openEngineOrExit(argv[1]);
    const QStringList prompts = readPromptsOrExit(argv[2], count);

    const int label = 130, gap = 6, cell = 32 * kZoom;
    const int columns = 4;  // 16 native, 16 scaled down, 32 native, 32 scaled down
    QImage sheet(label + columns * (cell + gap), 24 + int(prompts.size()) * (cell + gap), QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    const char* headings[columns] = {"16 native", "16 from 128", "32 native", "32 from 128"};
    for (int c = 0; c < columns; ++c) painter.drawText(label + c * (cell + gap), 16, headings[c]);
    for (int row = 0; row < prompts.size(); ++row) {
        nano::GenerationRequest request;
        request.prompt = prompts[row].toStdString();
        request.seed = seed;
        const nano::Picture large = engine->generate(request)->front();
        const int y = 24 + row * (cell + gap);
        painter.drawText(QRect(4, y, label - 8, cell), Qt::AlignVCenter | Qt::TextWordWrap, prompts[row]);
        int column = 0;
        for (const int side : {16, 32}) {
            request.width = request.height = side;
            const nano::Picture native = engine->generate(request)->front();
            const nano::Picture scaled = nano::resample(large, side, side, nano::ResampleFilter{}, false);
            for (const nano::Picture* picture : {&native, &scaled}) {
                const QImage zoomed = imageOf(*picture).scaled(side * kZoom, side * kZoom, Qt::IgnoreAspectRatio,
                                                                Qt::FastTransformation);
                painter.drawImage(label + column++ * (cell + gap), y, zoomed);
            }
        }
    }
    painter.end();
    sheet.save(argv[3]);
    std::printf("wrote %s: %lld prompts at 16 and 32 pixels, native and scaled down from 128\n", argv[3],
                static_cast<long long>(prompts.size()));
    return 0;
}
