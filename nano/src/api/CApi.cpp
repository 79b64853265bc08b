// The exported C functions: argument checks, logging, and the ownership of
// result images, over DiffusionEngine and the resampler. No exception crosses
// this interface: each function's body runs inside guarded().

#include "api/Callbacks.h"
#include "diffusion/DiffusionEngine.h"
#include "diffusion/PhysicalCores.h"
#include "draw/Resampler.h"
#include "model/UpscalerModel.h"
#include "nano_engine.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

// Owned by the caller from new_sd_ctx to free_sd_ctx. Each entry of images points into the pixel
// buffer of the picture at the same place in pictures, so the two are cleared together and images
// is filled only after pictures is complete.
struct sd_ctx_t {
    std::unique_ptr<nano::DiffusionEngine> engine;
    // True when a ControlNet path was given; it only chooses which warning an ignored control
    // image gets in runJob.
    bool hasControlNet = false;
    // The last job's results, owned here until the next job or free_sd_ctx.
    std::vector<nano::Picture> pictures;
    std::vector<sd_image_t> images;
    // Holds the last SVG text. The pointer returned by txt2svg and txt2svg_layer is its c_str()
    // and lasts until the next job or free_sd_ctx.
    std::string svg;
};

// Created by new_upscaler_ctx and freed by free_upscaler_ctx.
struct upscaler_ctx_t {
    nano::ResampleFilter filter;
    // The image returned by upscale points into these pixels, so the next upscale call on the same
    // context replaces what it shows.
    nano::Picture result;  // the last upscale's pixels
};

