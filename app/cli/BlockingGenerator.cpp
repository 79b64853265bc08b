/*
 * Wraps one engine component so that each job runs to completion before the call returns. The
 * constructor installs handlers that collect log text, SVG, outputs and failure text into members.
 * RunJob clears those members, starts the job and spins a local event loop until completion. The
 * public methods then read the collected results. A failure reported by the error handler is
 * thrown as SDError only once the job has ended.
 */
#include "BlockingGenerator.h"

#include "IconDrawingJob.h"
#include "IconGenerationSettings.h"
#include "SD.FMX.h"
#include "SDError.h"

#include <QEventLoop>

TBlockingGenerator::TBlockingGenerator(StepHandler onStep, LogHandler onLog)
    : FComponent(std::make_unique<TFMXStableDiffusion>())
    , FOnStep(std::move(onStep))
    , FOnLog(std::move(onLog))
{
    ApplyIconSize(*FComponent);
    FComponent->SetModelPath(IconModelPath());
    FComponent->SetOnLog([this](TFMXStableDiffusion*, const QString& text) {
        FJobLog.append(text);
        FOnLog(text);
    });
    FComponent->SetOnProgress([this](TFMXStableDiffusion*, int32_t step, int32_t steps, float) { FOnStep(step, steps); });
    // The error text is only stored here. The wait ends only on completion, and RunJob throws the
    // text afterwards.
    FComponent->SetOnError([this](TFMXStableDiffusion*, const QString& text) { FFailure = text; });
    FComponent->SetOnSvg([this](TFMXStableDiffusion*, const QString& document) { FSvg = document; });
    FComponent->SetOnComplete([this](TFMXStableDiffusion*, const QList<QImage>& outputs) {
        FOutputs = outputs;
        // FEnded covers a job that completes inside start() itself, before the loop exists; exec
        // is then never entered.
        FEnded = true;
        if (FLoop)
            FLoop->quit();
    });
}

// The component goes first: its teardown may still raise events whose
// handlers use the members below.
TBlockingGenerator::~TBlockingGenerator()
{
    FComponent.reset();
}

void TBlockingGenerator::RunJob(const std::function<void()>& start)
{
    FJobLog.clear();
    FOutputs.clear();
    FSvg.clear();
    FFailure.clear();
    FEnded = false;
    start();

    QEventLoop loop;
    FLoop = &loop;
    if (!FEnded)
        loop.exec();
    // Cleared so that a completion arriving after this call cannot reach the destroyed loop.
    FLoop = nullptr;

    // A failure takes precedence over any outputs collected during the same job.
    if (!FFailure.isEmpty())
        throw SDError(FFailure);
}

QImage TBlockingGenerator::Generate(const QString& prompt, const QString& negative, qint64 seed)
{
    FComponent->SetSeed(seed);
    RunJob([&] { FComponent->Text2Image(prompt, negative, nullptr); });
    if (FOutputs.isEmpty())
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    return FOutputs.constFirst();
}

QString TBlockingGenerator::GenerateSvg(const QString& prompt, const QString& negative, qint64 seed)
{
    FComponent->SetSeed(seed);
    RunJob([&] { FComponent->Text2Svg(prompt, negative); });
    // FSvg is cleared before each job, so an empty string means no SVG event arrived.
    return FSvg;
}

void TBlockingGenerator::DrawIntoBundle(const QString& prompt, const QString& negative, qint64 seed,
                                        const TIconDrawing& drawing, TIconBundle& bundle)
{
    // Raster drawings go through Draw and land in bundle.pictures. SVG drawings store their
    // document in bundle.svgs. Both are keyed by the drawing.
    if (!drawing.svg) {
        bundle.pictures.insert(drawing, Draw(prompt, negative, seed, drawing));
        return;
    }
    FComponent->SetSeed(seed);
    RunJob([&] { StartIconDrawing(*FComponent, prompt, negative, drawing); });
    bundle.svgs.insert(drawing, FSvg);
}

QImage TBlockingGenerator::Draw(const QString& prompt, const QString& negative, qint64 seed,
                                const TIconDrawing& drawing)
{
    FComponent->SetSeed(seed);
    RunJob([&] { StartIconDrawing(*FComponent, prompt, negative, drawing); });
    if (FOutputs.isEmpty())
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    return FOutputs.constFirst();
}

QString TBlockingGenerator::GenerateSvgLayer(const QString& prompt, const QString& negative, qint64 seed,
                                             TSDLayer layer)
{
    FComponent->SetSeed(seed);
    // As with GenerateSvg, an empty result means the job produced no SVG event.
    RunJob([&] { FComponent->Text2SvgLayer(prompt, negative, layer); });
    return FSvg;
}

bool TBlockingGenerator::CanDrawLayers()
{
    return TFMXStableDiffusion::CanDrawLayers();
}

QImage TBlockingGenerator::Upscale(const QImage& input, const QString& model, uint32_t factor)
{
    // The engine gets a pointer to a local copy, which lives until RunJob has waited for the job
    // to end.
    QImage copy = input;
    RunJob([&] { FComponent->UpscaleImage(&copy, model, factor); });
    if (FOutputs.isEmpty())
        throw SDError(QStringLiteral("Upscale returned no image"));
    return FOutputs.constFirst();
}

void TBlockingGenerator::SetSize(int size)
{
    // Both sides get the same value, so later jobs draw square pictures of this size.
    FComponent->SetWidth(size);
    FComponent->SetHeight(size);
}
