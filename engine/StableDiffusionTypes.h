/*
 * Types of the diffusion engine's C interface, as this program uses it.
 *
 * Plain C so that an engine library, and its test double, can share them.
 * Ownership: images passed in are the caller's and valid only for the call;
 * result images and their pixel buffers belong to the engine.
 */
#ifndef VANTOREL_STABLE_DIFFUSION_TYPES_H
#define VANTOREL_STABLE_DIFFUSION_TYPES_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define SD_CALL __cdecl
#else
#define SD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pixels row by row from the top, each row width * channel bytes, no padding;
 * the first three bytes of a pixel are red, green, blue. */
typedef struct sd_image_t {
    uint32_t width;
    uint32_t height;
    uint32_t channel;
    uint8_t* data;
} sd_image_t;

typedef enum rng_type_t { STD_DEFAULT_RNG, CUDA_RNG } rng_type_t;

typedef enum sample_method_t {
    EULER_A,
    EULER,
    HEUN,
    DPM2,
    DPMPP2S_A,
    DPMPP2M,
    DPMPP2Mv2,
    LCM,
    N_SAMPLE_METHODS
} sample_method_t;

typedef enum schedule_t { DEFAULT, DISCRETE, KARRAS, N_SCHEDULES } schedule_t;

typedef struct sd_ctx_t sd_ctx_t;             /* opaque diffusion context */
typedef struct upscaler_ctx_t upscaler_ctx_t; /* opaque upscaler context */

/* text: zero-terminated UTF-8, valid for the call only; data: as registered. */
typedef void(SD_CALL* sd_log_cb_t)(int32_t level, const char* text, void* data);
typedef void(SD_CALL* sd_progress_cb_t)(int32_t step, int32_t steps, float time, void* data);

/* The signatures of the twelve engine functions. Every text is zero-terminated
 * UTF-8 owned by the caller. A context or image pointer of NULL means failure. */
typedef void(SD_CALL* sd_set_log_callback_t)(sd_log_cb_t callback, void* data);
typedef void(SD_CALL* sd_set_progress_callback_t)(sd_progress_cb_t callback, void* data);
typedef int32_t(SD_CALL* get_num_physical_cores_t)(void);
typedef sd_ctx_t*(SD_CALL* new_sd_ctx_t)(const char* model_path, const char* vae_path,
                                         const char* taesd_path, const char* control_net_path,
                                         const char* lora_dir, const char* embed_dir,
                                         const char* stacked_id_embed_dir, bool reserved_flag_a,
                                         bool vae_tiling, bool reserved_flag_b, int32_t threads,
                                         int32_t weight_type, rng_type_t rng_type,
                                         schedule_t schedule, bool keep_clip_on_cpu,
                                         bool keep_control_net_on_cpu, bool keep_vae_on_cpu);
typedef void(SD_CALL* free_sd_ctx_t)(sd_ctx_t* ctx);
/* Returns batch_count consecutive images owned by ctx, or NULL. */
typedef sd_image_t*(SD_CALL* txt2img_t)(sd_ctx_t* ctx, const char* prompt,
                                        const char* negative_prompt, int32_t clip_skip,
                                        float cfg_scale, int32_t width, int32_t height,
                                        sample_method_t sample_method, int32_t sample_steps,
                                        int64_t seed, int32_t batch_count,
                                        const sd_image_t* control_image, float control_strength,
                                        float style_strength, bool normalize_input,
                                        const char* input_id_images_path);
typedef sd_image_t*(SD_CALL* img2img_t)(sd_ctx_t* ctx, sd_image_t init_image, const char* prompt,
                                        const char* negative_prompt, int32_t clip_skip,
                                        float cfg_scale, int32_t width, int32_t height,
                                        sample_method_t sample_method, int32_t sample_steps,
                                        float strength, int64_t seed, int32_t batch_count,
                                        const sd_image_t* control_image, float control_strength,
                                        float style_strength, bool normalize_input,
                                        const char* input_id_images_path);
typedef upscaler_ctx_t*(SD_CALL* new_upscaler_ctx_t)(const char* model_path, int32_t threads,
                                                     int32_t weight_type);
typedef void(SD_CALL* free_upscaler_ctx_t)(upscaler_ctx_t* ctx);
/* The result's pixels belong to ctx; data NULL means no result. */
typedef sd_image_t(SD_CALL* upscale_t)(upscaler_ctx_t* ctx, sd_image_t input, uint32_t factor);
/* Optional (not every engine has it). The SVG document of the picture that
 * txt2img makes with the same arguments and a batch of one: zero-terminated
 * UTF-8, owned by ctx, valid until the next job on ctx or free_sd_ctx.
 * NULL, with a log line, on failure. Reports progress like txt2img. */
typedef const char*(SD_CALL* txt2svg_t)(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                        int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                        sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                        const sd_image_t* control_image, float control_strength,
                                        float style_strength, bool normalize_input,
                                        const char* input_id_images_path);
/* Optional, as a pair (an engine offers both or neither): the layers of the
 * picture txt2img makes with the same arguments and a batch of one, the same
 * composition at the same size. */
typedef enum sd_layer_t {
    SD_LAYER_ICON = 0,       /* txt2img's picture with true alpha: transparent wherever it shows the
                                engine's background, the rest (tile, shadow, symbol, badge) as drawn */
    SD_LAYER_BACKGROUND = 1, /* the tile's fill (flat or gradient) over the whole square, opaque,
                                no shadow, no rounding */
    SD_LAYER_FOREGROUND = 2, /* the symbol with its treatment and badge, no tile, transparent elsewhere;
                                its ink inside the central circle of diameter 66/108 of the side */
    SD_LAYER_MONOCHROME = 3  /* the foreground's silhouette: white, the ink's coverage as alpha */
} sd_layer_t;
/* One 4-channel image (RGBA, straight alpha) of the layer, owned by ctx like
 * txt2img's result; NULL, with a log line, on failure or for an unknown layer.
 * FOREGROUND over BACKGROUND gives a full-bleed icon; ICON over the engine's
 * background gives txt2img's picture. Reports progress like txt2img. */
typedef sd_image_t*(SD_CALL* txt2layer_t)(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                          int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                          sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                          int32_t layer);
/* The same layer as an SVG document, owned like txt2svg's result. The ICON
 * layer's document has no background element. */
typedef const char*(SD_CALL* txt2svg_layer_t)(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                              int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                              sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                              int32_t layer);
/* Exported by every engine, never called by this program. */
typedef uint8_t*(SD_CALL* preprocess_canny_t)(const sd_image_t* image, float low_threshold,
                                              float high_threshold);
typedef sd_image_t*(SD_CALL* img2vid_t)(sd_ctx_t* ctx, sd_image_t init_image, int32_t frames,
                                        int64_t seed);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(void*) != 8 || sizeof(sd_image_t) == 24, "sd_image_t must use natural alignment");
static_assert(sizeof(void*) != 8 || offsetof(sd_image_t, data) == 16, "sd_image_t::data at offset 16");
static_assert(sizeof(rng_type_t) == 4 && sizeof(sample_method_t) == 4 && sizeof(schedule_t) == 4,
              "engine enumerations are 32-bit");
static_assert(sizeof(bool) == 1, "engine booleans are one byte");
static_assert(sizeof(sd_layer_t) == 4, "engine enumerations are 32-bit");
#endif

#endif