namespace {

// Upper bound on worker threads, however many are asked for or detected.
constexpr int32_t kMostThreads = 64;
// Largest width or height, in pixels, that an upscale may produce.
constexpr std::uint64_t kMostUpscaledSide = 4096;

// A null C string is read as empty, so a missing prompt or path reaches the engine as "".
std::string textOf(const char* text) { return text ? text : ""; }

// Runs an exported function's body; an exception becomes an ERROR line and
// the function's failure value.
template <typename Result, typename Body>
Result guarded(const char* function, Result failure, Body body) noexcept {
    // The body's return value passes straight through; only a thrown exception is turned into the
    // failure value.
    try {
        return body();
    } catch (const std::exception& error) {
        // Logging is guarded too: an exception escaping this noexcept function would end the
        // program, so one thrown while logging is swallowed and the failure value is still
        // returned.
        try {
            nano::logFormat(NANO_LOG_ERROR, "%s failed: %s", function, error.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            nano::logFormat(NANO_LOG_ERROR, "%s failed: unknown exception", function);
        } catch (...) {
        }
    }
    return failure;
}

// Null or empty paths log nothing.
void reportUnused(const char* what, const char* path) {
    if (path && *path)
        nano::logFormat(NANO_LOG_INFO, "%s %s is accepted but not used by nano", what, path);
}

// Keeps the first three channels of each pixel and drops the rest: with channel 4, pixel p's
// colour is read from bytes 4p to 4p + 2. data is read without a null test, so callers check
// usableImage first.
nano::Picture pictureFrom(const sd_image_t& image) {
    nano::Picture picture{image.width, image.height, 3, {}};
    picture.pixels.resize(std::size_t{image.width} * image.height * 3);
    for (std::size_t p = 0; p < std::size_t{image.width} * image.height; ++p)
        for (int k = 0; k < 3; ++k) picture.pixels[p * 3 + k] = image.data[p * image.channel + k];
    return picture;
}

// Each side is limited to 8192 pixels, which bounds the copies made from the image.
bool usableImage(const sd_image_t& image) {
    return image.data && image.width > 0 && image.height > 0 && image.channel >= 3 &&
           image.width <= 8192 && image.height <= 8192;
}

// Copies the C arguments into a request. Prompts go through textOf; the numbers are passed on
// without range checks here.
nano::GenerationRequest requestOf(const char* prompt, const char* negative_prompt, float cfg_scale,
                                  int32_t width, int32_t height, sample_method_t sample_method,
                                  int32_t sample_steps, int64_t seed, int32_t batch_count) {
    nano::GenerationRequest request;
    request.prompt = textOf(prompt);
    request.negativePrompt = textOf(negative_prompt);
    request.guidance = cfg_scale;
    request.width = width;
    request.height = height;
    request.method = sample_method;
    request.steps = sample_steps;
    request.seed = seed;
    request.batch = batch_count;
    return request;
}

sd_image_t* runJob(sd_ctx_t* ctx, const nano::GenerationRequest& request,
                   const sd_image_t* controlImage) {
    if (!ctx) {
        nano::logLine(NANO_LOG_ERROR, "no context: nothing generated");
        return nullptr;
    }
    // A control image is never used; the warning only says why.
    if (controlImage && controlImage->data)
        nano::logLine(NANO_LOG_WARN, ctx->hasControlNet
                                         ? "control image ignored: nano has no ControlNet support"
                                         : "control image ignored: no ControlNet model loaded");
    // The previous job's results are dropped before generating, so a failed job leaves no stale
    // images. This also invalidates the pointers returned by the previous call.
    ctx->images.clear();
    ctx->pictures.clear();
    ctx->svg.clear();
    try {
        auto pictures = ctx->engine->generate(request);
        // An empty optional gives nullptr, with the context's results left empty.
        if (!pictures) return nullptr;
        ctx->pictures = std::move(*pictures);
    } catch (const std::exception& error) {
        nano::logFormat(NANO_LOG_ERROR, "generation failed: %s", error.what());
        return nullptr;
    }
    // Each image borrows the pixel buffer of its picture, and the returned array stays owned by
    // the context.
    for (auto& picture : ctx->pictures)
        ctx->images.push_back({picture.width, picture.height, picture.channels, picture.pixels.data()});
    return ctx->images.data();
}

}  // namespace

extern "C" {

NANO_API void NANO_CALL sd_set_log_callback(sd_log_cb_t callback, void* data) {
    nano::setLogCallback(callback, data);
}

NANO_API void NANO_CALL sd_set_progress_callback(sd_progress_cb_t callback, void* data) {
    nano::setProgressCallback(callback, data);
}

NANO_API int32_t NANO_CALL get_num_physical_cores(void) { return nano::countPhysicalCores(); }

NANO_API sd_ctx_t* NANO_CALL new_sd_ctx(const char* model_path, const char* vae_path,
                                        const char* taesd_path, const char* control_net_path,
                                        const char* lora_dir, const char* embed_dir,
                                        const char* stacked_id_embed_dir, bool, bool, bool,
                                        int32_t threads, int32_t, rng_type_t rng_type,
                                        schedule_t schedule, bool, bool, bool) {
    // The explicit return type lets both nullptr and the new context convert to sd_ctx_t*.
    return guarded("new_sd_ctx", static_cast<sd_ctx_t*>(nullptr), [&]() -> sd_ctx_t* {
        reportUnused("VAE", vae_path);
        reportUnused("TAESD", taesd_path);
        reportUnused("LoRA directory", lora_dir);
        reportUnused("embeddings directory", embed_dir);
        reportUnused("stacked ID embeddings directory", stacked_id_embed_dir);
        if (control_net_path && *control_net_path)
            nano::logFormat(NANO_LOG_WARN, "ControlNet %s is not supported by nano; control images are ignored",
                            control_net_path);
        nano::EngineSettings settings;
        // A thread count of 0 or less asks for the physical core count, and the result is capped
        // at 64 either way: 0 on an 8-core machine gives 8, and 128 gives 64.
        settings.threads = std::min(threads > 0 ? threads : nano::countPhysicalCores(), kMostThreads);
        // Any random generator other than CUDA_RNG falls back to STD_DEFAULT_RNG. Likewise, a
        // schedule outside DEFAULT..N_SCHEDULES - 1 falls back to DEFAULT.
        settings.rng = rng_type == CUDA_RNG ? CUDA_RNG : STD_DEFAULT_RNG;
        settings.schedule = (schedule >= DEFAULT && schedule < N_SCHEDULES) ? schedule : DEFAULT;
        std::string error;
        auto engine = nano::DiffusionEngine::open(textOf(model_path), settings, error);
        // On failure, the error text that open filled is logged and no context is made.
        if (!engine) {
            nano::logLine(NANO_LOG_ERROR, error);
            return nullptr;
        }
        auto* ctx = new sd_ctx_t;
        ctx->engine = std::move(engine);
        ctx->hasControlNet = control_net_path && *control_net_path;
        return ctx;
    });
}

// Deleting null does nothing, so the null result of a failed new_sd_ctx may be passed here.
NANO_API void NANO_CALL free_sd_ctx(sd_ctx_t* ctx) { delete ctx; }

// The unnamed parameters are accepted for the C interface and ignored.
NANO_API sd_image_t* NANO_CALL txt2img(sd_ctx_t* ctx, const char* prompt,
                                       const char* negative_prompt, int32_t, float cfg_scale,
                                       int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps,
                                       int64_t seed, int32_t batch_count,
                                       const sd_image_t* control_image, float, float, bool,
                                       const char*) {
    return guarded("txt2img", static_cast<sd_image_t*>(nullptr), [&] {
        const nano::GenerationRequest request = requestOf(prompt, negative_prompt, cfg_scale, width,
                                                          height, sample_method, sample_steps, seed,
                                                          batch_count);
        return runJob(ctx, request, control_image);
    });
}

NANO_API sd_image_t* NANO_CALL img2img(sd_ctx_t* ctx, sd_image_t init_image, const char* prompt,
                                       const char* negative_prompt, int32_t, float cfg_scale,
                                       int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps,
                                       float strength, int64_t seed, int32_t batch_count,
                                       const sd_image_t* control_image, float, float, bool,
                                       const char*) {
    return guarded("img2img", static_cast<sd_image_t*>(nullptr), [&]() -> sd_image_t* {
        if (!usableImage(init_image)) {
            nano::logLine(NANO_LOG_ERROR, "img2img: the initial image is empty or has fewer than 3 channels");
            return nullptr;
        }
        // The copy lives only for this call; request.initial points at it and must not be used
        // after runJob returns.
        const nano::Picture initial = pictureFrom(init_image);
        nano::GenerationRequest request = requestOf(prompt, negative_prompt, cfg_scale, width, height,
                                                    sample_method, sample_steps, seed, batch_count);
        request.initial = &initial;
        // strength is passed on without a range check here.
        request.strength = strength;
        return runJob(ctx, request, control_image);
    });
}

// One picture is always asked for, whatever the caller wants, and the text is kept in ctx->svg.
NANO_API const char* NANO_CALL txt2svg(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t,
                                       float cfg_scale, int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                       const sd_image_t* control_image, float, float, bool, const char*) {
    return guarded("txt2svg", static_cast<const char*>(nullptr), [&]() -> const char* {
        if (!ctx) {
            nano::logLine(NANO_LOG_ERROR, "no context: nothing generated");
            return nullptr;
        }
        // Unlike runJob, this warning does not depend on hasControlNet.
        if (control_image && control_image->data)
            nano::logLine(NANO_LOG_WARN, "control image ignored: nano has no ControlNet support");
        ctx->images.clear();
        ctx->pictures.clear();
        ctx->svg.clear();
        const nano::GenerationRequest request =
            requestOf(prompt, negative_prompt, cfg_scale, width, height, sample_method, sample_steps, seed, 1);
        auto svg = ctx->engine->generateSvg(request);
        if (!svg) return nullptr;
        ctx->svg = std::move(*svg);
        return ctx->svg.c_str();
    });
}

namespace {

// Maps the C layer number to the engine's layer; any other value is refused with a log line.
std::optional<nano::PictureLayer> pictureLayer(int32_t layer) {
    switch (layer) {
    case SD_LAYER_ICON:
        return nano::PictureLayer::Icon;
    case SD_LAYER_BACKGROUND:
        return nano::PictureLayer::Background;
    case SD_LAYER_FOREGROUND:
        return nano::PictureLayer::Foreground;
    case SD_LAYER_MONOCHROME:
        return nano::PictureLayer::Monochrome;
    default:
        nano::logFormat(NANO_LOG_ERROR, "layer %d refused: it must be 0..3 (see sd_layer_t)", layer);
        return std::nullopt;
    }
}

// Clears the context's last results for a new job; false, with a log line, without a context.
bool startJob(sd_ctx_t* ctx) {
    if (!ctx) {
        nano::logLine(NANO_LOG_ERROR, "no context: nothing generated");
        return false;
    }
    ctx->images.clear();
    ctx->pictures.clear();
    ctx->svg.clear();
    return true;
}

}  // namespace

NANO_API sd_image_t* NANO_CALL txt2layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t,
                                         float cfg_scale, int32_t width, int32_t height,
                                         sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                         int32_t layer) {
    return guarded("txt2layer", static_cast<sd_image_t*>(nullptr), [&]() -> sd_image_t* {
        const auto which = pictureLayer(layer);
        // The layer is checked before the context, so a bad layer leaves an existing context's
        // last results untouched.
        if (!which || !startJob(ctx)) return nullptr;
        const nano::GenerationRequest request =
            requestOf(prompt, negative_prompt, cfg_scale, width, height, sample_method, sample_steps, seed, 1);
        auto picture = ctx->engine->generateLayer(request, *which);
        if (!picture) return nullptr;
        // A single picture goes into the emptied pictures, and the one image points into its
        // pixels.
        ctx->pictures.push_back(std::move(*picture));
        nano::Picture& kept = ctx->pictures.back();
        ctx->images.push_back({kept.width, kept.height, kept.channels, kept.pixels.data()});
        return ctx->images.data();
    });
}

NANO_API const char* NANO_CALL txt2svg_layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t,
                                             float cfg_scale, int32_t width, int32_t height,
                                             sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                             int32_t layer) {
    return guarded("txt2svg_layer", static_cast<const char*>(nullptr), [&]() -> const char* {
        const auto which = pictureLayer(layer);
        if (!which || !startJob(ctx)) return nullptr;
        const nano::GenerationRequest request =
            requestOf(prompt, negative_prompt, cfg_scale, width, height, sample_method, sample_steps, seed, 1);
        auto svg = ctx->engine->generateLayerSvg(request, *which);
        if (!svg) return nullptr;
        ctx->svg = std::move(*svg);
        return ctx->svg.c_str();
    });
}

