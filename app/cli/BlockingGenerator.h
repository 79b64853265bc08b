#ifndef VANTOREL_BLOCKING_GENERATOR_H
#define VANTOREL_BLOCKING_GENERATOR_H

#include "IconBundle.h"
#include "SD.FMX.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QEventLoop;

// The generator component with the icon settings, driven one picture at a time
// by a program without windows: Generate starts a text-to-image job and runs
// the event loop, which takes the component's events, until the job has ended.
// Needs the application object; UI thread only.
class TBlockingGenerator {
public:
    using StepHandler = std::function<void(int32_t step, int32_t steps)>;
    using LogHandler = std::function<void(const QString& text)>;

    // Loads the engine library; throws SDError when that fails.
    TBlockingGenerator(StepHandler onStep, LogHandler onLog);
    ~TBlockingGenerator();
    TBlockingGenerator(const TBlockingGenerator&) = delete;
    TBlockingGenerator& operator=(const TBlockingGenerator&) = delete;

    // The picture; throws SDError with the job's reason when it made none.
    QImage Generate(const QString& prompt, const QString& negative, qint64 seed);
    // The same picture as an SVG document; throws SDError as Generate does,
    // and the component's message naming the engine when it cannot draw SVG.
    QString GenerateSvg(const QString& prompt, const QString& negative, qint64 seed);
    // One drawing of an app icon bundle, stored into the bundle's pictures or
    // SVG documents; throws SDError as Generate does.
    void DrawIntoBundle(const QString& prompt, const QString& negative, qint64 seed, const TIconDrawing& drawing,
                        TIconBundle& bundle);
    // The picture of one drawing of a bundle (a layer in Format_ARGB32 with
    // the layer's alpha); throws SDError as Generate does, and the
    // component's message naming the engine when it cannot draw the layer.
    QImage Draw(const QString& prompt, const QString& negative, qint64 seed, const TIconDrawing& drawing);
    // A layer of the picture as an SVG document; throws as Draw does.
    QString GenerateSvgLayer(const QString& prompt, const QString& negative, qint64 seed, TSDLayer layer);
    // Whether the loaded engine draws layers.
    static bool CanDrawLayers();
    // The input enlarged `factor` times with the upscaler file `model`.
    QImage Upscale(const QImage& input, const QString& model, uint32_t factor);

    // Width and height of the pictures from now on (the icon size until set).
    void SetSize(int size);

    // The engine's log lines of the last Generate.
    const QStringList& JobLog() const { return FJobLog; }

private:
    // Starts a job and runs the event loop until it has ended; throws its failure.
    void RunJob(const std::function<void()>& start);

    std::unique_ptr<TFMXStableDiffusion> FComponent;
    StepHandler FOnStep;
    LogHandler FOnLog;
    QStringList FJobLog;
    QEventLoop* FLoop = nullptr;
    bool FEnded = false;
    QList<QImage> FOutputs;
    QString FSvg;
    QString FFailure;
};

#endif
