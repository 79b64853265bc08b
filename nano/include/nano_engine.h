/*
 * nano: a small diffusion engine whose model is the closed-form optimal
 * denoiser of a corpus of icons.
 *
 * Plain C interface. All exported functions use the C calling convention,
 * bool is one byte, enumerations and int32_t are 32-bit.
 *
 * Ownership rules
 * - Every text argument is zero-terminated UTF-8 owned by the caller and read
 *   only during the call. A NULL text is treated as empty.
 * - Images passed in are the caller's and are read only during the call.
 * - Images returned by txt2img and img2img, and their pixel buffers, belong to
 *   the context that made them. They stay valid until the next txt2img or
 *   img2img on that context, or until free_sd_ctx. The caller frees nothing.
 * - The pixel buffer of an image returned by upscale belongs to the upscaler
 *   context and stays valid until its next upscale or free_upscaler_ctx.
 * - Contexts are created by new_sd_ctx / new_upscaler_ctx (NULL on failure)
 *   and released by free_sd_ctx / free_upscaler_ctx (NULL is accepted).
 * - One call at a time per context. Callbacks are process-wide and are always
 *   invoked on the thread that is inside the engine call.
 */
#ifndef NANO_ENGINE_H
#define NANO_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#define NANO_API __declspec(dllexport)
#if !defined(_WIN64)
#define NANO_CALL __cdecl
#else
#define NANO_CALL
#endif
#else
#define NANO_API __attribute__((visibility("default")))
#define NANO_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pixels row by row from the top, each row width * channel bytes with no
 * padding; the first three bytes of a pixel are red, green and blue. */
typedef struct sd_image_t {
    uint32_t width;
    uint32_t height;
    uint32_t channel;
    uint8_t* data;
} sd_image_t;

typedef enum rng_type_t {
    STD_DEFAULT_RNG, /* mt19937 with a Box-Muller transform */
    CUDA_RNG         /* Philox4x32-10, one counter per normal draw */
} rng_type_t;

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

/* Levels passed to the log callback. */
enum {
    NANO_LOG_DEBUG = 0,
    NANO_LOG_INFO = 1,
    NANO_LOG_WARN = 2,
    NANO_LOG_ERROR = 3
};

typedef struct sd_ctx_t sd_ctx_t;
typedef struct upscaler_ctx_t upscaler_ctx_t;

/* text always ends in a line break; it is valid only during the callback. */
typedef void(NANO_CALL* sd_log_cb_t)(int32_t level, const char* text, void* data);
/* Once per sampler step: step counts from 1 to steps; time is seconds per step. */
typedef void(NANO_CALL* sd_progress_cb_t)(int32_t step, int32_t steps, float time, void* data);

/* Registers the process-wide callback; a later call replaces it; NULL removes it.
 * data is handed back unchanged to every call. */
NANO_API void NANO_CALL sd_set_log_callback(sd_log_cb_t callback, void* data);
NANO_API void NANO_CALL sd_set_progress_callback(sd_progress_cb_t callback, void* data);

NANO_API int32_t NANO_CALL get_num_physical_cores(void);

/* Opens the icon model at model_path. vae, taesd, LoRA and embedding paths are
 * accepted and reported unused; control_net_path is remembered only to warn.
 * threads <= 0 means one per physical core (at most 64 are used). weight_type
 * is ignored.
 * Returns NULL, with an ERROR log line, when the model cannot be read. */
NANO_API sd_ctx_t* NANO_CALL new_sd_ctx(const char* model_path, const char* vae_path,
                                        const char* taesd_path, const char* control_net_path,
                                        const char* lora_dir, const char* embed_dir,
                                        const char* stacked_id_embed_dir, bool reserved_flag_a,
                                        bool vae_tiling, bool reserved_flag_b, int32_t threads,
                                        int32_t weight_type, rng_type_t rng_type,
                                        schedule_t schedule, bool keep_clip_on_cpu,
                                        bool keep_control_net_on_cpu, bool keep_vae_on_cpu);
NANO_API void NANO_CALL free_sd_ctx(sd_ctx_t* ctx);

/* Returns batch_count consecutive RGB images (channel 3) owned by ctx, image k
 * made with seed + k (wrapping from INT64_MAX to INT64_MIN), or NULL with a log
 * line when the arguments are refused (width and height must lie in 8..1024,
 * steps and batch_count above 0). A square of 16..1024 pixels is drawn at its
 * size, and the same arguments but the size give the same composition at every
 * size; other sizes are drawn at the larger side and resampled. The
 * compositions of the last job are kept, so asking for them at another size
 * draws them again without sampling. */
