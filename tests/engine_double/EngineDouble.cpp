/*
 * Imitates the engine library's exported C functions for tests. Each call is recorded, with its
 * arguments as text and copies of any input image bytes, in one process-wide State that tests
 * reach through engine_double(). What a call returns, and which log and progress callbacks it
 * fires, comes from State::script; a test sets it directly, or it is filled at load from the
 * comma-separated words of ENGINE_DOUBLE_SCRIPT. Image and SVG results are built from the
 * requested size and kept by the context or upscaler that made them until its next job or its
 * release. Every access to State here after load goes through state.mutex.
 */
#include "EngineDouble.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

using namespace recording;

namespace {

// Shared by every exported function and by tests. The environment words are applied to its script
// while the library loads, before any exported call can run.
State state;

// Defined after `state`, so that it is constructed after it.
struct EnvironmentScript {
    // Empty when ENGINE_DOUBLE_RECORD is unset, which turns append into a no-op.
    std::string recordFile;

    EnvironmentScript()
    {
        if (const char* file = std::getenv("ENGINE_DOUBLE_RECORD"))
            recordFile = file;
        const char* words = std::getenv("ENGINE_DOUBLE_SCRIPT");
        std::string rest = words ? words : "";
        // Splits on commas: "nullContext,steps=2" applies "nullContext", then "steps=2", and stops
        // when nothing is left. Empty pieces and unknown words pass through apply without effect.
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            apply(rest.substr(0, comma));
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
    }

    static void apply(const std::string& word)
    {
        Script& script = state.script;
        // "steps=3" appends progress 1, 2 and 3 of 3, with time 0.5, for each of txt2img, txt2svg,
        // txt2layer and txt2svg_layer; a value atoi reads as 0 adds nothing. "log=text" is
        // inserted at the front of txt2img's list at level 2, so it fires before any progress
        // whatever the word order.
        if (word == "nullContext")
            script.nullContext = true;
        else if (word == "nullImages")
            script.nullImages = true;
        else if (word == "squareOnFlatBackground")
            script.squareOnFlatBackground = true;
        else if (word.rfind("steps=", 0) == 0)
            for (int32_t step = 1, steps = std::atoi(word.c_str() + 6); step <= steps; ++step)
                for (const char* job : {"txt2img", "txt2svg", "txt2layer", "txt2svg_layer"})
                    script.emits[job].push_back({Emit::Progress, 0, {}, step, steps, 0.5f});
        else if (word.rfind("log=", 0) == 0)
            script.emits["txt2img"].insert(script.emits["txt2img"].begin(), {Emit::Log, 2, word.substr(4)});
    }

    // Writes one line per call: the name, then each argument after a tab. The file is opened in
    // append mode each time, so lines accumulate across calls, and a file that cannot be opened
    // just loses the line. It runs under state.mutex from record, so lines from different threads
    // do not interleave.
    void append(const Call& call) const
    {
        if (recordFile.empty())
            return;
        std::string line = call.function;
        for (const std::string& arg : call.args)
            line += '\t' + arg;
        line += '\n';
        if (std::FILE* file = std::fopen(recordFile.c_str(), "a")) {
            std::fputs(line.c_str(), file);
            std::fclose(file);
        }
    }
} environmentScript;

// Results stay owned by the context that made them until its next job or its release.
struct Results {
    // Each image's data points into the matching buffer, or is null. The array handed to a caller
    // therefore stays valid only until the owner replaces these results.
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    std::vector<sd_image_t> images;
};

// id names the context in recorded arguments. svg holds the string whose c_str() the SVG jobs
// return, so that pointer lives until the context's next SVG job or its release.
struct Context {
    int id;
    Results results;
    std::string svg;
};

// For 64 x 32 this opens the element with width "64", height "32" and viewBox "0 0 64 32", leaving
// the caller to add shapes and the closing tag.
std::string svgStart(int32_t width, int32_t height)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\">";
}

