#ifndef VANTOREL_NANO_GENERATIONS_H
#define VANTOREL_NANO_GENERATIONS_H

// The generator component over the nano engine, loaded through the program's
// loader from a temporary directory, with the progress dialog's settings. Run()
// makes one icon (128 x 128 unless the component is set otherwise) and spins
// the calling (UI) thread's event loop until the job has completed; RunSvg
// does the same for its SVG document. Needs an application object.

#include "SD.FMX.h"
#include "StableDiffusion.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

class NanoGenerations {
public:
    NanoGenerations()
    {
        if (!FDir.isValid() || !QFile::copy(QStringLiteral(NANO_ENGINE_FILE), FDir.filePath(SDLibraryFileName)))
            throw std::runtime_error("cannot copy the nano library into a temporary directory");
        SDLibPath = FDir.path() + u'/';
        FComponent = std::make_unique<TFMXStableDiffusion>();
        FComponent->SetModelPath(QStringLiteral(NANO_MODEL_FILE));
        FComponent->SetWidth(128);
        FComponent->SetHeight(128);
        FComponent->SetOnLog([](TFMXStableDiffusion*, const QString&) {});
        FComponent->SetOnProgress([](TFMXStableDiffusion*, int32_t, int32_t, float) {});
        FComponent->SetOnError([this](TFMXStableDiffusion*, const QString& text) { FError = text; });
        FComponent->SetOnSvg([this](TFMXStableDiffusion*, const QString& document) { FSvg = document; });
        FComponent->SetOnComplete([this](TFMXStableDiffusion*, const QList<QImage>& outputs) {
            FOutputs = outputs;
            FLoop.quit();
        });
    }
    ~NanoGenerations()
    {
        FComponent.reset();
        UnloadSDLibrary();
        SDLibPath.clear();
    }
    NanoGenerations(const NanoGenerations&) = delete;
    NanoGenerations& operator=(const NanoGenerations&) = delete;

    TFMXStableDiffusion& Component() { return *FComponent; }

    // The picture; throws when the job ended without one.
    QImage Run(qint64 seed)
    {
        RunJob(seed, [this] { FComponent->Text2Image(Prompt(), Negative(), nullptr); });
        if (FOutputs.isEmpty() || FOutputs.first().isNull())
            throw std::runtime_error("generation failed: " + FError.toStdString());
        return FOutputs.first();
    }

    // The SVG document; throws when the job ended without one.
    QString RunSvg(qint64 seed)
    {
        RunJob(seed, [this] { FComponent->Text2Svg(Prompt(), Negative()); });
        if (FSvg.isEmpty())
            throw std::runtime_error("SVG job failed: " + FError.toStdString());
        return FSvg;
    }

    static QString Prompt() { return QStringLiteral("a red calculator"); }
    static QString Negative() { return QStringLiteral("blurry"); }

    // Runs the job `start` begins on the component with the seed; its results
    // are then in Outputs() or Svg().
    template <typename Start>
    void RunJob(qint64 seed, Start start)
    {
        FOutputs.clear();
        FSvg.clear();
        FError.clear();
        FComponent->SetSeed(seed);
        start();
        FLoop.exec();
    }

    const QList<QImage>& Outputs() const { return FOutputs; }
    const QString& Svg() const { return FSvg; }

private:

    QTemporaryDir FDir;
    std::unique_ptr<TFMXStableDiffusion> FComponent;
    QEventLoop FLoop;
    QList<QImage> FOutputs;
    QString FSvg;
    QString FError;
};

#endif
