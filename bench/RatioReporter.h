#ifndef VANTOREL_RATIO_REPORTER_H
#define VANTOREL_RATIO_REPORTER_H

// Console output of Google Benchmark plus, at the end, the ratio of each
// measured benchmark's time to its reference's, both taken in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (measured benchmark name, reference benchmark name), as printed.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios (same run):\n");
        for (const auto& [measured, reference] : pairs) {
            auto m = seconds.find(measured);
            auto r = seconds.find(reference);
            if (m != seconds.end() && r != seconds.end() && r->second > 0)
                std::printf("  %-48s / %-40s = %.2f\n", measured.c_str(), reference.c_str(), m->second / r->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs;
    std::map<std::string, double> seconds;
};

// main() for a benchmark program that reports the given ratios.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

#endif