std::string rectElement(int32_t x, int32_t y, int32_t width, int32_t height, const char* fill)
{
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" fill=\"" + fill + "\"/>";
}

// What each layer shows, RGBA: outside and inside a centred square of `inset`
// pixels in from each edge, a quarter of the side for the icon's square (the
// dark square of squareOnFlatBackground) and a third for the foreground's.
struct LayerLook {
    uint8_t outside[4];
    uint8_t inside[4];
    int32_t insetDivisor;
    const char* outsideFill;  // SVG fill; null: nothing drawn outside
    const char* insideFill;
};

// Indexed by the layer value itself. Any layer outside SD_LAYER_ICON to SD_LAYER_MONOCHROME gives
// null, which makes both layer jobs return null.
const LayerLook* layerLook(int32_t layer)
{
    static const LayerLook looks[] = {
        {{0, 0, 0, 0}, {40, 40, 40, 255}, 4, nullptr, "#282828"},
        {{200, 200, 200, 255}, {200, 200, 200, 255}, 4, "#c8c8c8", "#c8c8c8"},
        {{0, 0, 0, 0}, {40, 40, 40, 255}, 3, nullptr, "#282828"},
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 3, nullptr, "#ffffff"},
    };
    return layer >= SD_LAYER_ICON && layer <= SD_LAYER_MONOCHROME ? &looks[layer] : nullptr;
}

// A context appears in the record as "ctx" followed by its id, such as "ctx3", and a null one as
// "null", so tests can match calls to contexts.
std::string id(const void* context)
{
    return context ? "ctx" + std::to_string(static_cast<const Context*>(context)->id) : "null";
}

// Copies width x height x channel bytes, for example 2 x 2 x 3 = 12. A null image or null data
// gives no bytes.
std::vector<uint8_t> bytesOf(const sd_image_t* image)
{
    if (!image || !image->data)
        return {};
    const uint8_t* begin = image->data;
    return {begin, begin + size_t(image->width) * image->height * image->channel};
}

// Each call is stored with its thread's id and, still under the lock, appended to the record file.
void record(std::string function, std::vector<std::string> args,
            std::vector<std::vector<uint8_t>> imageBytes = {})
{
    std::lock_guard lock(state.mutex);
    state.calls.push_back({std::move(function), std::move(args), std::move(imageBytes),
                           std::this_thread::get_id()});
    environmentScript.append(state.calls.back());
}

// Copies the scripted emits and the callbacks under the lock, then calls them after releasing it,
// so a callback that calls back into the library does not block on the non-recursive mutex. A log
// text of "<null>" is passed on as a null pointer. With emitFromEngineThread set, the callbacks
// run on a new thread that is joined, so they come from another thread yet all finish before the
// function returns.
void emitFor(const std::string& function)
{
    std::vector<Emit> emits;
    sd_log_cb_t log;
    void* logData;
    sd_progress_cb_t progress;
    void* progressData;
    bool fromEngineThread;
    {
        std::lock_guard lock(state.mutex);
        auto found = state.script.emits.find(function);
        if (found != state.script.emits.end())
            emits = found->second;
        log = state.logCallback;
        logData = state.logData;
        progress = state.progressCallback;
        progressData = state.progressData;
        fromEngineThread = state.script.emitFromEngineThread;
    }
    auto send = [&] {
        for (const Emit& emit : emits) {
            if (emit.kind == Emit::Log && log)
                log(emit.level, emit.text == "<null>" ? nullptr : emit.text.c_str(), logData);
            else if (emit.kind == Emit::Progress && progress)
                progress(emit.step, emit.steps, emit.time, progressData);
        }
    };
    if (fromEngineThread)
        std::thread(send).join();
    else
        send();
}

// Returns a copy taken under the lock, so callers read one consistent script without holding the
// mutex.
Script script()
{
    std::lock_guard lock(state.mutex);
    return state.script;
}

