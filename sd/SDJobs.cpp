// The jobs: each runs on the component's worker thread, which does all
// engine work and ends with OnComplete, preceded by OnError when it ended early.

#include "SD.FMX.h"

#include "CallbackErrorTrap.h"
#include "SDError.h"
#include "SDImageConversion.h"
#include "SDLayerConversion.h"
#include "StableDiffusion.h"
#include "UniformResize.h"

#include <exception>
#include <optional>

namespace {

// Converts the first `count` engine images to bitmaps in order; callers pass FBatchCount, the
// number of images they asked the engine for, and a count of zero or less gives an empty list.
QList<QImage> ToBitmaps(const sd_image_t* images, int32_t count)
{
    QList<QImage> bitmaps;
    for (int32_t i = 0; i < count; ++i)
        bitmaps.append(SDImageToBitmap(images[i]));
    return bitmaps;
}

// Resizes the caller's bitmap in place and converts it for the engine.
void PrepareForEngine(QImage& bitmap, int32_t width, int32_t height, OwnedSDImage& converted)
{
    // The resize comes first so the converted image has exactly the job's width and height;
    // ResizeUniformly throws SDError when the new bitmap cannot be allocated, which ends the job
    // before any engine call.
    ResizeUniformly(bitmap, width, height);
    BitmapToSDImage(bitmap, converted);
}

// Shared by Image2Image, which checks its input on the calling thread, and RunUpscaleImage, which
// checks inside the job, so the same text reaches the caller either as a thrown SDError or through
// OnError.
QString NilInputMessage()
{
    return QStringLiteral("Input Image can not be nil");
}

// Maps the component's layer enumeration onto the engine's layer numbers; the return after the
// switch is reached only for a value outside the four enumerators, which then draws the icon
// layer.
int32_t EngineLayer(TSDLayer layer)
{
    switch (layer) {
    case TSDLayer::Icon:
        return SD_LAYER_ICON;
    case TSDLayer::Background:
        return SD_LAYER_BACKGROUND;
    case TSDLayer::Foreground:
        return SD_LAYER_FOREGROUND;
    case TSDLayer::Monochrome:
        return SD_LAYER_MONOCHROME;
    }
    return SD_LAYER_ICON;
}

} // namespace

// Only queues the job: the control image is captured as a pointer, so the caller's image must
// outlive the job, and the job resizes it in place to FWidth x FHeight.
void TFMXStableDiffusion::Text2Image(const QString& prompt, const QString& negative, QImage* controlImage)
{
    StartJob([this, prompt, negative, controlImage] { return RunText2Image(prompt, negative, controlImage); });
}

void TFMXStableDiffusion::Image2Image(const QString& prompt, const QString& negative, QImage* inputImage,
                                      QImage* controlImage)
{
    // The null check runs before StartJob, on the calling thread, so a missing input throws
    // straight to the caller instead of arriving through OnError and an empty OnComplete.
    if (!inputImage)
        throw SDError(NilInputMessage());
    StartJob([this, prompt, negative, inputImage, controlImage] {
        return RunImage2Image(prompt, negative, inputImage, controlImage);
    });
}

// No null check here: RunUpscaleImage tests Input inside the job, so a null input ends as OnError
// followed by an empty OnComplete.
void TFMXStableDiffusion::UpscaleImage(QImage* Input, const QString& ScaleModel, uint32_t Scale)
{
    StartJob([this, Input, ScaleModel, Scale] { return RunUpscaleImage(Input, ScaleModel, Scale); });
}

void TFMXStableDiffusion::Text2Svg(const QString& prompt, const QString& negative)
{
    RequireEngine();
    // The capability check runs on the calling thread, so an engine without txt2svg throws SDError
    // here and no job is started.
    if (!CanDrawSvg())
        throw SDError(NoSvgMessage());
    StartJob([this, prompt, negative] { return RunText2Svg(prompt, negative); });
}

bool TFMXStableDiffusion::CanDrawSvg()
{
    // True exactly when the engine's txt2svg function pointer is set.
    return txt2svg != nullptr;
}

QString TFMXStableDiffusion::NoSvgMessage()
{
    return QStringLiteral("The engine %1 cannot draw SVG (it has no txt2svg)").arg(QLatin1StringView(SDLibraryFileName));
}

void TFMXStableDiffusion::Text2Layer(const QString& prompt, const QString& negative, TSDLayer layer)
{
    RequireEngine();
    // Both layer jobs demand both layer functions, so Text2Layer is refused even when only
    // txt2svg_layer is missing.
    if (!CanDrawLayers())
        throw SDError(NoLayersMessage());
    StartJob([this, prompt, negative, layer] { return RunText2Layer(prompt, negative, layer); });
}

void TFMXStableDiffusion::Text2SvgLayer(const QString& prompt, const QString& negative, TSDLayer layer)
{
    RequireEngine();
    if (!CanDrawLayers())
        throw SDError(NoLayersMessage());
    StartJob([this, prompt, negative, layer] { return RunText2SvgLayer(prompt, negative, layer); });
}

