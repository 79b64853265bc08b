#ifndef VANTOREL_NANO_GENERATIONS_H
#define VANTOREL_NANO_GENERATIONS_H

// The generator component over the nano engine, loaded through the program's
// loader from a temporary directory, with the progress dialog's settings. Run()
// makes one 128 x 128 icon and spins the calling (UI) thread's event loop until
// the job has completed. Needs an application object.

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

    // Throws when the job ended without an image.
    void Run(qint64 seed)
    {
        FOutputs.clear();
        FError.clear();
        FComponent->SetSeed(seed);
        FComponent->Text2Image(QStringLiteral("a red calculator"), QStringLiteral("blurry"), nullptr);
        FLoop.exec();
        if (FOutputs.isEmpty() || FOutputs.first().isNull())
            throw std::runtime_error("generation failed: " + FError.toStdString());
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TFMXStableDiffusion> FComponent;
    QEventLoop FLoop;
    QList<QImage> FOutputs;
    QString FError;
};

#endif