NANO_API sd_image_t* NANO_CALL txt2img(sd_ctx_t* ctx, const char* prompt,
                                       const char* negative_prompt, int32_t clip_skip,
                                       float cfg_scale, int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps,
                                       int64_t seed, int32_t batch_count,
                                       const sd_image_t* control_image, float control_strength,
                                       float style_strength, bool normalize_input,
                                       const char* input_id_images_path);
/* As txt2img, starting from init_image noised to the step that strength
 * (0..1, the fraction of the steps that are run) selects. */
NANO_API sd_image_t* NANO_CALL img2img(sd_ctx_t* ctx, sd_image_t init_image, const char* prompt,
                                       const char* negative_prompt, int32_t clip_skip,
                                       float cfg_scale, int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps,
                                       float strength, int64_t seed, int32_t batch_count,
                                       const sd_image_t* control_image, float control_strength,
                                       float style_strength, bool normalize_input,
                                       const char* input_id_images_path);

/* Optional (not every engine has it). The SVG document of the picture that
 * txt2img makes with the same arguments and a batch of one: zero-terminated
 * UTF-8, owned by ctx, valid until the next job on ctx or free_sd_ctx.
 * NULL, with a log line, on failure. Reports progress like txt2img. */
NANO_API const char* NANO_CALL txt2svg(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                       int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                       sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                       const sd_image_t* control_image, float control_strength,
                                       float style_strength, bool normalize_input,
                                       const char* input_id_images_path);

/* Optional, like txt2svg: the layers of the picture txt2img makes with the
 * same arguments and a batch of one (the same composition, drawn for the same
 * size with the same small-size rules). */
typedef enum sd_layer_t {
    SD_LAYER_ICON = 0,       /* txt2img's picture with true alpha: transparent wherever it shows the
                                background; tile, shadow, symbol and badge as drawn */
    SD_LAYER_BACKGROUND = 1, /* the tile's fill (its flat colour or gradient; the background's colour
                                for an icon without a tile) over the whole square, opaque */
    SD_LAYER_FOREGROUND = 2, /* the symbol with its treatment and badge, no tile, transparent
                                elsewhere, its ink inside the central circle of diameter 66/108 of
                                the side */
    SD_LAYER_MONOCHROME = 3  /* the foreground's symbol and badge as one silhouette: white with the
                                ink's coverage as alpha, no shadow */
} sd_layer_t;

/* One RGBA image (channel 4, straight alpha) of the layer, owned by ctx like
 * txt2img's result and valid until the next job on ctx or free_sd_ctx; NULL,
 * with a log line, when the arguments are refused (the size as txt2svg asks it,
 * layer one of sd_layer_t). ICON over the background gives txt2img's picture;
 * FOREGROUND over BACKGROUND gives a full-bleed icon. Reports progress like txt2img. */
NANO_API sd_image_t* NANO_CALL txt2layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                         int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                         sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                         int32_t layer);
/* The same layer as an SVG document, owned by ctx like txt2svg's result. The
 * ICON layer's document has no background element. */
NANO_API const char* NANO_CALL txt2svg_layer(sd_ctx_t* ctx, const char* prompt, const char* negative_prompt,
                                             int32_t clip_skip, float cfg_scale, int32_t width, int32_t height,
                                             sample_method_t sample_method, int32_t sample_steps, int64_t seed,
                                             int32_t layer);

/* Opens a nano upscaler file, which names the resampling filter. NULL on failure. */
NANO_API upscaler_ctx_t* NANO_CALL new_upscaler_ctx(const char* model_path, int32_t threads,
                                                    int32_t weight_type);
NANO_API void NANO_CALL free_upscaler_ctx(upscaler_ctx_t* ctx);
/* Enlarges input by the integer factor with the file's filter, keeping its
 * channel count (3 or 4; a fourth channel is alpha). The result's data belongs
 * to ctx; data is NULL when factor is 0, the result would exceed 4096 pixels a
 * side, or input is unusable. */
NANO_API sd_image_t NANO_CALL upscale(upscaler_ctx_t* ctx, sd_image_t input, uint32_t factor);

/* Not supported by nano: log a line and return NULL. */
NANO_API uint8_t* NANO_CALL preprocess_canny(const sd_image_t* image, float low_threshold,
                                             float high_threshold);
NANO_API sd_image_t* NANO_CALL img2vid(sd_ctx_t* ctx, sd_image_t init_image, int32_t frames,
                                       int64_t seed);

#ifdef __cplusplus
}
#endif

#endif
