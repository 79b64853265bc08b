#include "CliIconBundle.h"

#include "BlockingGenerator.h"
#include "IconBundle.h"
#include "IconDrawingJob.h"
#include "ReportedJob.h"
#include "StepProgress.h"

#include <QDir>

void MakeIconBundle(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order,
                    const TCliCommand& command, const QString& label)
{
    TIconBundle bundle;
    bundle.name = command.bundleName.isEmpty() ? IconBundleNameForFolder(order.path) : command.bundleName;
    bundle.provenance = ProvenanceOfRun(order.prompt, order.negative, order.seed);
    bundle.opaque = command.opaque;
    bundle.metadata = command.metadata;
    SetEngineAbilities(bundle);
    for (const TIconDrawing& drawing : IconBundleDrawings(bundle)) {
        const QString what = drawing.svg ? QStringLiteral("%1 SVG %2 x %2").arg(label, QString::number(drawing.size))
                                         : QStringLiteral("%1 %2 x %2").arg(label, QString::number(drawing.size));
        RunReportedJob(generator, progress, command.verbose, what, [&] {
            generator.DrawIntoBundle(order.prompt, order.negative, order.seed, drawing, bundle);
            return true;
        });
    }
    WriteIconBundle(order.path, bundle, command.force);
    for (const QString& file : IconBundleFiles(bundle))
        PrintWritten(QDir(order.fileName).filePath(file), order.seed);
}
