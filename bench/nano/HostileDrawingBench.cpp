// Jobs on a model whose drawings sit at the bounds the model reader allows
// (bytes, path data, elements, nesting), built to be as costly to draw as
// those bounds let them be, side by side with a normal job on the built model,
// at 128 and at 1024 pixels a side; and the built model's own largest drawings
// against the same normal job. Every job draws anew: each side takes two
// prompts in turn, naming two drawings that differ, with a new seed each time.
//
// The drawings, on the builder's 24-unit frame:
//   dashes  circles stroked with the shortest dashes, as many as allowed;
//   groups  groups nested to the deepest level, then group after group over a
//           frame-filling rectangle painted with a radial gradient, up to the
//           most elements, the first with an opacity and a clip path each, as
//           many as allowed;
//   paths   the most elements, each a path over the whole frame painted with
//           a gradient at half opacity (the first with an opacity of their
//           own, as many as allowed), sharing out the path data.

#include "../RatioReporter.h"
#include "diffusion/DiffusionEngine.h"
#include "model/DrawingCheck.h"
#include "model/ModelWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kThreads = 2;

// A zigzag of corner-to-corner lines ("L24 24L0 0"), shifted by variant so
// two drawings differ, of about pathBytes bytes.
std::string zigzag(std::size_t pathBytes, int variant) {
    std::string d = "M";
    d += std::to_string(variant);
    d += " 0";
    while (d.size() + 12 <= pathBytes) d += "L24 24L0 0";
    return d;
}

// Circles about the frame's corner: as many of the shortest dashes as the
// bound lets through (each circle counts 8 x 12 / 0.5 = 192 of 1,024), each
// stroke drawing about 150 of them.
std::string dashes(int variant) {
    std::string drawing;
    for (std::size_t k = 0; (k + 1) * 192 <= nano::kMostDashes; ++k)
        drawing += "<circle cx=\"0\" cy=\"0\" r=\"" + std::to_string(12 - variant) +
                   "\" fill=\"none\" stroke=\"#204080\" stroke-width=\"2\" stroke-dasharray=\"0.5\"/>";
    return drawing;
}

std::string gradientDefs(int variant) {
    return "<defs><radialGradient id=\"r\" cx=\"12\" cy=\"12\" r=\"" + std::to_string(12 + variant) +
           "\" gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\" stop-color=\"#ff8000\"/>"
           "<stop offset=\"1\" stop-color=\"#0040ff\"/></radialGradient>"
           "<clipPath id=\"c\"><circle cx=\"12\" cy=\"12\" r=\"11\"/></clipPath></defs>";
}

std::string groups(int variant) {
    std::string drawing = gradientDefs(variant);
    std::size_t elements = 6, layers = 0;
    const std::string open = "<g opacity=\"0.9\" clip-path=\"url(#c)\">";
    const std::string plainOpen = "<g>";
    const std::string rect = "<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\" fill=\"url(#r)\"/>";
    const auto nextOpen = [&] {
        if (layers + 2 > nano::kMostLayers) return plainOpen;
        layers += 2;
        return open;
    };
    for (std::size_t depth = 0; depth + 1 < nano::kMostDrawingDepth; ++depth, ++elements) drawing += nextOpen();
    while (elements + 2 <= nano::kMostDrawingElements) {
        drawing += nextOpen() + rect + "</g>";
        elements += 2;
    }
    for (std::size_t depth = 0; depth + 1 < nano::kMostDrawingDepth; ++depth) drawing += "</g>";
    return drawing;
}

std::string paths(int variant) {
    std::string drawing = gradientDefs(variant);
    const std::size_t count = nano::kMostDrawingElements - 6;
    const std::string layered = "<path opacity=\"0.5\" fill=\"url(#r)\" stroke=\"#000\" stroke-width=\"1\" d=\"";
    const std::string plain = "<path fill=\"url(#r)\" fill-opacity=\"0.5\" stroke=\"#000\" stroke-width=\"1\" d=\"";
    const std::string tail = "\"/>";
    const std::size_t pathBytes =
        std::min(nano::kMostPathDataBytes / count,
                 (nano::kMostDrawingBytes - drawing.size()) / count - std::max(layered.size(), plain.size()) - tail.size());
    for (std::size_t k = 0; k < count; ++k)
        drawing += (k < nano::kMostLayers ? layered : plain) + zigzag(pathBytes, variant) + tail;
    return drawing;
}