// Image k's byte i is (k + i) mod 256, so tests can tell images and their order
// apart; or, when scripted, a dark square on a flat light grey background.
sd_image_t* makeImages(Results& results, int32_t count, int32_t width, int32_t height)
{
    // Results are reset before anything else, so the previous job's buffers are freed even when
    // this job returns null. A nonzero imageWidth or imageHeight replaces the requested size. With
    // 3 channels, image 1's bytes run 1, 2, 3 and wrap to 0 at byte 255; in square mode an
    // 8-pixel-wide image is dark for x from 2 to 5.
    const Script s = script();
    results = {};
    if (s.nullImages || count <= 0)
        return nullptr;
    const uint32_t w = s.imageWidth ? uint32_t(s.imageWidth) : uint32_t(width);
    const uint32_t h = s.imageHeight ? uint32_t(s.imageHeight) : uint32_t(height);
    const size_t size = size_t(w) * h * s.imageChannel;
    for (int32_t k = 0; k < count; ++k) {
        auto buffer = std::make_unique<uint8_t[]>(size);
        for (size_t i = 0; i < size; ++i) {
            const size_t x = i / s.imageChannel % w;
            const size_t y = i / s.imageChannel / w;
            const bool inSquare = x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4;
            buffer[i] = s.squareOnFlatBackground ? (inSquare ? 40 : 200) : uint8_t(k + i);
        }
        // With nullImageData the image keeps its size but has no data, while its buffer is still
        // kept.
        results.images.push_back({w, h, s.imageChannel, s.nullImageData ? nullptr : buffer.get()});
        results.buffers.push_back(std::move(buffer));
    }
    return results.images.data();
}

// Holds the results of an upscaler's last upscale, as Context does for generation jobs.
struct Upscaler {
    Results results;
};

// Tells a test that watches a whole process when the library is unloaded.
struct UnloadReport {
    // Runs when the library's static objects are destroyed, and reads the variable only then.
    ~UnloadReport()
    {
        if (std::getenv("ENGINE_DOUBLE_REPORT_UNLOAD")) {
            std::fputs("[order] engine unloaded\n", stderr);
            std::fflush(stderr);
        }
    }
} unloadReport;

} // namespace

