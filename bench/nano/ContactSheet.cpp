// nano_contact_sheet MODEL PROMPTS_FILE OUTPUT_PNG [SEEDS]: draws every prompt
// of PROMPTS_FILE (one a line; "car -- red" gives "car" the negative prompt
// "red") with SEEDS seeds (default 4) in a default job,
// writes them as a contact sheet (one row a prompt, labelled) and prints, per
// prompt and in total: how many visibly different icons the seeds gave and the
// smallest mean absolute difference between an output and the source pictures
// of its candidate symbols, drawn over the same background at the sizes and
// places a composition uses and at the full picture size.

#include "api/Callbacks.h"
#include "compose/CandidateSet.h"
#include "compose/CompositionColours.h"
#include "diffusion/DiffusionEngine.h"
#include "prompt/PromptReader.h"
#include "SheetInput.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

constexpr double kVisiblyDifferent = 6.0;  // mean absolute difference, 0..255

double meanAbsoluteDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

// A source part drawn in its own colours (black for a glyph) over the background.
std::vector<std::uint8_t> sourcePicture(const nano::PartsModel& model, std::uint32_t symbol, int at, int size) {
    const int side = static_cast<int>(model.pictureSide());
    const std::string document = nano::svgStart(side) + "<rect width=\"100%\" height=\"100%\" fill=\"" +
                                 nano::colourText(nano::backgroundColour(model.background())) + "\"/>" +
                                 nano::symbolElement(model.symbol(symbol), {double(at), double(at), double(size)},
                                                     false, nano::Rgb{0, 0, 0}) +
                                 nano::kSvgEnd;
    const auto picture = nano::renderSvg(document, side, side);
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(picture->colour[i], 0.0f, 255.0f)));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MODEL PROMPTS_FILE OUTPUT_PNG [SEEDS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int seeds = argc > 4 ? std::atoi(argv[4]) : 4;
    const auto engine = openEngineOrExit(argv[1]);
    const QStringList prompts = readPromptsOrExit(argv[2]);

    const int side = 128, label = 150, gap = 4;
    QImage sheet(label + seeds * (side + gap), int(prompts.size()) * (side + gap), QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    int varied = 0;
    double smallestDifference = 1e9;
    const nano::PartsModel& model = engine->model();
    // Keeps the description of the last image drawn.
    std::string described;
    nano::setLogCallback(
        [](int32_t, const char* text, void* data) {
            if (std::string_view(text).starts_with("image: ")) *static_cast<std::string*>(data) = text;
        },
        &described);
    for (qsizetype row = 0; row < prompts.size(); ++row) {
        // "car -- red": the prompt "car" with the negative prompt "red".
        const QStringList parts = prompts[row].split(" -- ");
        const std::string prompt = parts[0].toStdString();
        nano::GenerationRequest request;
        request.prompt = prompt;
        request.negativePrompt = parts.value(1).toStdString();
        std::vector<std::vector<std::uint8_t>> outputs;
        std::vector<std::string> descriptions;
        for (int s = 0; s < seeds; ++s) {
            request.seed = 1000 + s;
            outputs.push_back(engine->generate(request)->front().pixels);
            descriptions.push_back(described);
        }
        // Clusters of pictures that are not visibly different.
        std::vector<std::size_t> distinct;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            bool same = false;
            for (std::size_t j : distinct) same |= meanAbsoluteDifference(outputs[i], outputs[j]) < kVisiblyDifferent;
            if (!same) distinct.push_back(i);
        }
        varied += distinct.size() >= 3;
        const nano::PromptReading reading = nano::readPrompt(prompt, model);
        std::set<std::uint32_t> symbols;
        for (int s = 0; s < seeds; ++s)
            for (const auto& candidate : nano::enumerateCandidates(reading, {}, 7.0, model, 1000 + s)) {
                symbols.insert(candidate.composition.symbol);
                if (candidate.composition.hasBadge()) symbols.insert(candidate.composition.badge);
            }
        double nearest = 1e9;
        std::size_t nearestOutput = 0;
        for (std::uint32_t symbol : symbols)
            for (const auto& [at, size] : {std::pair{16, 96}, std::pair{24, 80}, std::pair{16, 72}, std::pair{0, 128}}) {
                const auto source = sourcePicture(model, symbol, at, size);
                for (std::size_t o = 0; o < outputs.size(); ++o)
                    if (const double difference = meanAbsoluteDifference(outputs[o], source); difference < nearest) {
                        nearest = difference;
                        nearestOutput = o;
                    }
            }
        smallestDifference = std::min(smallestDifference, nearest);
        std::printf("%-28s distinct %zu of %d, nearest source difference %.1f (%s)\n", prompt.c_str(),
                    distinct.size(), seeds, nearest, descriptions[nearestOutput].c_str());
        for (int s = 0; s < seeds; ++s) std::printf("    seed %d: %s", 1000 + s, descriptions[s].c_str());

        const int y = int(row) * (side + gap);
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, y, label - 8, side), Qt::AlignVCenter | Qt::TextWordWrap, prompts[row]);
        for (int s = 0; s < seeds; ++s) {
            const QImage image(outputs[s].data(), side, side, side * 3, QImage::Format_RGB888);
            painter.drawImage(label + s * (side + gap), y, image);
        }
    }
    painter.end();
    sheet.save(argv[3]);
    std::printf("%d of %lld prompts give at least 3 visibly different icons; smallest nearest-source difference %.1f\n",
                varied, static_cast<long long>(prompts.size()), smallestDifference);
    return 0;
}
