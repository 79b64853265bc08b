#ifndef VANTOREL_ENGINE_DOUBLE_H
#define VANTOREL_ENGINE_DOUBLE_H

// A recording test double of the engine library. It exports the twelve engine
// functions, the optional txt2svg, txt2layer and txt2svg_layer (one variant
// leaves all three out, one only the two layer functions) and `engine_double`,
// which gives a test the shared state below:
// the script of what the double does and the record of every call.
//
// A program that loads the double in a process of its own is scripted, and
// shows the calls it made, through two environment variables:
//   ENGINE_DOUBLE_SCRIPT  words separated by ",": nullContext, nullImages,
//                         squareOnFlatBackground,
//                         steps=N (txt2img, txt2svg and the layer functions report steps 1 to N of N),
//                         log=TEXT (txt2img logs TEXT first)
//   ENGINE_DOUBLE_RECORD  a file that every call is appended to as one line:
//                         the function's name and its arguments, tab-separated

#include "StableDiffusionTypes.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recording {

// What a call hands back to the engine's callbacks while it runs, in order.
struct Emit {
    enum Kind { Log, Progress } kind = Log;
    int32_t level = 0;
    std::string text;     // Log: sent as given; a text "<null>" sends a null pointer
    int32_t step = 0;     // Progress
    int32_t steps = 0;
    float time = 0.0f;
};

struct Script {
    bool nullContext = false;          // new_sd_ctx returns null
    bool nullUpscalerContext = false;  // new_upscaler_ctx returns null
    bool nullImages = false;           // txt2img / img2img / txt2svg / the layer functions return null, upscale data null
    bool nullImageData = false;        // result images keep their size but have null data
    bool emitFromEngineThread = false; // emits come from a thread the double starts and joins
    int32_t physicalCores = 4;
    int32_t imageWidth = 0;            // 0: the size the call asked for
    int32_t imageHeight = 0;
    uint32_t imageChannel = 3;
    bool squareOnFlatBackground = false; // images show a dark square on a flat light grey background
    std::map<std::string, std::vector<Emit>> emits;  // by function name
};

struct Call {
    std::string function;
    std::vector<std::string> args;                // one text per argument, in order
    std::vector<std::vector<uint8_t>> imageBytes; // pixels of every image argument
    std::thread::id thread;
};

struct State {
    std::mutex mutex;
    Script script;
    std::vector<Call> calls;
    sd_log_cb_t logCallback = nullptr;
    void* logData = nullptr;
    sd_progress_cb_t progressCallback = nullptr;
    void* progressData = nullptr;
    int openContexts = 0;
    int openUpscalerContexts = 0;

    std::vector<Call> callsTo(const std::string& function)
    {
        std::lock_guard lock(mutex);
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.function == function)
                found.push_back(call);
        return found;
    }
    std::vector<std::string> functionNames()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.function);
        return names;
    }
};

// The texts the double records arguments as.
inline std::string text(const char* s) { return s ? std::string(s) : std::string("<null>"); }
inline std::string text(bool b) { return b ? "true" : "false"; }
inline std::string text(int32_t v) { return std::to_string(v); }
inline std::string text(uint32_t v) { return std::to_string(v); }
inline std::string text(int64_t v) { return std::to_string(v); }
inline std::string text(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(v));
    return buffer;
}
inline std::string text(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return p ? std::string(buffer) : std::string("null");
}
inline std::string text(const sd_image_t& image)
{
    return std::to_string(image.width) + "x" + std::to_string(image.height) + "x" +
           std::to_string(image.channel) + (image.data ? "" : ":nodata");
}
inline std::string text(const sd_image_t* image) { return image ? text(*image) : std::string("null"); }

using StateFn = State* (*)();

} // namespace recording

#endif