extern "C" {

// Exported so a test can find the State by symbol after loading the library.
State* engine_double() { return &state; }

void sd_set_log_callback(sd_log_cb_t callback, void* data)
{
    // Records before taking the lock itself, since record takes the same non-recursive mutex.
    record("sd_set_log_callback", {text(reinterpret_cast<const void*>(callback)), text(data)});
    std::lock_guard lock(state.mutex);
    state.logCallback = callback;
    state.logData = data;
}

void sd_set_progress_callback(sd_progress_cb_t callback, void* data)
{
    record("sd_set_progress_callback", {text(reinterpret_cast<const void*>(callback)), text(data)});
    std::lock_guard lock(state.mutex);
    state.progressCallback = callback;
    state.progressData = data;
}

int32_t get_num_physical_cores()
{
    record("get_num_physical_cores", {});
    return script().physicalCores;
}

sd_ctx_t* new_sd_ctx(const char* model_path, const char* vae_path, const char* taesd_path,
                     const char* control_net_path, const char* lora_dir, const char* embed_dir,
                     const char* stacked_id_embed_dir, bool reserved_flag_a, bool vae_tiling,
                     bool reserved_flag_b, int32_t threads, int32_t weight_type,
                     rng_type_t rng_type, schedule_t schedule, bool keep_clip_on_cpu,
                     bool keep_control_net_on_cpu, bool keep_vae_on_cpu)
{
    record("new_sd_ctx",
           {text(model_path), text(vae_path), text(taesd_path), text(control_net_path),
            text(lora_dir), text(embed_dir), text(stacked_id_embed_dir), text(reserved_flag_a),
            text(vae_tiling), text(reserved_flag_b), text(threads), text(weight_type),
            text(int32_t(rng_type)), text(int32_t(schedule)), text(keep_clip_on_cpu),
            text(keep_control_net_on_cpu), text(keep_vae_on_cpu)});
    // Scripted logs and progress are sent before the nullContext check, so a failed creation still
    // fires them.
    emitFor("new_sd_ctx");
    if (script().nullContext)
        return nullptr;
    std::lock_guard lock(state.mutex);
    ++state.openContexts;
    // Ids come from one counter under the lock; they start at 1 and are not reused while the
    // library stays loaded.
    static int nextId = 0;
    return reinterpret_cast<sd_ctx_t*>(new Context{++nextId, {}, {}});
}

void free_sd_ctx(sd_ctx_t* ctx)
{
    // A null context is recorded as "null" and leaves openContexts unchanged; deleting it does
    // nothing.
    record("free_sd_ctx", {id(ctx)});
    emitFor("free_sd_ctx");
    std::lock_guard lock(state.mutex);
    if (ctx)
        --state.openContexts;
    delete reinterpret_cast<Context*>(ctx);
}

sd_image_t* txt2img(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                    int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                    sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                    int32_t batch_count, const sd_image_t* control_image, float control_strength,
                    float style_strength, bool normalize_input, const char* input_id_images_path)
{
    // A null context is still recorded and fires its emits before the call returns null. The
    // control image's bytes are copied into the record, so tests can check them after the call.
    record("txt2img",
           {id(ctx), text(prompt), text(negative_prompt), text(clip_skip), text(cfg_scale),
            text(width), text(height), text(int32_t(sample_method)), text(sample_steps),
            text(seed), text(batch_count), text(control_image), text(control_strength),
            text(style_strength), text(normalize_input), text(input_id_images_path)},
           {bytesOf(control_image)});
    emitFor("txt2img");
    if (!ctx)
        return nullptr;
    return makeImages(reinterpret_cast<Context*>(ctx)->results, batch_count, width, height);
}

sd_image_t* img2img(sd_ctx_t* ctx, sd_image_t init_image, const char* prompt,
                    const char* negative_prompt, int32_t clip_skip, float cfg_scale,
                    int32_t width, int32_t height, sample_method_t sample_method,
                    int32_t sample_steps, float strength, int64_t seed, int32_t batch_count,
                    const sd_image_t* control_image, float control_strength, float style_strength,
                    bool normalize_input, const char* input_id_images_path)
{
    // Both the init image and any control image are copied into the record. The results follow the
    // requested width and height, not the init image's size.
    record("img2img",
           {id(ctx), text(init_image), text(prompt), text(negative_prompt), text(clip_skip),
            text(cfg_scale), text(width), text(height), text(int32_t(sample_method)),
            text(sample_steps), text(strength), text(seed), text(batch_count),
            text(control_image), text(control_strength), text(style_strength),
            text(normalize_input), text(input_id_images_path)},
           {bytesOf(&init_image), bytesOf(control_image)});
    emitFor("img2img");
    if (!ctx)
        return nullptr;
    return makeImages(reinterpret_cast<Context*>(ctx)->results, batch_count, width, height);
}

upscaler_ctx_t* new_upscaler_ctx(const char* model_path, int32_t threads, int32_t weight_type)
{
    record("new_upscaler_ctx", {text(model_path), text(threads), text(weight_type)});
    emitFor("new_upscaler_ctx");
    // Emits fire first; then nullUpscalerContext decides whether an upscaler is made and counted.
    if (script().nullUpscalerContext)
        return nullptr;
    std::lock_guard lock(state.mutex);
    ++state.openUpscalerContexts;
    return reinterpret_cast<upscaler_ctx_t*>(new Upscaler);
}

void free_upscaler_ctx(upscaler_ctx_t* ctx)
{
    // Unlike free_sd_ctx, this records the raw pointer and fires no scripted emits.
    record("free_upscaler_ctx", {text(static_cast<const void*>(ctx))});
    std::lock_guard lock(state.mutex);
    if (ctx)
        --state.openUpscalerContexts;
    delete reinterpret_cast<Upscaler*>(ctx);
}

sd_image_t upscale(upscaler_ctx_t* ctx, sd_image_t input, uint32_t factor)
{
    // The output is the input scaled by factor; for example, 64 x 48 by 4 gives 256 x 192. The
    // returned sd_image_t copy points into the upscaler's results and is valid until its next
    // upscale or its release. A null context gives an all-zero image.
    record("upscale", {text(static_cast<const void*>(ctx)), text(input), text(factor)},
           {bytesOf(&input)});
    emitFor("upscale");
    auto* upscaler = reinterpret_cast<Upscaler*>(ctx);
    if (!upscaler)
        return {0, 0, 0, nullptr};
    const sd_image_t* result = makeImages(upscaler->results, 1, int32_t(input.width * factor),
                                          int32_t(input.height * factor));
    return result ? *result : sd_image_t{0, 0, 0, nullptr};
}

uint8_t* preprocess_canny(const sd_image_t* image, float low_threshold, float high_threshold)
{
    // Only records the call and returns null.
    record("preprocess_canny", {text(image), text(low_threshold), text(high_threshold)});
    return nullptr;
}

#ifndef ENGINE_DOUBLE_WITHOUT_TXT2SVG
// A dark square on a light grey ground, the picture squareOnFlatBackground draws.
const char* txt2svg(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t clip_skip,
                    float cfg_scale, int32_t width, int32_t height, sample_method_t sample_method,
                    int32_t sample_steps, int64_t seed, const sd_image_t* control_image,
                    float control_strength, float style_strength, bool normalize_input,
                    const char* input_id_images_path)
{
    record("txt2svg",
           {id(ctx), text(prompt), text(negative_prompt), text(clip_skip), text(cfg_scale),
            text(width), text(height), text(int32_t(sample_method)), text(sample_steps),
            text(seed), text(control_image), text(control_strength), text(style_strength),
            text(normalize_input), text(input_id_images_path)},
           {bytesOf(control_image)});
    emitFor("txt2svg");
    // For 64 x 32, the dark rectangle sits at (16, 8) with size 32 x 16, over a full-size light
    // grey one. The string lives in the context.
    if (!ctx || script().nullImages)
        return nullptr;
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string& svg = reinterpret_cast<Context*>(ctx)->svg;
    svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
          "\" viewBox=\"0 0 " + w + " " + h + "\"><rect width=\"" + w + "\" height=\"" + h +
          "\" fill=\"#c8c8c8\"/><rect x=\"" + std::to_string(width / 4) + "\" y=\"" +
          std::to_string(height / 4) + "\" width=\"" + std::to_string(width / 2) + "\" height=\"" +
          std::to_string(height / 2) + "\" fill=\"#282828\"/></svg>";
    return svg.c_str();
}
#endif

#if !defined(ENGINE_DOUBLE_WITHOUT_TXT2SVG) && !defined(ENGINE_DOUBLE_WITHOUT_LAYERS)
// Every layer is the picture of squareOnFlatBackground taken apart (see LayerLook).
sd_image_t* txt2layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t clip_skip,
                      float cfg_scale, int32_t width, int32_t height, sample_method_t sample_method,
                      int32_t sample_steps, int64_t seed, int32_t layer)
{
    record("txt2layer",
           {id(ctx), text(prompt), text(negative_prompt), text(clip_skip), text(cfg_scale), text(width),
            text(height), text(int32_t(sample_method)), text(sample_steps), text(seed), text(layer)});
    emitFor("txt2layer");
    const LayerLook* look = layerLook(layer);
    // Sizes of zero or below are refused before the width x height x 4 buffer is allocated.
    // Results are reset only after these checks, so a refused call keeps the previous results.
    if (!ctx || !look || script().nullImages || width <= 0 || height <= 0)
        return nullptr;
    Results& results = reinterpret_cast<Context*>(ctx)->results;
    results = {};
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    auto buffer = std::make_unique<uint8_t[]>(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // With width 64 and divisor 4 the inset is 16, so columns 16 to 47 take the inside
            // colour and the rest take the outside one.
            const uint32_t insetX = w / look->insetDivisor, insetY = h / look->insetDivisor;
            const bool inside = x >= insetX && x < w - insetX && y >= insetY && y < h - insetY;
            std::memcpy(&buffer[(size_t(y) * w + x) * 4], inside ? look->inside : look->outside, 4);
        }
    results.images.push_back({w, h, 4, buffer.get()});
    results.buffers.push_back(std::move(buffer));
    return results.images.data();
}

