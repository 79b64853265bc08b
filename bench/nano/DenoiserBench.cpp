// One denoiser evaluation next to its memory floor (the time to stream, once,
// as many candidate rows as the evaluation read), a warm default job (128 x
// 128, 20 steps, Euler ancestral, guidance 7), the first job after start
// (opening the model and one default job, and that job alone) against a warm
// one, a job at 1024 x 1024 against one at 128 x 128, the edge sharpness of a
// 1024 picture against the 128 one enlarged, and jobs for a prompt of 500
// words (time, and the bytes of its candidates' drawings) and for one of
// 40,000 unknown words against one for "piggy bank". The ratios are printed after the run.

#include "diffusion/DiffusionEngine.h"
#include "diffusion/NormalSource.h"
#include "draw/Resampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kThreads = 2;
constexpr const char* kPrompt = "calculator";

std::unique_ptr<nano::DiffusionEngine> openEngine() {
    std::string error;
    auto engine = nano::DiffusionEngine::open(NANO_MODEL_FILE, nano::EngineSettings{kThreads, STD_DEFAULT_RNG, DEFAULT},
                                              error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return engine;
}

struct Fixture {
    std::unique_ptr<nano::DiffusionEngine> engine = openEngine();
    nano::DiffusionEngine::JobCandidates job;
    std::unique_ptr<nano::PosteriorDenoiser> denoiser;
};

Fixture& fixture() {
    static Fixture shared = [] {
        Fixture f;
        nano::GenerationRequest request;
        request.prompt = kPrompt;
        f.job = f.engine->candidatesFor(request);
        f.denoiser = std::make_unique<nano::PosteriorDenoiser>(*f.job.latents, f.engine->pool());
        f.denoiser->setPrior(f.job.prior);
        return f;
    }();
    return shared;
}

// Sigmas of the first step, a middle one and a late one of the default schedule.
const double kSigmas[] = {14.6146, 1.0, 0.1};

// The state a sampler is in at sigma: a candidate plus noise.
nano::Latent noisyState(double sigma) {
    const auto& latents = *fixture().job.latents;
    auto noise = nano::makeNormalSource(STD_DEFAULT_RNG, 3);
    std::vector<float> draws(latents.dimension());
    noise->fill(draws.data(), draws.size());
    nano::Latent x(latents.dimension());
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = latents.row(0)[k] + sigma * draws[k];
    return x;
}

std::size_t rowsRead(double sigma) {
    nano::Latent out;
    fixture().denoiser->denoise(noisyState(sigma), sigma, out);
    return fixture().denoiser->lastRowsRead();
}

void DenoiserEvaluation(benchmark::State& state) {
    const double sigma = kSigmas[state.range(0)];
    const std::size_t rows = rowsRead(sigma);
    const nano::Latent x = noisyState(sigma);
    nano::Latent out;
    for (auto _ : state) {
        fixture().denoiser->denoise(x, sigma, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Reads rows candidate rows once, split across the pool like the denoiser.
void streamRows(std::size_t rows) {
    const auto& latents = *fixture().job.latents;
    double sums[kThreads] = {};
    fixture().engine->pool().run(kThreads, [&](int part) {
        float lanes[8] = {};
        std::size_t row = rows * part / kThreads;
        const std::size_t end = rows * (part + 1) / kThreads;
        while (row < end) {
            const std::size_t start = row % latents.count();
            const std::size_t span = std::min(end - row, latents.count() - start);
            const float* p = latents.row(start);
            const float* stop = p + span * latents.dimension();
            for (; p + 8 <= stop; p += 8)
                for (int l = 0; l < 8; ++l) lanes[l] += p[l];
            row += span;
        }
        for (float lane : lanes) sums[part] += lane;
    });
    benchmark::DoNotOptimize(sums);
}

void MemoryFloor(benchmark::State& state) {
    const std::size_t rows = rowsRead(kSigmas[state.range(0)]);
    for (auto _ : state) streamRows(rows);
    state.counters["rows"] = static_cast<double>(rows);
}

// A warm job: the prompt was drawn before, with another seed.
void WarmJob(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = kPrompt;
    std::int64_t seed = 1;
    for (auto _ : state) {
        request.seed = seed++;
        benchmark::DoNotOptimize(fixture().engine->generate(request));
    }
}

// The part of a job before sampling when the prompt is new: reading it and
// composing its candidates (two prompts in turn, so nothing is reused).
void ComposeCandidates(benchmark::State& state) {
    nano::GenerationRequest request;
    const char* prompts[] = {kPrompt, "calendar"};
    int turn = 0;
    for (auto _ : state) {
        request.prompt = prompts[turn++ % 2];
        benchmark::DoNotOptimize(fixture().engine->candidatesFor(request));
    }
}

// A new job (another seed, so it is sampled) drawn at range(0) pixels a side.
void SizedJob(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = kPrompt;
    request.width = request.height = static_cast<int>(state.range(0));
    std::int64_t seed = 1000;
    for (auto _ : state) {
        request.seed = seed++;
        benchmark::DoNotOptimize(fixture().engine->generate(request));
    }
}

// A prompt of 500 words: a paragraph of everyday words, repeated.
std::string longPrompt() {
    const std::string paragraph =
        "an app that helps people remember to water their house plants with a calendar a bell a cloud and a sun "
        "for families who keep a garden of roses tulips cactus and herbs in the kitchen near the window while "
        "a dog and a cat sleep on the sofa next to books a lamp a guitar and a cup of coffee ";
    const auto wordsInParagraph = std::count(paragraph.begin(), paragraph.end(), ' ');
    std::string prompt;
    for (long words = 0; words < 500; words += wordsInParagraph) prompt += paragraph;
    return prompt;
}

// 40,000 distinct made-up words ("qa", "qb", ... ) after "piggy bank".
std::string unknownWordsPrompt() {
    std::string prompt = "piggy bank";
    for (std::size_t i = 0; i < 40000; ++i) {
        prompt += " q";
        for (std::size_t n = i;; n = n / 26 - 1) {
            prompt += static_cast<char>('a' + n % 26);
            if (n < 26) break;
        }
    }
    return prompt;
}

const std::string kPromptLengths[] = {"piggy bank", longPrompt(), unknownWordsPrompt()};

// A whole job for a new prompt of each length (two seeds in turn, so nothing is reused).
void PromptLength(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = kPromptLengths[state.range(0)];
    std::int64_t seed = 1;
    for (auto _ : state) {
        request.seed = seed++;
        benchmark::DoNotOptimize(fixture().engine->generate(request));
    }
    const auto job = fixture().engine->candidatesFor(request);
    state.counters["candidate bytes"] = static_cast<double>(job.latents->count() * job.latents->dimension() * sizeof(float));
}

// Mean absolute Laplacian (4 neighbours) of a picture's luma: how sharp its edges are.
double edgeSharpness(const nano::Picture& picture) {
    const int side = static_cast<int>(picture.width);
    const auto luma = [&](int x, int y) {
        const std::uint8_t* p = &picture.pixels[(std::size_t(y) * side + x) * 3];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    double sum = 0;
    for (int y = 1; y + 1 < side; ++y)
        for (int x = 1; x + 1 < side; ++x)
            sum += std::abs(4 * luma(x, y) - luma(x - 1, y) - luma(x + 1, y) - luma(x, y - 1) - luma(x, y + 1));
    return sum / ((side - 2.0) * (side - 2.0));
}

double crispnessRatio() {
    nano::GenerationRequest request;
    request.prompt = "piggy bank";
    request.seed = 5;
    const nano::Picture small = fixture().engine->generate(request)->front();
    request.width = request.height = 1024;
    const nano::Picture large = fixture().engine->generate(request)->front();
    return edgeSharpness(large) / edgeSharpness(nano::resample(small, 1024, 1024, nano::ResampleFilter{}, false));
}

void FirstJobAfterStart(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = kPrompt;
    for (auto _ : state) {
        auto engine = openEngine();
        benchmark::DoNotOptimize(engine->generate(request));
    }
}

// The same first job, with the model already open: what pressing the button
// first costs once the program has loaded its model.
void FirstJobAfterOpen(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = kPrompt;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = openEngine();
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->generate(request));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(DenoiserEvaluation)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MemoryFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WarmJob)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ComposeCandidates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SizedJob)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FirstJobAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FirstJobAfterOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PromptLength)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's real time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (const auto bytes = run.counters.find("candidate bytes"); bytes != run.counters.end())
                bytes_[run.benchmark_name()] = bytes->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\n");
        for (int c = 0; c < 3; ++c) {
            const std::string suffix = "/" + std::to_string(c) + "/real_time";
            std::printf("evaluation / memory floor, \"%s\" at sigma %.2f: %.2f (target < 3)\n", kPrompt, kSigmas[c],
                        time("DenoiserEvaluation" + suffix) / time("MemoryFloor" + suffix));
        }
        const double warm = time("WarmJob/min_time:2.000/real_time");
        const double first = time("FirstJobAfterStart/min_time:2.000/real_time");
        std::printf("warm default job: %.1f ms (target < 50 ms)\n", warm);
        std::printf("first job after start / warm job: %.2f (target <= 5)\n", first / warm);
        std::printf("  of which the first job once the model is open / warm job: %.2f\n",
                    time("FirstJobAfterOpen/min_time:2.000/real_time") / warm);
        std::printf("1024 x 1024 job / 128 x 128 job: %.2f (target <= 4)\n",
                    time("SizedJob/1024/min_time:2.000/real_time") / time("SizedJob/128/min_time:2.000/real_time"));
        std::printf("edge sharpness at 1024 / the 128 picture enlarged: %.2f (target >= 3)\n", crispnessRatio());
        const std::string shortJob = "PromptLength/0/real_time", longJob = "PromptLength/1/real_time";
        std::printf("500-word prompt / \"piggy bank\": time %.2f, candidate bytes %.2f (target <= 3)\n",
                    time(longJob) / time(shortJob), bytes(longJob) / std::max(1.0, bytes(shortJob)));
        std::printf("\"piggy bank\" and 40,000 unknown words / \"piggy bank\": time %.2f (target <= 3)\n",
                    time("PromptLength/2/real_time") / time(shortJob));
    }

private:
    static double valueOf(const std::map<std::string, double>& values, const std::string& name) {
        const auto found = values.find(name);
        return found == values.end() ? 0.0 : found->second;
    }
    double time(const std::string& name) const { return valueOf(times_, name); }
    double bytes(const std::string& name) const { return valueOf(bytes_, name); }

    std::map<std::string, double> times_;
    std::map<std::string, double> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
