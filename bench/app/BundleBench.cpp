// The cost of an app icon bundle, every drawing made by the engine plus the
// files written, against one warm 128 x 128 job: the generator component over
// the nano engine in this process, both measured in the same run. Each
// iteration takes a new seed, so neither side reuses an earlier composition.

#include "IconBundle.h"
#include "IconDrawingJob.h"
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

// Every drawing of the bundle, as the command line and the window draw them.
TIconBundle DrawnBundle(qint64 seed)
{
    TIconBundle bundle;
    bundle.name = u"calculator"_qs;
    bundle.provenance = ProvenanceOfRun(NanoGenerations::Prompt(), NanoGenerations::Negative(), seed);
    SetEngineAbilities(bundle);
    for (const TIconDrawing& drawing : IconBundleDrawings(bundle)) {
        Generations().RunJob(seed, [&] {
            StartIconDrawing(Generations().Component(), NanoGenerations::Prompt(), NanoGenerations::Negative(),
                             drawing);
        });
        if (drawing.svg)
            bundle.svgs.insert(drawing, Generations().Svg());
        else if (!Generations().Outputs().isEmpty())
            bundle.pictures.insert(drawing, Generations().Outputs().constFirst());
    }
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
