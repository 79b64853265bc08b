#ifndef VANTOREL_SD_FMX_H
#define VANTOREL_SD_FMX_H

// The generator component: every engine setting as a property, one engine
// context, and three jobs that run on worker threads of their own and report
// through events raised on the UI thread.
//
// Rules for callers: one job at a time (a second one is refused with an
// error); no property writes while a job runs; the UI thread keeps servicing
// its event loop while a job with assigned handlers can still raise an event
// (each event blocks the raising thread until its handler has run on the UI
// thread). Deactivation and destruction wait for a running job, running its
// events meanwhile.
//
// Freeing the component (deleting it, or its owner) from a handler: OnComplete
// and OnError, the events that end a job, may; the job then ends without
// touching the component again (after OnError no OnComplete follows, and a job
// started from the same handler does not run). They may also deactivate it.
// OnLog, OnProgress and OnSvg come while the engine is still at work on the
// job: freeing the component there lets the job run to its end without further
// events, and the deletion returns once it has ended. Deactivating it there
// fails with SDError, which ends the job through OnError. A handler that the
// engine calls on the UI thread itself, during an activation, deactivation or
// destruction running there, must not free the component: the program ends
// with a message.

#include "JobThread.h"
#include "StableDiffusionTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class CallbackErrorTrap;
class TFMXStableDiffusion;

// The layers of a picture an engine may draw (see sd_layer_t): the icon with
// true alpha, the tile's fill over the whole square, the symbol alone inside
// the adaptive icons' safe circle, and that symbol's white silhouette.
enum class TSDLayer { Icon, Background, Foreground, Monochrome };

// The engine's callbacks; `data` is the registered component, or null once it withdrew.
extern "C" void SD_CALL SDLogCallback(int32_t level, const char* text, void* data);
extern "C" void SD_CALL SDProgressCallback(int32_t step, int32_t steps, float time, void* data);

using TSDOnLogEvent = std::function<void(TFMXStableDiffusion* Sender, const QString& text)>;
using TSDOnProgressEvent =
    std::function<void(TFMXStableDiffusion* Sender, int32_t step, int32_t steps, float time)>;
// The receiver owns the bitmaps; a job that ends early delivers an empty list.
using TSDOnCompleteEvent =
    std::function<void(TFMXStableDiffusion* Sender, const QList<QImage>& outputs)>;
// Raised when a job ends early, right before its empty OnComplete.
using TSDOnErrorEvent = std::function<void(TFMXStableDiffusion* Sender, const QString& text)>;
// The SVG job's document, raised before its OnComplete, which has no bitmaps.
using TSDOnSvgEvent = std::function<void(TFMXStableDiffusion* Sender, const QString& document)>;

