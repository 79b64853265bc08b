// vantorel-cli: makes icons from the command line with the generator component
// and the settings of the window program, from any folder.

#include "BitmapWriter.h"
#include "BlockingGenerator.h"
#include "CliCommand.h"
#include "CliIconBundle.h"
#include "CliUpscale.h"
#include "ErrorBox.h"
#include "FileReplacement.h"
#include "IconGenerationSettings.h"
#include "IconProvenance.h"
#include "PromptWarnings.h"
#include "ReportedJob.h"
#include "SD.FMX.h"
#include "SDError.h"
#include "StepProgress.h"
#include "Startup.h"
#include "SvgFileName.h"
#include "TransparentPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Every message on standard error starts with the program's name.
void ReportError(const QString& message) { PrintTo(stderr, QStringLiteral("vantorel-cli: %1\n").arg(message)); }

// The engine and the model are found from the program's folder, the working directory by now.
void ReportLocationError(const QString& message)
{
    // The error itself comes first, then the folder the lookups start from.
    ReportError(message);
    ReportError(QStringLiteral("the engine and the model are looked for from the program's folder, %1")
                    .arg(QDir::toNativeSeparators(QDir::currentPath())));
}

// The engine library, the model and the upscalers lie at fixed places relative
// to the program's folder, as for the window program, which is started there.
// The paths the user gave are absolute by now.
bool MoveToProgramFolder()
{
    // If this fails, the relative lookups would miss the engine, so the run stops.
    if (QDir::setCurrent(QCoreApplication::applicationDirPath()))
        return true;
    ReportError(QStringLiteral("cannot enter the program's folder %1")
                    .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    return false;
}

TStepProgress::Style ProgressStyle(const TCliCommand& command)
{
    // --quiet wins. Otherwise a bar is drawn only when standard error is a terminal, since
    // in-place redraws suit no file.
    if (command.quiet)
        return TStepProgress::Style::Silent;
    return isatty(fileno(stderr)) ? TStepProgress::Style::Bar : TStepProgress::Style::PictureLines;
}

std::unique_ptr<TBlockingGenerator> StartGenerator(TStepProgress& progress, TPromptWarnings& warnings, bool verbose)
{
    // Both callbacks hold progress and warnings by reference, so those must outlive the generator;
    // MakeIcons declares them before it.
    auto generator = std::make_unique<TBlockingGenerator>(
        [&progress](int32_t step, int32_t steps) { progress.Step(step, steps); },
        [&progress, &warnings, verbose](const QString& text) {
            // A new prompt warning becomes a note after the picture's label, shown even without
            // --verbose. Repeats are dropped, and other log lines appear only with --verbose.
            if (const std::optional<QString> warning = warnings.Take(text))
                progress.Note(*warning);
            else if (verbose && !TPromptWarnings::IsWarning(text))
                progress.Log(text);
        });
    return generator;
}

void RequireIconModel()
{
    if (!QFileInfo(IconModelPath()).isFile())
        throw SDError(QStringLiteral("Model File does not exist: %1").arg(IconModelPath()));
}

// Writes the engine's SVG document of the order's picture: without the
// background where the engine draws layers, unless opaque.
void MakeSvg(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order, bool opaque,
             bool verbose, const QString& label)
{
    // Refused before any job runs when the engine has no SVG output.
    if (!TFMXStableDiffusion::CanDrawSvg())
        throw SDError(TFMXStableDiffusion::NoSvgMessage());
    // Without layer support the SVG keeps its background even when transparency was wanted.
    const bool transparent = !opaque && TFMXStableDiffusion::CanDrawLayers();
    const QString svg = RunReportedJob(generator, progress, verbose, label, [&] {
        return transparent ? generator.GenerateSvgLayer(order.prompt, order.negative, order.seed, TSDLayer::Icon)
                           : generator.GenerateSvg(order.prompt, order.negative, order.seed);
    });
    ReplaceFileContents(order.path, svg.toUtf8());
}

// The order's picture at `size`, with the background transparent when asked.
QImage MakePicture(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order, int size,
                   bool transparent, bool verbose, const QString& label)
{
    const TIconDrawing drawing =
        transparent ? TransparentDrawing(size, TFMXStableDiffusion::CanDrawLayers()) : TIconDrawing{TIconLayer::Picture, size};
    const QImage picture = RunReportedJob(generator, progress, verbose, label, [&] {
        return generator.Draw(order.prompt, order.negative, order.seed, drawing);
    });
    return transparent ? TransparentPicture(drawing, picture) : picture;
}

// Makes the pictures the command asks for, or enlarges its one picture.
int MakeIcons(const TCliCommand& command)
{
    // Progress goes to standard error, so standard output carries only the lines naming written
    // files.
    TStepProgress progress(stderr, ProgressStyle(command));
    TPromptWarnings warnings;
    std::unique_ptr<TBlockingGenerator> generator;
    // A failure here means the engine or the model could not be found from the program's folder,
    // hence the location hint. Upscaling does not need the icon model.
    try {
        generator = StartGenerator(progress, warnings, command.verbose);
        if (!command.upscale)
            RequireIconModel();
    } catch (...) {
        ReportLocationError(CurrentErrorMessage());
        return 1;
    }
    generator->SetSize(command.size);

    try {
        // An upscale order replaces the icon run entirely.
        if (command.upscale) {
            UpscalePicture(*generator, *command.upscale);
            return 0;
        }
        if (!command.outputFolder.isEmpty() && !QDir().mkpath(command.outputFolder))
            throw SDError(QStringLiteral("cannot make the folder \"%1\"").arg(command.outputFolder));
        for (qsizetype i = 0; i < command.iconCount; ++i) {
            const TIconOrder order = command.iconAt(i);
            // For the second of five icons, "[2/5] cat.png".
            const QString label = QStringLiteral("[%1/%2] %3")
                                      .arg(QString::number(i + 1), QString::number(command.iconCount), order.fileName);
            // Reset before each picture, so a warning is noted once per picture rather than once
            // per run.
            warnings.BeginPicture();
            if (command.bundle) {
                // The bundle writes and reports its own files, so the PrintWritten below is
                // skipped.
                MakeIconBundle(*generator, progress, order, command, label);
                continue;
            }
            if (IsSvgFileName(order.path)) {
                MakeSvg(*generator, progress, order, command.opaque, command.verbose, label);
            } else {
                const QImage picture =
                    MakePicture(*generator, progress, order, command.size, command.transparent, command.verbose, label);
                const IconProvenance provenance = ProvenanceOfRun(order.prompt, order.negative, order.seed);
                // Provenance is embedded only with --metadata.
                SaveBitmapToFile(picture, order.path, command.metadata ? &provenance : nullptr);
            }
            PrintWritten(order.fileName, order.seed);
        }
    } catch (...) {
        // Closes a bar line left open before the error is printed.
        progress.End();
        ReportError(CurrentErrorMessage());
        return 1;
    }
    // --strict is judged after every picture is written, so the files remain even though the exit
    // code is 1.
    if (command.strict && warnings.Any()) {
        ReportError(QStringLiteral("--strict: a prompt was not understood (see the \"Not understood\" lines)"));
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
        // A parse failure is reported with a pointer to --help, before any engine work.
        command = ParseCliCommand(QCoreApplication::arguments());
    } catch (...) {
        ReportError(CurrentErrorMessage());
        ReportError(QStringLiteral("see vantorel-cli --help"));
        return 1;
    }
    // --help and --version need neither the engine nor the program's folder.
    if (command.help) {
        PrintTo(stdout, CliHelpText());
        return 0;
    }
    if (command.version) {
        PrintTo(stdout, CliVersionText());
        return 0;
    }
    if (!MoveToProgramFolder())
        return 1;
    return MakeIcons(command);
}
