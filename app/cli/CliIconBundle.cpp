/*
 * Draws one app icon bundle through the blocking generator and writes it as a whole. Before each
 * job, MakeIconBundle sets the generator's size, which holds for every job that follows. It runs
 * one reported job per bundle size, then an SVG job at 512 when the engine can draw SVG, then
 * writes the bundle and prints every file name. The generator keeps the last size set here.
 */
#include "CliIconBundle.h"

#include "BlockingGenerator.h"
#include "IconBundle.h"
#include "ReportedJob.h"
#include "SD.FMX.h"
#include "StepProgress.h"

#include <QDir>

namespace {

// The pixel size an SVG document states; it scales to any other.
constexpr int SvgSize = 512;

} // namespace

void MakeIconBundle(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order, bool opaque,
                    bool force, bool verbose, const QString& label)
{
    TIconBundle bundle;
    bundle.name = IconBundleNameForFolder(order.path);
    bundle.provenance = ProvenanceOfRun(order.prompt, order.negative, order.seed);
    bundle.opaque = opaque;
    // Each size is drawn by its own job with the same prompt and seed, not scaled from another
    // size.
    for (const int size : IconBundleSizes()) {
        generator.SetSize(size);
        bundle.pictures.insert(size, RunReportedJob(generator, progress, verbose,
                                                    QStringLiteral("%1 %2 x %2").arg(label, QString::number(size)), [&] {
                                                        return generator.Generate(order.prompt, order.negative,
                                                                                  order.seed);
                                                    }));
    }
    // Decided once, so the files listed below match what the bundle holds.
    const bool withSvg = TFMXStableDiffusion::CanDrawSvg();
    if (withSvg) {
        generator.SetSize(SvgSize);
        bundle.svg = RunReportedJob(generator, progress, verbose, QStringLiteral("%1 SVG").arg(label),
                                    [&] { return generator.GenerateSvg(order.prompt, order.negative, order.seed); });
    }
    // Runs only after every job has finished, so a job that throws leaves nothing written.
    WriteIconBundle(order.path, bundle, force);
    // Each file is named under the folder as the user gave it, together with the seed.
    for (const QString& file : IconBundleFiles(bundle.name, withSvg))
        PrintWritten(QDir(order.fileName).filePath(file), order.seed);
}