class TFMXStableDiffusion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString ModelPath READ ModelPath WRITE SetModelPath)
    Q_PROPERTY(QString VAEPath READ VAEPath WRITE SetVAEPath)
    Q_PROPERTY(QString TAESDPath READ TAESDPath WRITE SetTAESDPath)
    Q_PROPERTY(QString ControlNetPath READ ControlNetPath WRITE SetControlNetPath)
    Q_PROPERTY(QString LoraDir READ LoraDir WRITE SetLoraDir)
    Q_PROPERTY(QString EmbedDir READ EmbedDir WRITE SetEmbedDir)
    Q_PROPERTY(QString StackedIdEmbedDir READ StackedIdEmbedDir WRITE SetStackedIdEmbedDir)
    Q_PROPERTY(bool VaeTiling READ VaeTiling WRITE SetVaeTiling)
    Q_PROPERTY(int Threads READ Threads WRITE SetThreads)
    Q_PROPERTY(rng_type_t RngType READ RngType WRITE SetRngType)
    Q_PROPERTY(schedule_t Schedule READ Schedule WRITE SetSchedule)
    Q_PROPERTY(bool KeepClipCpu READ KeepClipCpu WRITE SetKeepClipCpu)
    Q_PROPERTY(bool KeepControlnetOnCpu READ KeepControlnetOnCpu WRITE SetKeepControlnetOnCpu)
    Q_PROPERTY(bool KeepVaeOnCpu READ KeepVaeOnCpu WRITE SetKeepVaeOnCpu)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int ClipSkip READ ClipSkip WRITE SetClipSkip)
    Q_PROPERTY(float CfgScale READ CfgScale WRITE SetCfgScale)
    Q_PROPERTY(sample_method_t SampleMethod READ SampleMethod WRITE SetSampleMethod)
    Q_PROPERTY(int SampleSteps READ SampleSteps WRITE SetSampleSteps)
    Q_PROPERTY(qint64 Seed READ Seed WRITE SetSeed)
    Q_PROPERTY(int BatchCount READ BatchCount WRITE SetBatchCount)
    Q_PROPERTY(float ControlStrength READ ControlStrength WRITE SetControlStrength)
    Q_PROPERTY(float StyleStrength READ StyleStrength WRITE SetStyleStrength)
    Q_PROPERTY(float Strength READ Strength WRITE SetStrength)
    Q_PROPERTY(bool NormalizeInput READ NormalizeInput WRITE SetNormalizeInput)
    Q_PROPERTY(QString InputIdImagesPath READ InputIdImagesPath WRITE SetInputIdImagesPath)