// Each drawing in two variants, named by two plain words.
struct Drawing {
    const char* name;
    std::string (*make)(int variant);
    const char* words[2];
};
constexpr Drawing kDrawings[] = {{"dashes", dashes, {"anvil", "barrel"}},
                                 {"groups", groups, {"canoe", "dagger"}},
                                 {"paths", paths, {"easel", "funnel"}}};

std::string writeHostileModel() {
    nano::ModelContent content;
    content.sources = {{"bench", "MIT"}};
    for (const Drawing& drawing : kDrawings) {
        for (int variant = 0; variant < 2; ++variant) {
            nano::ModelSymbol symbol;
            symbol.name = drawing.words[variant];
            symbol.kind = nano::SymbolKind::Colour;
            symbol.drawing = drawing.make(variant);
            if (const std::string fault = nano::drawingFault(symbol.drawing); !fault.empty()) {
                std::fprintf(stderr, "%s: %s\n", symbol.name.c_str(), fault.c_str());
                std::exit(1);
            }
            content.terms[symbol.name].emplace(static_cast<std::uint32_t>(content.symbols.size()), 1.0f);
            content.symbols.push_back(std::move(symbol));
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("hostile-drawings-" + std::to_string(getpid()) + ".ckpt")).string();
    if (!nano::writeModel(content, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

std::unique_ptr<nano::DiffusionEngine> openEngine(const std::string& path) {
    std::string error;
    auto engine = nano::DiffusionEngine::open(path, nano::EngineSettings{kThreads, STD_DEFAULT_RNG, DEFAULT}, error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return engine;
}

nano::DiffusionEngine& builtModel() {
    static const auto engine = openEngine(NANO_MODEL_FILE);
    return *engine;
}

nano::DiffusionEngine& hostileModel() {
    static const auto engine = [] {
        const std::string path = writeHostileModel();
        auto opened = openEngine(path);
        std::filesystem::remove(path);
        return opened;
    }();
    return *engine;
}

void runJobs(benchmark::State& state, nano::DiffusionEngine& engine, const std::string& first,
             const std::string& second) {
    nano::GenerationRequest request;
    request.width = request.height = static_cast<int>(state.range(0));
    std::int64_t seed = 1;
    for (auto _ : state) {
        request.seed = seed;
        request.prompt = seed++ % 2 ? first : second;
        if (!engine.generate(request)) state.SkipWithError("the job made no picture");
    }
}

void NormalJob(benchmark::State& state) { runJobs(state, builtModel(), "calculator", "calendar"); }
// The built model's largest drawings: the most path data, the most elements.
void LargestDrawingJob(benchmark::State& state) { runJobs(state, builtModel(), "lizard", "fireworks"); }

void HostileJob(benchmark::State& state, const Drawing& drawing) {
    runJobs(state, hostileModel(), drawing.words[0], drawing.words[1]);
}

BENCHMARK(NormalJob)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargestDrawingJob)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HostileJob, dashes, kDrawings[0])->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HostileJob, groups, kDrawings[1])->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HostileJob, paths, kDrawings[2])->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* side : {"128", "1024"})
        pairs.emplace_back(std::string("LargestDrawingJob/") + side + "/real_time",
                           std::string("NormalJob/") + side + "/real_time");
    for (const Drawing& drawing : kDrawings)
        for (const char* side : {"128", "1024"})
            pairs.emplace_back("HostileJob/" + std::string(drawing.name) + "/" + side + "/real_time",
                               std::string("NormalJob/") + side + "/real_time");
    std::printf("target: each hostile job at most 3 times the normal job of its size\n");
    return runWithRatios(argc, argv, std::move(pairs));
}
