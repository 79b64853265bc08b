// One denoiser evaluation and one warm default job (128 x 128, 20 steps, Euler
// ancestral, guidance 7), each next to the memory floor: the time to stream,
// once, as many exemplar bytes as the evaluation read. The ratios are printed
// after the run.

#include "DiffusionEngine.h"
#include "GuidedPrior.h"
#include "NormalSource.h"
#include "Sampler.h"
#include "SigmaSchedule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kThreads = 2;

struct Fixture {
    std::unique_ptr<nano::DiffusionEngine> engine;
    std::unique_ptr<nano::WorkerPool> pool;
    std::unique_ptr<nano::PosteriorDenoiser> denoiser;
};

Fixture& fixture() {
    static Fixture shared = [] {
        Fixture f;
        std::string error;
        f.engine = nano::DiffusionEngine::open(NANO_MODEL_FILE,
                                               nano::EngineSettings{kThreads, STD_DEFAULT_RNG, DEFAULT}, error);
        if (!f.engine) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        f.pool = std::make_unique<nano::WorkerPool>(kThreads);
        f.denoiser = std::make_unique<nano::PosteriorDenoiser>(f.engine->latents(), *f.pool);
        return f;
    }();
    return shared;
}

struct EvaluationCase {
    const char* prompt;
    double sigma;
};

// Cases: a prompt at the first noise level, at a middle one, and no prompt at all
// (every exemplar is a candidate).
const EvaluationCase kCases[] = {{"calculator", 14.6146}, {"calculator", 1.0}, {"", 14.6146}};

// The state a sampler is in at sigma: an exemplar of the prompt plus noise.
nano::Latent noisyState(double sigma) {
    const auto& latents = fixture().engine->latents();
    auto noise = nano::makeNormalSource(STD_DEFAULT_RNG, 3);
    std::vector<float> draws(latents.dimension());
    noise->fill(draws.data(), draws.size());
    nano::Latent x(latents.dimension());
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = latents.row(0)[k] + sigma * draws[k];
    return x;
}

std::size_t preparePrior(const EvaluationCase& c) {
    auto& f = fixture();
    const auto match = f.engine->matcher().match(c.prompt);
    f.denoiser->setPrior(nano::guidedPrior(match, {}, 7.0, f.engine->latents().count()));
    nano::Latent out;
    f.denoiser->denoise(noisyState(c.sigma), c.sigma, out);
    return f.denoiser->lastRowsRead();
}

void DenoiserEvaluation(benchmark::State& state) {
    const EvaluationCase& c = kCases[state.range(0)];
    const std::size_t rows = preparePrior(c);
    const nano::Latent x = noisyState(c.sigma);
    nano::Latent out;
    for (auto _ : state) {
        fixture().denoiser->denoise(x, c.sigma, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(state.iterations() * rows * fixture().engine->latents().dimension() * sizeof(float));
}

// Reads rows exemplar rows once, split across the pool like the denoiser,
// wrapping around the matrix when rows exceeds it.
void streamRows(std::size_t rows) {
    const auto& latents = fixture().engine->latents();
    double sums[kThreads] = {};
    fixture().pool->run(kThreads, [&](int part) {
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
    const EvaluationCase& c = kCases[state.range(0)];
    const std::size_t rows = preparePrior(c);
    for (auto _ : state) streamRows(rows);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(state.iterations() * rows * fixture().engine->latents().dimension() * sizeof(float));
}

void DefaultJob(benchmark::State& state) {
    nano::GenerationRequest request;
    request.prompt = "calculator";
    std::int64_t seed = 1;
    for (auto _ : state) {
        request.seed = seed++;
        benchmark::DoNotOptimize(fixture().engine->generate(request));
    }
}

// Rows the default job's twenty evaluations read, counted along the same sampler path.
std::size_t defaultJobRows(std::int64_t seed) {
    auto& f = fixture();
    preparePrior(kCases[0]);
    const auto sigmas = nano::sigmaSchedule(DEFAULT, 20);
    auto noise = nano::makeNormalSource(STD_DEFAULT_RNG, static_cast<std::uint64_t>(seed));
    std::vector<float> draws(f.engine->latents().dimension());
    noise->fill(draws.data(), draws.size());
    nano::Latent x(draws.size());
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = sigmas.front() * draws[k];
    std::size_t rows = 0;
    nano::runSampler(
        EULER_A,
        [&](const nano::Latent& at, double sigma, nano::Latent& out) {
            f.denoiser->denoise(at, sigma, out);
            rows += f.denoiser->lastRowsRead();
        },
        x, sigmas, *noise, [](int, int) {});
    return rows;
}

// The floor of a whole job: streaming the rows its evaluations read, and the
// full-size picture it composes, once.
void DefaultJobFloor(benchmark::State& state) {
    const auto& model = fixture().engine->model();
    const std::size_t rows = defaultJobRows(1);
    for (auto _ : state) {
        streamRows(rows);
        std::uint64_t bytes = 0;
        for (std::size_t b = 0; b < model.pictureBytes(); ++b) bytes += model.picture(0)[b];
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(DenoiserEvaluation)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MemoryFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DefaultJob)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DefaultJobFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's real time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\n");
        for (int c = 0; c < 3; ++c) {
            std::string suffix = "/";
            suffix += std::to_string(c);
            suffix += "/real_time";
            const double evaluation = time("DenoiserEvaluation" + suffix);
            const double floor = time("MemoryFloor" + suffix);
            std::printf("evaluation / memory floor, prompt \"%s\" at sigma %.2f: %.2f\n", kCases[c].prompt,
                        kCases[c].sigma, evaluation / floor);
        }
        const double job = time("DefaultJob/min_time:2.000/real_time");
        const double jobFloor = time("DefaultJobFloor/real_time");
        std::printf("default job: %.1f ms wall time (target < 1000 ms), %.2f x its floor\n", job,
                    job / jobFloor);
    }

private:
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> times_;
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