public:
    // Outside design mode loads the engine library and registers the engine's
    // log and progress callbacks with this component (throws SDError).
    explicit TFMXStableDiffusion(QObject* AOwner = nullptr, bool designMode = false);
    ~TFMXStableDiffusion() override;

    bool DesignMode() const { return FDesignMode; }

    bool Active() const { return FActive; }
    // true tests the model paths and opens the engine context; false waits for
    // a running job, then closes it. Throws SDError when activation fails,
    // leaving the component inactive, and on activation in design mode.
    void SetActive(bool value);

    QString ModelPath() const { return FModelPath; }
    void SetModelPath(const QString& value) { FModelPath = value; }
    QString VAEPath() const { return FVAEPath; }
    void SetVAEPath(const QString& value) { FVAEPath = value; }
    QString TAESDPath() const { return FTAESDPath; }
    void SetTAESDPath(const QString& value) { FTAESDPath = value; }
    QString ControlNetPath() const { return FControlNetPath; }
    void SetControlNetPath(const QString& value) { FControlNetPath = value; }
    QString LoraDir() const { return FLoraDir; }
    void SetLoraDir(const QString& value) { FLoraDir = value; }
    QString EmbedDir() const { return FEmbedDir; }
    void SetEmbedDir(const QString& value) { FEmbedDir = value; }
    QString StackedIdEmbedDir() const { return FStackedIdEmbedDir; }
    void SetStackedIdEmbedDir(const QString& value) { FStackedIdEmbedDir = value; }
    bool VaeTiling() const { return FVaeTiling; }
    void SetVaeTiling(bool value) { FVaeTiling = value; }
    int Threads() const { return FThreads; }
    void SetThreads(int value) { FThreads = value; }
    rng_type_t RngType() const { return FRngType; }
    void SetRngType(rng_type_t value) { FRngType = value; }
    schedule_t Schedule() const { return FSchedule; }
    void SetSchedule(schedule_t value) { FSchedule = value; }
    bool KeepClipCpu() const { return FKeepClipCpu; }
    void SetKeepClipCpu(bool value) { FKeepClipCpu = value; }
    bool KeepControlnetOnCpu() const { return FKeepControlnetOnCpu; }
    void SetKeepControlnetOnCpu(bool value) { FKeepControlnetOnCpu = value; }
    bool KeepVaeOnCpu() const { return FKeepVaeOnCpu; }
    void SetKeepVaeOnCpu(bool value) { FKeepVaeOnCpu = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    int ClipSkip() const { return FClipSkip; }
    void SetClipSkip(int value) { FClipSkip = value; }
    float CfgScale() const { return FCfgScale; }
    void SetCfgScale(float value) { FCfgScale = value; }
    sample_method_t SampleMethod() const { return FSampleMethod; }
    void SetSampleMethod(sample_method_t value) { FSampleMethod = value; }
    int SampleSteps() const { return FSampleSteps; }
    void SetSampleSteps(int value) { FSampleSteps = value; }
    qint64 Seed() const { return FSeed; }
    void SetSeed(qint64 value) { FSeed = value; }
    int BatchCount() const { return FBatchCount; }
    void SetBatchCount(int value) { FBatchCount = value; }
    float ControlStrength() const { return FControlStrength; }
    void SetControlStrength(float value) { FControlStrength = value; }
    float StyleStrength() const { return FStyleStrength; }
    void SetStyleStrength(float value) { FStyleStrength = value; }
    float Strength() const { return FStrength; }
    void SetStrength(float value) { FStrength = value; }
    bool NormalizeInput() const { return FNormalizeInput; }
    void SetNormalizeInput(bool value) { FNormalizeInput = value; }
    QString InputIdImagesPath() const { return FInputIdImagesPath; }
    void SetInputIdImagesPath(const QString& value) { FInputIdImagesPath = value; }

    const TSDOnLogEvent& OnLog() const { return FOnLog; }
    void SetOnLog(TSDOnLogEvent handler) { FOnLog = std::move(handler); }
    const TSDOnProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TSDOnProgressEvent handler) { FOnProgress = std::move(handler); }
    const TSDOnCompleteEvent& OnComplete() const { return FOnComplete; }
    void SetOnComplete(TSDOnCompleteEvent handler) { FOnComplete = std::move(handler); }
    const TSDOnErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TSDOnErrorEvent handler) { FOnError = std::move(handler); }
    const TSDOnSvgEvent& OnSvg() const { return FOnSvg; }
    void SetOnSvg(TSDOnSvgEvent handler) { FOnSvg = std::move(handler); }

    // The jobs start a worker thread and return at once. Every job ends with
    // OnComplete; one that ends early raises OnError with the reason first.
    // Each throws SDError "A job is already running" while a job runs, and in
    // design mode.
    // The caller's control and input bitmaps are resized in place to
    // Width x Height and must be left alone until the job has completed.
    void Text2Image(const QString& prompt, const QString& negative, QImage* controlImage);
    // Throws SDError "Input Image can not be nil" when inputImage is null.
    void Image2Image(const QString& prompt, const QString& negative, QImage* inputImage,
                     QImage* controlImage);
    void UpscaleImage(QImage* Input, const QString& ScaleModel, uint32_t Scale);
    // The picture Text2Image would make without a control image, as an SVG
    // document delivered by OnSvg, with Width, Height and the same settings.
    // Throws SDError when the loaded engine cannot draw SVG (see CanDrawSvg).
    void Text2Svg(const QString& prompt, const QString& negative);

    // Whether the loaded engine offers the optional SVG function.
    static bool CanDrawSvg();
    // "The engine %1 cannot draw SVG (it has no txt2svg)", naming the engine library.
    static QString NoSvgMessage();

    // One layer of the picture Text2Image would make without a control image,
    // with Width, Height and the same settings: OnComplete delivers one
    // Format_ARGB32 bitmap with the layer's alpha. Throws SDError when the
    // loaded engine cannot draw layers (see CanDrawLayers).
    void Text2Layer(const QString& prompt, const QString& negative, TSDLayer layer);
    // The same layer as an SVG document delivered by OnSvg, as Text2Svg does.
    void Text2SvgLayer(const QString& prompt, const QString& negative, TSDLayer layer);

    // Whether the loaded engine offers the optional layer functions.
    static bool CanDrawLayers();
    // "The engine %1 cannot draw layers (it has no txt2layer)", naming the engine library.
    static QString NoLayersMessage();

