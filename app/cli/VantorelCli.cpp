// vantorel-cli: makes icons from the command line with the generator component
// and the settings of the window program, from the same working directory.

#include "BackgroundTransparency.h"
#include "BitmapWriter.h"
#include "BlockingGenerator.h"
#include "CliCommand.h"
#include "ErrorBox.h"
#include "IconGenerationSettings.h"
#include "IconProvenance.h"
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
    auto generator = std::make_unique<TBlockingGenerator>(
        [&progress](int32_t step, int32_t steps) { progress.Step(step, steps); },
        [&progress, verbose](const QString& text) {
            if (verbose)
                progress.Log(text);
        });
    if (!QFileInfo(IconModelPath()).isFile())
        throw SDError(QStringLiteral("Model File does not exist: %1").arg(IconModelPath()));
    return generator;
}

int MakeIcons(const TCliCommand& command)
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
        if (!command.outputFolder.isEmpty() && !QDir().mkpath(command.outputFolder))
            throw SDError(QStringLiteral("cannot make the folder \"%1\"").arg(command.outputFolder));
        const qsizetype count = command.icons.size();
        for (qsizetype i = 0; i < count; ++i) {
            const TIconOrder& order = command.icons[i];
            progress.Begin(QStringLiteral("[%1/%2] %3").arg(i + 1).arg(count).arg(order.fileName));
            QImage picture;
            try {
                picture = generator->Generate(order.prompt, order.negative, order.seed);
            } catch (...) {
                progress.End();
                if (!command.verbose)
                    for (const QString& line : generator->JobLog())
                        progress.Log(line);
                throw;
            }
            progress.End();
            if (command.transparent)
                picture = WithTransparentBackground(picture);
            const IconProvenance provenance = ProvenanceOfRun(order.prompt, order.negative, order.seed);
            SaveBitmapToFile(picture, order.fileName, &provenance);
            PrintTo(stdout, QStringLiteral("wrote %1 (seed %2)\n").arg(order.fileName).arg(order.seed));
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
    return MakeIcons(command);
}