const char* txt2svg_layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt, int32_t clip_skip,
                          float cfg_scale, int32_t width, int32_t height, sample_method_t sample_method,
                          int32_t sample_steps, int64_t seed, int32_t layer)
{
    record("txt2svg_layer",
           {id(ctx), text(prompt), text(negative_prompt), text(clip_skip), text(cfg_scale), text(width),
            text(height), text(int32_t(sample_method)), text(sample_steps), text(seed), text(layer)});
    emitFor("txt2svg_layer");
    const LayerLook* look = layerLook(layer);
    if (!ctx || !look || script().nullImages)
        return nullptr;
    // The inset and rectangle come straight from the arguments; for example, width 60 with divisor
    // 3 gives a rectangle at x 20 that is 20 wide.
    const int32_t insetX = width / look->insetDivisor, insetY = height / look->insetDivisor;
    std::string& svg = reinterpret_cast<Context*>(ctx)->svg;
    svg = svgStart(width, height);
    // A null outsideFill draws no background, leaving the area outside the square empty.
    if (look->outsideFill)
        svg += rectElement(0, 0, width, height, look->outsideFill);
    svg += rectElement(insetX, insetY, width - 2 * insetX, height - 2 * insetY, look->insideFill) + "</svg>";
    return svg.c_str();
}
#endif