bool TFMXStableDiffusion::CanDrawLayers()
{
    // An engine that has only one of the two layer functions counts as having no layers at all.
    return txt2layer != nullptr && txt2svg_layer != nullptr;
}

QString TFMXStableDiffusion::NoLayersMessage()
{
    return QStringLiteral("The engine %1 cannot draw layers (it has no txt2layer)")
        .arg(QLatin1StringView(SDLibraryFileName));
}

void TFMXStableDiffusion::StartJob(std::function<QList<QImage>()> work)
{
    // Checked on the calling thread before the job is handed to FJob, so a missing engine throws
    // to the caller; the Run methods still reach FContext through ActivateForJob inside the job.
    RequireEngine();
    // ownerGone is taken from FJob when the job starts and copied into the lambda, so the job
    // reads that flag rather than anything of the component to learn whether its owner went away.
    FJob.Start([this, work = std::move(work), ownerGone = FJob.OwnerGone()] {
        std::optional<QString> failure;
        QList<QImage> outputs;
        // Any exception from the work, standard or not, becomes failure text; outputs then stays
        // empty.
        try {
            outputs = work();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        try {
            if (failure) {
                try {
                    // DoError is wrapped on its own so that a throwing OnError handler cannot skip
                    // the OnComplete that follows.
                    DoError(*failure);
                } catch (...) {
                    // The empty OnComplete below still tells the caller that the job ended.
                }
                // Looked at only after a failure: when the owner is gone by then, the job returns
                // without FJob.Finished and without OnComplete.
                if (*ownerGone)
                    return;
            }
            // FJob.Finished is called before DoComplete, so OnComplete runs after FJob has been
            // told the job ended.
            FJob.Finished();
            // After a failure, and for the SVG jobs, outputs is empty, so OnComplete always comes
            // but may carry no images.
            DoComplete(outputs);
        } catch (...) {
            // An error from the OnComplete handler ends the job; nobody is left to tell.
        }
    });
}

void TFMXStableDiffusion::ActivateForJob(CallbackErrorTrap& handlerErrors)
{
    // The trap must already exist when SetActive runs; RethrowFirst then gives any error it caught
    // during activation precedence over the generic not-inited message.
    SetActive(true);
    handlerErrors.RethrowFirst();
    if (!FContext)
        throw SDError(QStringLiteral("Stable Diffusion not inited"));
}

QList<QImage> TFMXStableDiffusion::RunText2Image(const QString& prompt, const QString& negative,
                                                 QImage* controlImage)
{
    // Created before ActivateForJob so the one trap covers activation and the engine call.
    CallbackErrorTrap handlerErrors;
    ActivateForJob(handlerErrors);

    OwnedSDImage control;
    // A control image is optional; without one txt2img receives nullptr instead of &control.image.
    if (controlImage)
        PrepareForEngine(*controlImage, FWidth, FHeight, control);
    // The converted strings are locals so their constData pointers stay valid until txt2img has
    // returned.
    const QByteArray utf8Prompt = ToSDString(prompt);
    const QByteArray utf8Negative = ToSDString(negative);
    const QByteArray inputIdImagesPath = ToSDString(FInputIdImagesPath);

    const sd_image_t* images =
        txt2img(FContext, utf8Prompt.constData(), utf8Negative.constData(), FClipSkip, FCfgScale, FWidth,
                FHeight, FSampleMethod, FSampleSteps, FSeed, FBatchCount, controlImage ? &control.image : nullptr,
                FControlStrength, FStyleStrength, FNormalizeInput, inputIdImagesPath.constData());
    // Caught errors are rethrown before the null test, so a reported engine error wins over the
    // general "returned no image" message.
    handlerErrors.RethrowFirst();
    if (!images)
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    // Exactly FBatchCount bitmaps are returned, one per requested image.
    return ToBitmaps(images, FBatchCount);
}

QList<QImage> TFMXStableDiffusion::RunImage2Image(const QString& prompt, const QString& negative,
                                                  QImage* inputImage, QImage* controlImage)
{
    CallbackErrorTrap handlerErrors;
    ActivateForJob(handlerErrors);

    OwnedSDImage control;
    if (controlImage)
        PrepareForEngine(*controlImage, FWidth, FHeight, control);
    OwnedSDImage input;
    // The input is resized in place to FWidth x FHeight, so the caller's bitmap is changed, as
    // with the control image above.
    PrepareForEngine(*inputImage, FWidth, FHeight, input);
    const QByteArray utf8Prompt = ToSDString(prompt);
    const QByteArray utf8Negative = ToSDString(negative);
    const QByteArray inputIdImagesPath = ToSDString(FInputIdImagesPath);

    const sd_image_t* images =
        img2img(FContext, input.image, utf8Prompt.constData(), utf8Negative.constData(), FClipSkip, FCfgScale,
                FWidth, FHeight, FSampleMethod, FSampleSteps, FStrength, FSeed, FBatchCount,
                controlImage ? &control.image : nullptr, FControlStrength, FStyleStrength, FNormalizeInput,
                inputIdImagesPath.constData());
    handlerErrors.RethrowFirst();
    if (!images)
        throw SDError(QStringLiteral("Stable Diffusion returned no image"));
    return ToBitmaps(images, FBatchCount);
}

QList<QImage> TFMXStableDiffusion::RunUpscaleImage(QImage* Input, const QString& ScaleModel, uint32_t Scale)
{
    // Unlike the other jobs this one never calls ActivateForJob, so it needs no FContext; its only
    // engine state is the upscaler context.
    if (!Input)
        throw SDError(NilInputMessage());
    CallbackErrorTrap handlerErrors;
    // The previous upscaler context is freed on every call so the model named by ScaleModel is
    // loaded afresh; setting the field to null first means a failing new_upscaler_ctx leaves no
    // freed pointer behind.
    if (FUpScaleContext) {
        free_upscaler_ctx(FUpScaleContext);
        FUpScaleContext = nullptr;
    }
    const QByteArray modelPath = ToSDString(ScaleModel);
    FUpScaleContext = new_upscaler_ctx(modelPath.constData(), GetThreadCount(), FSDType);
    handlerErrors.RethrowFirst();
    if (!FUpScaleContext)
        throw SDError(QStringLiteral("Failed to load upscale model"));

    OwnedSDImage input;
    BitmapToSDImage(*Input, input);
    // The result comes back by value; a null data pointer is the engine's way of returning no
    // image.
    const sd_image_t result = upscale(FUpScaleContext, input.image, Scale);
    handlerErrors.RethrowFirst();
    if (!result.data)
        throw SDError(QStringLiteral("Upscale returned no image"));
    // An upscale always yields a list of exactly one bitmap.
    return {SDImageToBitmap(result)};
}

QList<QImage> TFMXStableDiffusion::RunText2Svg(const QString& prompt, const QString& negative)
{
    CallbackErrorTrap handlerErrors;
    ActivateForJob(handlerErrors);

    const QByteArray utf8Prompt = ToSDString(prompt);
    const QByteArray utf8Negative = ToSDString(negative);
    const QByteArray inputIdImagesPath = ToSDString(FInputIdImagesPath);
    // txt2svg takes no batch count and no control image, so one document is drawn from the prompt
    // and the current settings alone.
    const char* document =
        txt2svg(FContext, utf8Prompt.constData(), utf8Negative.constData(), FClipSkip, FCfgScale, FWidth, FHeight,
                FSampleMethod, FSampleSteps, FSeed, nullptr, FControlStrength, FStyleStrength, FNormalizeInput,
                inputIdImagesPath.constData());
    handlerErrors.RethrowFirst();
    if (!document)
        throw SDError(QStringLiteral("Stable Diffusion returned no SVG"));
    // The SVG text reaches the caller only through DoSvg; the empty list returned below makes the
    // following OnComplete carry no images.
    DoSvg(QString::fromUtf8(document));
    return {};
}

QList<QImage> TFMXStableDiffusion::RunText2Layer(const QString& prompt, const QString& negative, TSDLayer layer)
{
    CallbackErrorTrap handlerErrors;
    ActivateForJob(handlerErrors);

    const QByteArray utf8Prompt = ToSDString(prompt);
    const QByteArray utf8Negative = ToSDString(negative);
    // txt2layer returns a single image, converted with SDLayerToBitmap rather than
    // SDImageToBitmap.
    const sd_image_t* image = txt2layer(FContext, utf8Prompt.constData(), utf8Negative.constData(), FClipSkip,
                                        FCfgScale, FWidth, FHeight, FSampleMethod, FSampleSteps, FSeed,
                                        EngineLayer(layer));
    handlerErrors.RethrowFirst();
    if (!image)
        throw SDError(QStringLiteral("Stable Diffusion returned no layer"));
    return {SDLayerToBitmap(*image)};
}

QList<QImage> TFMXStableDiffusion::RunText2SvgLayer(const QString& prompt, const QString& negative, TSDLayer layer)
{
    CallbackErrorTrap handlerErrors;
    ActivateForJob(handlerErrors);

    const QByteArray utf8Prompt = ToSDString(prompt);
    const QByteArray utf8Negative = ToSDString(negative);
    // Like txt2layer, txt2svg_layer takes no control image or input-id path; its result goes out
    // through DoSvg.
    const char* document = txt2svg_layer(FContext, utf8Prompt.constData(), utf8Negative.constData(), FClipSkip,
                                         FCfgScale, FWidth, FHeight, FSampleMethod, FSampleSteps, FSeed,
                                         EngineLayer(layer));
    handlerErrors.RethrowFirst();
    if (!document)
        throw SDError(QStringLiteral("Stable Diffusion returned no SVG"));
    DoSvg(QString::fromUtf8(document));
    return {};
}
