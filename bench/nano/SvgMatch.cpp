// nano_svg_match MODEL PROMPTS_FILE [SEEDS] [SHEET_PNG]: how closely nano's
// SVG, drawn by QtSvg and by librsvg, matches txt2img's picture at 256
// pixels (mean absolute difference per channel, 0..255): over every prompt of
// PROMPTS_FILE with SEEDS seeds (default 4) in a default job, and over every
// emoji of the model as the main symbol of a plain rounded tile. Prints the
// worst and median for each renderer, how many exceed 3 levels, and the
// emoji that do; SHEET_PNG gets the emoji QtSvg draws least like the picture,
// QtSvg's drawing beside librsvg's.

#include "draw/CompositionSvg.h"
#include "draw/Composer.h"
#include "PictureComparison.h"
#include "SheetInput.h"
#include "SvgPictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// Side in pixels shared by the generated pictures, both SVG renderings and the composed emoji;
// imageOf assumes RGB rows of exactly this side.
constexpr int kSide = 256;
// A drawing differing by more than this many levels on average counts as above the limit; emoji
// where either renderer exceeds it are printed on their own line.
constexpr double kMostDifference = 3.0;
// At most this many QtSvg/librsvg pairs are kept for the sheet, which with six pairs a row gives
// at most 8 rows.
constexpr std::size_t kSheetPairs = 48;

using Bytes = std::vector<std::uint8_t>;
using nano::testing::librsvgPicture;
using nano::testing::meanDifference;
using nano::testing::qtSvgPicture;

// copy() gives the image its own pixels, so it stays valid after rgb is freed.
QImage imageOf(const Bytes& rgb) { return QImage(rgb.data(), kSide, kSide, kSide * 3, QImage::Format_RGB888).copy(); }

// For each renderer, the mean difference of each drawing paired with a label naming its prompt and
// seed or its emoji.
struct Differences {
    std::vector<std::pair<double, std::string>> qtSvg, librsvg;

    // Sorts each list ascending in place, so back() is the worst and the element at size/2 is the
    // median (the upper of the middle two for an even count, e.g. index 2 of 4).
    void print(const char* what) {
        for (auto* values : {&qtSvg, &librsvg}) {
            std::sort(values->begin(), values->end());
            const auto above = [&](double levels) {
                // Strictly greater: a drawing exactly 3.00 levels off is not counted above 3.
                return std::count_if(values->begin(), values->end(), [&](const auto& d) { return d.first > levels; });
            };
            std::printf("%s, %s: %zu drawn, %td above %.0f levels (%td above 1), worst %.2f (%s), median %.2f\n",
                        what, values == &qtSvg ? "QtSvg" : "librsvg", values->size(), above(kMostDifference),
                        kMostDifference, above(1.0),
                        values->back().first, values->back().second.c_str(), (*values)[values->size() / 2].first);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODEL PROMPTS_FILE [SEEDS] [SHEET_PNG]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const auto engine = openEngineOrExit(argv[1]);
    const QStringList prompts = readPromptsOrExit(argv[2]);
    const int seeds = argc > 3 ? std::atoi(argv[3]) : 4;

    Differences prompted;
    nano::GenerationRequest request;
    request.width = request.height = kSide;
    // Seeds run from 0, so the default of 4 draws seeds 0 to 3 for each prompt.
    for (const QString& prompt : prompts)
        for (int seed = 0; seed < seeds; ++seed) {
            request.prompt = prompt.toStdString();
            request.seed = seed;
            const auto pictures = engine->generate(request);
            const auto svg = engine->generateSvg(request);
            // A failed generation ends the program with status 1, before anything for the prompts
            // is printed.
            if (!pictures || !svg) return 1;
            const std::string label = request.prompt + ", seed " + std::to_string(seed);
            prompted.qtSvg.emplace_back(meanDifference(qtSvgPicture(*svg, kSide), pictures->front().pixels), label);
            prompted.librsvg.emplace_back(meanDifference(librsvgPicture(*svg, kSide), pictures->front().pixels), label);
        }
    prompted.print("prompts");

    const nano::PartsModel& model = engine->model();
    nano::Composer composer(model);
    Differences emoji;
    std::vector<std::tuple<double, Bytes, Bytes>> unlike;  // the QtSvg difference, both drawings
    for (std::uint32_t symbol = 0; symbol < model.symbolCount(); ++symbol) {
        // Only symbols whose source is 0 are measured.
        if (model.symbol(symbol).source != 0) continue;
        nano::Composition composition;
        composition.symbol = symbol;
        // Everything but the symbol keeps the Composition defaults, giving the plain tile the
        // emoji sits on.
        const auto picture = composer.composePicture(composition, kSide);
        const std::string svg = nano::compositionSvg(composition, model, kSide);
        Bytes qtSvg = qtSvgPicture(svg, kSide), librsvg = librsvgPicture(svg, kSide);
        const std::string name(model.symbol(symbol).name);
        emoji.qtSvg.emplace_back(meanDifference(qtSvg, picture), name);
        emoji.librsvg.emplace_back(meanDifference(librsvg, picture), name);
        // The drawings are moved only after meanDifference has read them.
        unlike.emplace_back(emoji.qtSvg.back().first, std::move(qtSvg), std::move(librsvg));
        // Sorting descending after each insertion and dropping the last keeps the 48 largest QtSvg
        // differences: with 48 held, a 49th smaller than all of them is the one dropped.
        std::sort(unlike.begin(), unlike.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
        if (unlike.size() > kSheetPairs) unlike.pop_back();
        if (std::max(emoji.qtSvg.back().first, emoji.librsvg.back().first) <= kMostDifference) continue;
        std::printf("%.2f %.2f %s\n", emoji.qtSvg.back().first, emoji.librsvg.back().first, name.c_str());
    }
    emoji.print("emoji");

    if (argc > 4) {
        constexpr int kCell = 128, kPairsPerRow = 6;
        // Rounds up: 48 pairs give 8 rows, 7 pairs give 2.
        const int rows = (static_cast<int>(unlike.size()) + kPairsPerRow - 1) / kPairsPerRow;
        // Each pair takes two 128-pixel cells side by side, so the sheet is 1536 pixels wide.
        QImage sheet(kCell * 2 * kPairsPerRow, kCell * rows, QImage::Format_RGB888);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        // The 256-pixel drawings are shrunk into 128-pixel cells, so smooth scaling is asked for.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (std::size_t i = 0; i < unlike.size(); ++i) {
            const int x = static_cast<int>(i % kPairsPerRow) * kCell * 2, y = static_cast<int>(i / kPairsPerRow) * kCell;
            // QtSvg's drawing on the left, librsvg's on the right.
            painter.drawImage(QRect(x, y, kCell, kCell), imageOf(std::get<1>(unlike[i])));
            painter.drawImage(QRect(x + kCell, y, kCell, kCell), imageOf(std::get<2>(unlike[i])));
        }
        painter.end();
        // Failing to write the sheet gives exit status 1.
        if (!sheet.save(argv[4])) return 1;
    }
    return 0;
}