#ifndef ENGINE_DOUBLE_WITHOUT_IMG2VID
sd_image_t* img2vid(sd_ctx_t* ctx, sd_image_t init_image, int32_t frames, int64_t seed)
{
    // Only records the call and returns null.
    record("img2vid", {id(ctx), text(init_image), text(frames), text(seed)});
    return nullptr;
}
#endif

} // extern "C"

// The double exports exactly the signatures the program's binding calls through.
static_assert(std::is_same_v<decltype(&sd_set_log_callback), sd_set_log_callback_t>);
static_assert(std::is_same_v<decltype(&sd_set_progress_callback), sd_set_progress_callback_t>);
static_assert(std::is_same_v<decltype(&get_num_physical_cores), get_num_physical_cores_t>);
static_assert(std::is_same_v<decltype(&new_sd_ctx), new_sd_ctx_t>);
static_assert(std::is_same_v<decltype(&free_sd_ctx), free_sd_ctx_t>);
static_assert(std::is_same_v<decltype(&txt2img), txt2img_t>);
static_assert(std::is_same_v<decltype(&img2img), img2img_t>);
static_assert(std::is_same_v<decltype(&new_upscaler_ctx), new_upscaler_ctx_t>);
static_assert(std::is_same_v<decltype(&free_upscaler_ctx), free_upscaler_ctx_t>);
static_assert(std::is_same_v<decltype(&upscale), upscale_t>);
static_assert(std::is_same_v<decltype(&preprocess_canny), preprocess_canny_t>);
#ifndef ENGINE_DOUBLE_WITHOUT_TXT2SVG
// The optional functions are checked only when compiled in, nested the same way as their
// definitions: the layer functions exist only alongside txt2svg.
static_assert(std::is_same_v<decltype(&txt2svg), txt2svg_t>);
#ifndef ENGINE_DOUBLE_WITHOUT_LAYERS
static_assert(std::is_same_v<decltype(&txt2layer), txt2layer_t>);
static_assert(std::is_same_v<decltype(&txt2svg_layer), txt2svg_layer_t>);
#endif
#endif
