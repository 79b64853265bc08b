// The component itself: construction, activation, deactivation, destruction.

#include "SD.FMX.h"

#include "EngineCallbacks.h"
#include "SDError.h"
#include "StableDiffusion.h"

#include <algorithm>
#include <filesystem>

namespace {

// Only characters above code 32 make a path count as set.
bool IsSet(const QString& path)
{
    // A path of only spaces or control characters counts as unset, so for example " " skips the
    // existence check and reaches the engine as given.
    return std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() > 32; });
}

std::filesystem::path FileSystemPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool IsFile(const QString& path)
{
    std::error_code ignored;
    // The error_code overload returns false instead of throwing when the path cannot be examined,
    // so such a path reads as missing.
    return std::filesystem::is_regular_file(FileSystemPath(path), ignored);
}

bool IsDirectory(const QString& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(FileSystemPath(path), ignored);
}

void RequireFileIfSet(const QString& path, const char* message)
{
    if (IsSet(path) && !IsFile(path))
        throw SDError(QString::fromLatin1(message));
}

void RequireDirectoryIfSet(const QString& path, const char* message)
{
    if (IsSet(path) && !IsDirectory(path))
        throw SDError(QString::fromLatin1(message));
}

} // namespace

TFMXStableDiffusion::TFMXStableDiffusion(QObject* AOwner, bool designMode)
    : QObject(AOwner), FDesignMode(designMode)
{
    // Defaults are set before the design-mode return, so a design-time component shows the same
    // values.
    FWidth = 512;
    FHeight = 512;
    FClipSkip = -1;
    FCfgScale = 7.0f;
    FSampleSteps = 20;
    FBatchCount = 1;
    FControlStrength = 0.9f;
    FStyleStrength = 20.0f;
    FStrength = 0.75f;
    FRngType = CUDA_RNG;
    if (FDesignMode)
        return;
    LoadSDLibrary();
    RegisterEngineCallbacks(this);
}

TFMXStableDiffusion::~TFMXStableDiffusion()
{
    // The worker is joined first, so no job still uses the context when Deactivate frees it.
    WaitForJob();
    Deactivate();
    if (FUpScaleContext) {
        free_upscaler_ctx(FUpScaleContext);
        FUpScaleContext = nullptr;
    }
    // Mirrors the constructor: design mode registered nothing, so there is nothing to withdraw.
    if (!FDesignMode)
        WithdrawEngineCallbacks(this);
}

void TFMXStableDiffusion::WaitForJob()
{
    FJob.Join();
}

void TFMXStableDiffusion::SetActive(bool value)
{
    // Writing the current value does nothing, so an active component is not reopened with changed
    // paths.
    if (value == FActive)
        return;
    if (value) {
        Activate();
    } else {
        // Throws inside OnLog, OnProgress or OnSvg of a running job, before the context is
        // touched.
        FJob.WaitUntilFinished();
        Deactivate();
    }
}

void TFMXStableDiffusion::RequireEngine() const
{
    if (FDesignMode)
        throw SDError(QStringLiteral("A component in design mode can not run the engine"));
}

void TFMXStableDiffusion::Activate()
{
    RequireEngine();
    // The model file is always required; the other paths are tested only when set.
    if (!IsFile(FModelPath))
        throw SDError(QStringLiteral("Model File does not exist"));
    RequireFileIfSet(FVAEPath, "Vae Model File does not exist");
    RequireFileIfSet(FTAESDPath, "TAESDPath Model File does not exist");
    RequireFileIfSet(FControlNetPath, "ControlNet Model File does not exist");
    RequireDirectoryIfSet(FLoraDir, "Lora directory does not exist");
    RequireDirectoryIfSet(FEmbedDir, "Embed directory does not exist");
    RequireDirectoryIfSet(FStackedIdEmbedDir, "StackedIdEmbed directory does not exist");

    // The UTF-8 buffers live in locals until new_sd_ctx returns, since it receives only their
    // pointers.
    const QByteArray modelPath = ToSDString(FModelPath);
    const QByteArray vaePath = ToSDString(FVAEPath);
    const QByteArray taesdPath = ToSDString(FTAESDPath);
    const QByteArray controlNetPath = ToSDString(FControlNetPath);
    const QByteArray loraDir = ToSDString(FLoraDir);
    const QByteArray embedDir = ToSDString(FEmbedDir);
    const QByteArray stackedIdEmbedDir = ToSDString(FStackedIdEmbedDir);
    const int32_t threads = GetThreadCount();

    FContext = new_sd_ctx(modelPath.constData(), vaePath.constData(), taesdPath.constData(),
                          controlNetPath.constData(), loraDir.constData(), embedDir.constData(),
                          stackedIdEmbedDir.constData(), false, FVaeTiling, false, threads, FSDType,
                          FRngType, FSchedule, FKeepClipCpu, FKeepControlnetOnCpu, FKeepVaeOnCpu);
    // FActive is set only after a context opens, so a failure leaves the component inactive.
    if (!FContext)
        throw SDError(QStringLiteral("Failed to init Stable Diffusion"));
    FActive = true;
}

void TFMXStableDiffusion::Deactivate()
{
    // Skips the free when nothing is open, so the destructor may call this on an inactive
    // component.
    if (FContext) {
        free_sd_ctx(FContext);
        FContext = nullptr;
    }
    FActive = false;
}

int32_t TFMXStableDiffusion::GetThreadCount() const
{
    // Any nonzero value, negative included, is passed on unchanged.
    return FThreads != 0 ? FThreads : get_num_physical_cores();
}

QByteArray TFMXStableDiffusion::ToSDString(const QString& text)
{
    // constData() of an empty or null QByteArray is "", never a null pointer.
    return text.toUtf8();
}
