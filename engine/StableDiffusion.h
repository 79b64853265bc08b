#ifndef VANTOREL_STABLE_DIFFUSION_H
#define VANTOREL_STABLE_DIFFUSION_H

// The engine binding: the engine library's function table and its loader.
// Every engine call goes through the twelve pointers below. They are all set
// while the library is loaded and all null otherwise.

#include "StableDiffusionTypes.h"

#include <QString>

#if defined(_WIN32)
inline constexpr const char* SDLibraryFileName = "stable-diffusion.dll";
#elif defined(__APPLE__)
inline constexpr const char* SDLibraryFileName = "libstable-diffusion.dylib";
#else
inline constexpr const char* SDLibraryFileName = "libstable-diffusion.so";
#endif

// Directory prefix tried last for the library, joined by plain concatenation.
extern QString SDLibPath;
// Handle of the loaded library; null when not loaded.
extern void* SDLibHandle;

// The twelve engine functions, in the order the loader resolves them. X is
// applied to each name, which is at once the global pointer, the library's
// symbol and, with _t appended, the pointer's type.
#define SD_ENGINE_FUNCTIONS(X)   \
    X(sd_set_log_callback)       \
    X(sd_set_progress_callback)  \
    X(get_num_physical_cores)    \
    X(new_sd_ctx)                \
    X(free_sd_ctx)               \
    X(txt2img)                   \
    X(img2img)                   \
    X(new_upscaler_ctx)          \
    X(free_upscaler_ctx)         \
    X(upscale)                   \
    X(preprocess_canny)          \
    X(img2vid)

#define SD_DECLARE_ENGINE_FUNCTION(name) extern name##_t name;
SD_ENGINE_FUNCTIONS(SD_DECLARE_ENGINE_FUNCTION)
#undef SD_DECLARE_ENGINE_FUNCTION

// The optional engine functions: each set while a library that exports it is
// loaded, null otherwise. Their absence is no error. The two layer functions
// are set only as a pair: an engine that exports one of them alone offers neither.
extern txt2svg_t txt2svg;
extern txt2layer_t txt2layer;
extern txt2svg_layer_t txt2svg_layer;

// Loads the library and resolves all twelve functions, and the optional ones
// where the library has them, unless it is loaded already. Throws SDError "Can not load %s" or "Load %s failed!"; after a
// failure nothing is loaded and every pointer is null.
void LoadSDLibrary();
// Frees the library and empties the table; does nothing when not loaded.
void UnloadSDLibrary();
// The file name if such a file exists, else SDLibPath + name. Never null; throws.
void* LoadSDModule(const QString& fileName);
// Never null; throws "Load %s failed!".
void* GetSDProc(void* module, const char* name);

#endif
