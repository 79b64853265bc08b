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

extern sd_set_log_callback_t sd_set_log_callback;
extern sd_set_progress_callback_t sd_set_progress_callback;
extern get_num_physical_cores_t get_num_physical_cores;
extern new_sd_ctx_t new_sd_ctx;
extern free_sd_ctx_t free_sd_ctx;
extern txt2img_t txt2img;
extern img2img_t img2img;
extern new_upscaler_ctx_t new_upscaler_ctx;
extern free_upscaler_ctx_t free_upscaler_ctx;
extern upscale_t upscale;
extern preprocess_canny_t preprocess_canny;
extern img2vid_t img2vid;

// Loads the library and resolves all twelve functions unless it is loaded
// already. Throws SDError "Can not load %s" or "Load %s failed!"; after a
// failure nothing is loaded and every pointer is null.
void LoadSDLibrary();
// Frees the library and empties the table; does nothing when not loaded.
void UnloadSDLibrary();
// The file name if such a file exists, else SDLibPath + name. Never null; throws.
void* LoadSDModule(const QString& fileName);
// Never null; throws "Load %s failed!".
void* GetSDProc(void* module, const char* name);

#endif