// Both trailing integers are ignored; the file alone decides the filter.
NANO_API upscaler_ctx_t* NANO_CALL new_upscaler_ctx(const char* model_path, int32_t, int32_t) {
    return guarded("new_upscaler_ctx", static_cast<upscaler_ctx_t*>(nullptr), [&]() -> upscaler_ctx_t* {
        std::string error;
        const auto filter = nano::readUpscalerModel(textOf(model_path), error);
        if (!filter) {
            nano::logLine(NANO_LOG_ERROR, error);
            return nullptr;
        }
        nano::logFormat(NANO_LOG_INFO, "upscaler %s: %s filter", textOf(model_path).c_str(),
                        filter->kind == nano::ResampleFilter::Kind::Lanczos3 ? "Lanczos-3" : "Mitchell");
        // Owned by the caller until free_upscaler_ctx.
        return new upscaler_ctx_t{*filter, {}};
    });
}

NANO_API void NANO_CALL free_upscaler_ctx(upscaler_ctx_t* ctx) { delete ctx; }

NANO_API sd_image_t NANO_CALL upscale(upscaler_ctx_t* ctx, sd_image_t input, uint32_t factor) {
    const sd_image_t none{0, 0, 0, nullptr};
    return guarded("upscale", none, [&]() -> sd_image_t {
        // On top of usableImage's checks, at most four channels are accepted.
        if (!ctx || !usableImage(input) || input.channel > 4) {
            nano::logLine(NANO_LOG_ERROR, "upscale: no upscaler or an unusable input image");
            return none;
        }
        // Sides are multiplied in 64 bits so a large factor cannot wrap. 512 by 8 is 4096 and
        // accepted, while 512 by 9 is 4608 and refused; factor 0 is refused as well.
        const std::uint64_t width = std::uint64_t{input.width} * factor;
        const std::uint64_t height = std::uint64_t{input.height} * factor;
        if (factor == 0 || width > kMostUpscaledSide || height > kMostUpscaledSide) {
            nano::logFormat(NANO_LOG_ERROR, "upscale: factor %u refused (the result must be 1..%u pixels a side)",
                            factor, static_cast<unsigned>(kMostUpscaledSide));
            return none;
        }
        // The input is copied whole (width times height times channels bytes), so the caller's
        // buffer is only read during this call.
        nano::Picture source{input.width, input.height, input.channel, {}};
        source.pixels.assign(input.data, input.data + std::size_t{input.width} * input.height * input.channel);
        // The returned image borrows these pixels, and the next upscale on the same context
        // replaces them.
        ctx->result = nano::resample(source, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                     ctx->filter, true);
        return {ctx->result.width, ctx->result.height, ctx->result.channels, ctx->result.pixels.data()};
    });
}

// Kept for the C interface: it always logs a warning and returns null, as img2vid does.
NANO_API uint8_t* NANO_CALL preprocess_canny(const sd_image_t*, float, float) {
    return guarded("preprocess_canny", static_cast<uint8_t*>(nullptr), []() -> uint8_t* {
        nano::logLine(NANO_LOG_WARN, "preprocess_canny is not supported by nano");
        return nullptr;
    });
}

NANO_API sd_image_t* NANO_CALL img2vid(sd_ctx_t*, sd_image_t, int32_t, int64_t) {
    return guarded("img2vid", static_cast<sd_image_t*>(nullptr), []() -> sd_image_t* {
        nano::logLine(NANO_LOG_WARN, "img2vid is not supported by nano");
        return nullptr;
    });
}

}  // extern "C"
