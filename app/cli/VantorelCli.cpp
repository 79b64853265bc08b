// vantorel-cli: makes icons from the command line with the generator component
// and the settings of the window program, from the same working directory.

#include "BackgroundTransparency.h"
#include "BitmapWriter.h"
#include "BlockingGenerator.h"
#include "CliCommand.h"
#include "CliIconBundle.h"
#include "CliUpscale.h"
#include "ErrorBox.h"
#include "IconGenerationSettings.h"
#include "IconProvenance.h"
#include "ReportedJob.h"
#include "SD.FMX.h"
#include "SDError.h"
#include "StepProgress.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

void ReportError(const QString& message) { PrintTo(stderr, QStringLiteral("vantorel-cli: %1\n").arg(message)); }

// The engine and the model are found from the working directory.
void ReportLocationError(const QString& message)
{
    ReportError(message);
    ReportError(QStringLiteral("run it from its own folder (bin/ of the install tree); the working directory is %1")
                    .arg(QDir::toNativeSeparators(QDir::currentPath())));
}

std::unique_ptr<TBlockingGenerator> StartGenerator(TStepProgress& progress, bool verbose)
{
    return std::make_unique<TBlockingGenerator>(
        [&progress](int32_t step, int32_t steps) { progress.Step(step, steps); },
        [&progress, verbose](const QString& text) {
            if (verbose)
                progress.Log(text);
        });
}

void RequireIconModel()
{
    if (!QFileInfo(IconModelPath()).isFile())
        throw SDError(QStringLiteral("Model File does not exist: %1").arg(IconModelPath()));
}

// Writes the engine's SVG document of the order's picture.
void MakeSvg(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order, bool verbose,
             const QString& label)
{
    if (!TFMXStableDiffusion::CanDrawSvg())
        throw SDError(TFMXStableDiffusion::NoSvgMessage());
    const QString svg = RunReportedJob(generator, progress, verbose, label, [&] {
        return generator.GenerateSvg(order.prompt, order.negative, order.seed);
    });
    SaveBytesToFile(svg.toUtf8(), order.fileName);
}

int Upscale(const TCliCommand& command)
{
    TStepProgress progress(stderr, isatty(fileno(stderr)));
    std::unique_ptr<TBlockingGenerator> generator;
    try {
        generator = StartGenerator(progress, command.verbose);
    } catch (...) {
        ReportLocationError(CurrentErrorMessage());
        return 1;
    }
    try {
        UpscalePicture(*generator, *command.upscale);
    } catch (...) {
        ReportError(CurrentErrorMessage());
        return 1;
    }
    return 0;
}

int MakeIcons(const TCliCommand& command)
{
    TStepProgress progress(stderr, isatty(fileno(stderr)));
    std::unique_ptr<TBlockingGenerator> generator;
    try {
        generator = StartGenerator(progress, command.verbose);
        RequireIconModel();
    } catch (...) {
        ReportLocationError(CurrentErrorMessage());
        return 1;
    }
    generator->SetSize(command.size);

    try {
        if (!command.outputFolder.isEmpty() && !QDir().mkpath(command.outputFolder))
            throw SDError(QStringLiteral("cannot make the folder \"%1\"").arg(command.outputFolder));
        const qsizetype count = command.icons.size();
        for (qsizetype i = 0; i < count; ++i) {
            const TIconOrder& order = command.icons[i];
            const QString label = QStringLiteral("[%1/%2] %3").arg(i + 1).arg(count).arg(order.fileName);
            if (command.bundle) {
                MakeIconBundle(*generator, progress, order, command.opaque, command.verbose, label);
                continue;
            }
            if (IsSvgFileName(order.fileName)) {
                MakeSvg(*generator, progress, order, command.verbose, label);
            } else {
                QImage picture = RunReportedJob(*generator, progress, command.verbose, label, [&] {
                    return generator->Generate(order.prompt, order.negative, order.seed);
                });
                if (command.transparent)
                    picture = WithTransparentBackground(picture);
                const IconProvenance provenance = ProvenanceOfRun(order.prompt, order.negative, order.seed);
                SaveBitmapToFile(picture, order.fileName, &provenance);
            }
            PrintWritten(order.fileName, order.seed);
        }
    } catch (...) {
        progress.End();
        ReportError(CurrentErrorMessage());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    InitialiseModules();
    QCoreApplication application(argc, argv);

    TCliCommand command;
    try {
        command = ParseCliCommand(QCoreApplication::arguments());
    } catch (...) {
        ReportError(CurrentErrorMessage());
        ReportError(QStringLiteral("see vantorel-cli --help"));
        return 1;
    }
    if (command.help) {
        PrintTo(stdout, CliHelpText());
        return 0;
    }
    if (command.upscale)
        return Upscale(command);
    return MakeIcons(command);
}
