// Compile-time check that nano's public header declares the twelve functions
// and the optional txt2svg, txt2layer and txt2svg_layer with exactly the signatures the program calls
// through (its typedefs in StableDiffusionTypes.h), and the same layouts and
// enumerator values.
// nano's declarations live in their own namespace here, so each nano type is
// mapped to the program's type of the same name before comparing.

#include "StableDiffusionTypes.h"

#include <cstddef>
#include <type_traits>

namespace nano_declared {
#include "nano_engine.h"
}  // namespace nano_declared

namespace {

template <typename T>
struct AsProgram {
    using type = T;
};
template <typename T>
using AsProgramT = typename AsProgram<T>::type;

template <>
struct AsProgram<nano_declared::sd_image_t> {
    using type = ::sd_image_t;
};
template <>
struct AsProgram<nano_declared::sd_ctx_t> {
    using type = ::sd_ctx_t;
};
template <>
struct AsProgram<nano_declared::upscaler_ctx_t> {
    using type = ::upscaler_ctx_t;
};
template <>
struct AsProgram<nano_declared::rng_type_t> {
    using type = ::rng_type_t;
};
template <>
struct AsProgram<nano_declared::sample_method_t> {
    using type = ::sample_method_t;
};
template <>
struct AsProgram<nano_declared::schedule_t> {
    using type = ::schedule_t;
};
template <typename T>
struct AsProgram<T*> {
    using type = AsProgramT<T>*;
};
template <typename T>
struct AsProgram<const T> {
    using type = const AsProgramT<T>;
};
template <typename R, typename... Args>
struct AsProgram<R(Args...)> {
    using type = AsProgramT<R>(AsProgramT<Args>...);
};

#define SAME_SIGNATURE(name)                                                                     \
    static_assert(std::is_same_v<AsProgramT<decltype(nano_declared::name)>,                      \
                                 std::remove_pointer_t<::name##_t>>,                             \
                  #name " differs from the program's declaration")

SAME_SIGNATURE(sd_set_log_callback);
SAME_SIGNATURE(sd_set_progress_callback);
SAME_SIGNATURE(get_num_physical_cores);
SAME_SIGNATURE(new_sd_ctx);
SAME_SIGNATURE(free_sd_ctx);
SAME_SIGNATURE(txt2img);
SAME_SIGNATURE(img2img);
SAME_SIGNATURE(txt2svg);
SAME_SIGNATURE(txt2layer);
SAME_SIGNATURE(txt2svg_layer);
SAME_SIGNATURE(new_upscaler_ctx);
SAME_SIGNATURE(free_upscaler_ctx);
SAME_SIGNATURE(upscale);
SAME_SIGNATURE(preprocess_canny);
SAME_SIGNATURE(img2vid);

static_assert(sizeof(nano_declared::sd_image_t) == sizeof(::sd_image_t));
static_assert(offsetof(nano_declared::sd_image_t, channel) == offsetof(::sd_image_t, channel));
static_assert(offsetof(nano_declared::sd_image_t, data) == offsetof(::sd_image_t, data));
static_assert(sizeof(nano_declared::rng_type_t) == 4 && sizeof(nano_declared::sample_method_t) == 4 &&
              sizeof(nano_declared::schedule_t) == 4);
static_assert(int{nano_declared::CUDA_RNG} == int{::CUDA_RNG});
static_assert(int{nano_declared::LCM} == int{::LCM} &&
              int{nano_declared::N_SAMPLE_METHODS} == int{::N_SAMPLE_METHODS});
static_assert(int{nano_declared::SD_LAYER_ICON} == int{::SD_LAYER_ICON} &&
              int{nano_declared::SD_LAYER_BACKGROUND} == int{::SD_LAYER_BACKGROUND} &&
              int{nano_declared::SD_LAYER_FOREGROUND} == int{::SD_LAYER_FOREGROUND} &&
              int{nano_declared::SD_LAYER_MONOCHROME} == int{::SD_LAYER_MONOCHROME});
static_assert(int{nano_declared::KARRAS} == int{::KARRAS} && int{nano_declared::N_SCHEDULES} == int{::N_SCHEDULES});

}  // namespace
