#include "BlockingGenerator.h"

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
    FComponent->SetOnError([this](TFMXStableDiffusion*, const QString& text) { FFailure = text; });
    FComponent->SetOnComplete([this](TFMXStableDiffusion*, const QList<QImage>& outputs) {
        FOutputs = outputs;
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

QImage TBlockingGenerator::Generate(const QString& prompt, const QString& negative, qint64 seed)
{
    FJobLog.clear();
    FOutputs.clear();
    FFailure.clear();
    FEnded = false;
    FComponent->SetSeed(seed);
    FComponent->Text2Image(prompt, negative, nullptr);

    QEventLoop loop;
    FLoop = &loop;
    if (!FEnded)
        loop.exec();
    FLoop = nullptr;

    if (!FFailure.isEmpty())
        throw SDError(FFailure);
    if (FOutputs.isEmpty())
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    return FOutputs.constFirst();
}
