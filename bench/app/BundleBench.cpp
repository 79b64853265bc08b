// The cost of an app icon bundle, every size drawn by the engine plus the
// files written, against one warm 128 x 128 job: the generator component over
// the nano engine in this process, both measured in the same run. Each
// iteration takes a new seed, so neither side reuses an earlier composition.

#include "IconBundle.h"
#include "NanoGenerations.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

NanoGenerations& Generations()
{
    static NanoGenerations generations;
    return generations;
}

QImage Draw(int size, qint64 seed)
{
    Generations().Component().SetWidth(size);
    Generations().Component().SetHeight(size);
    return Generations().Run(seed);
}

qint64 NextSeed()
{
    static qint64 seed = 1000;
    return ++seed;
}

void OneIcon128(benchmark::State& state)
{
    Draw(128, NextSeed()); // warm: the model is loaded before the first timed job
    for (auto _ : state)
        Draw(128, NextSeed());
}

TIconBundle DrawnBundle(qint64 seed)
{
    TIconBundle bundle;
    bundle.name = u"calculator"_qs;
    bundle.provenance = ProvenanceOfRun(u"a red calculator"_qs, u"blurry"_qs, seed);
    for (const int size : IconBundleSizes())
        bundle.pictures.insert(size, Draw(size, seed));
    if (TFMXStableDiffusion::CanDrawSvg())
        bundle.svg = Generations().RunSvg(seed);
    return bundle;
}

void WholeBundle(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state)
        WriteIconBundle(folder.path(), DrawnBundle(NextSeed()));
}

// The files alone, from pictures drawn beforehand: what the bundle adds to the drawing.
void BundleFilesOnly(benchmark::State& state)
{
    QTemporaryDir folder;
    const TIconBundle bundle = DrawnBundle(NextSeed());
    for (auto _ : state)
        WriteIconBundle(folder.path(), bundle);
}

} // namespace

BENCHMARK(OneIcon128)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBundle)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BundleFilesOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return runWithRatios(argc, argv,
                         {{"WholeBundle/iterations:3", "OneIcon128/iterations:10"},
                          {"BundleFilesOnly/iterations:3", "OneIcon128/iterations:10"}});
}