protected:
    // Each raises its event on the UI thread and returns once the handler has
    // run there (at once when no handler is assigned); an exception from the
    // handler leaves the call on the raising thread.
    virtual void DoLog(const QString& text);
    virtual void DoProgress(int32_t step, int32_t steps, float time);
    virtual void DoComplete(const QList<QImage>& outputs);
    virtual void DoError(const QString& text);
    virtual void DoSvg(const QString& document);

    // Waits until the job's worker has ended, running its events meanwhile
    // when called on the UI thread. The destructor does so first; a derived
    // class that overrides a Do operation calls it in its own destructor, since
    // the worker may still raise events until then.
    void WaitForJob();

    // Threads, or the engine's physical core count when Threads is 0.
    int32_t GetThreadCount() const;
    // Zero-terminated UTF-8 for the engine; an empty text gives "" (never null).
    static QByteArray ToSDString(const QString& text);

private:
    friend void SD_CALL ::SDLogCallback(int32_t level, const char* text, void* data);
    friend void SD_CALL ::SDProgressCallback(int32_t step, int32_t steps, float time, void* data);

    void Activate();
    void Deactivate();
    // A job's first step: activates on the worker and fails unless a context is open.
    void ActivateForJob(CallbackErrorTrap& handlerErrors);
    // Worker bodies: each returns the job's bitmaps or throws why it ended early.
    QList<QImage> RunText2Image(const QString& prompt, const QString& negative, QImage* controlImage);
    QList<QImage> RunImage2Image(const QString& prompt, const QString& negative, QImage* inputImage,
                                 QImage* controlImage);
    QList<QImage> RunUpscaleImage(QImage* Input, const QString& ScaleModel, uint32_t Scale);
    QList<QImage> RunText2Svg(const QString& prompt, const QString& negative);
    QList<QImage> RunText2Layer(const QString& prompt, const QString& negative, TSDLayer layer);
    QList<QImage> RunText2SvgLayer(const QString& prompt, const QString& negative, TSDLayer layer);
    // Runs `work` on the component's worker thread and reports how it ended.
    void StartJob(std::function<QList<QImage>()> work);
    // Throws SDError in design mode, where no engine functions are at hand.
    void RequireEngine() const;

    const bool FDesignMode;

    bool FVaeTiling = false;
    QString FModelPath;
    schedule_t FSchedule = DEFAULT;
    QString FStackedIdEmbedDir;
    bool FKeepVaeOnCpu = false;
    QString FLoraDir;
    int32_t FThreads = 0;
    QString FVAEPath;
    bool FKeepControlnetOnCpu = false;
    int32_t FSDType = 0;
    QString FControlNetPath;
    QString FTAESDPath;
    bool FKeepClipCpu = false;
    rng_type_t FRngType = STD_DEFAULT_RNG;
    QString FEmbedDir;
    float FStyleStrength = 0.0f;
    int32_t FBatchCount = 0;
    int64_t FSeed = 0;
    int32_t FSampleSteps = 0;
    int32_t FWidth = 0;
    bool FNormalizeInput = false;
    QString FInputIdImagesPath;
    float FControlStrength = 0.0f;
    sample_method_t FSampleMethod = EULER_A;
    int32_t FClipSkip = 0;
    int32_t FHeight = 0;
    float FCfgScale = 0.0f;
    bool FActive = false;
    sd_ctx_t* FContext = nullptr;
    upscaler_ctx_t* FUpScaleContext = nullptr;
    TSDOnLogEvent FOnLog;
    TSDOnProgressEvent FOnProgress;
    TSDOnCompleteEvent FOnComplete;
    float FStrength = 0.0f;
    TSDOnErrorEvent FOnError;
    TSDOnSvgEvent FOnSvg;
    JobThread FJob;
};

#endif
