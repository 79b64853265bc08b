#pragma once

#include "ExemplarLatents.h"
#include "IconModel.h"
#include "Picture.h"
#include "PosteriorDenoiser.h"
#include "PromptMatcher.h"
#include "WorkerPool.h"
#include "nano_engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nano {

struct EngineSettings {
    int threads = 1;
    rng_type_t rng = STD_DEFAULT_RNG;
    schedule_t schedule = DEFAULT;
};

struct GenerationRequest {
    std::string prompt;  // a colour word in it recolours the candidate icons
    std::string negativePrompt;
    float guidance = 7.0f;
    int width = 128;
    int height = 128;
    sample_method_t method = EULER_A;
    int steps = 20;
    std::int64_t seed = 0;
    int batch = 1;
    const Picture* initial = nullptr;  // img2img: RGB start picture
    float strength = 1.0f;             // img2img: fraction of the steps that run
};

// One opened icon model and everything a job needs to sample from it.
class DiffusionEngine {
public:
    // Returns null and sets error when the model file is unusable.
    static std::unique_ptr<DiffusionEngine> open(const std::string& modelPath,
                                                 const EngineSettings& settings, std::string& error);

    // The batch's pictures, or nothing (after a log line) when the request is refused.
    std::optional<std::vector<Picture>> generate(const GenerationRequest& request);

    const IconModel& model() const { return model_; }
    const ExemplarLatents& latents() const { return latents_; }
    const PromptMatcher& matcher() const { return matcher_; }

private:
    DiffusionEngine(IconModel model, const EngineSettings& settings);

    std::vector<PriorEntry> promptPrior(const GenerationRequest& request) const;
    // The full-size picture of an exemplar of the set a job samples from.
    using PictureSource = std::function<const std::uint8_t*(std::uint32_t)>;

    Picture sampleOne(const GenerationRequest& request, const std::vector<double>& sigmas,
                      const std::vector<float>* initialLatent, std::int64_t seed,
                      PosteriorDenoiser& denoiser, const PictureSource& pictureOf);
    Picture composeResult(const std::vector<ExemplarWeight>& weights, const PictureSource& pictureOf) const;

    IconModel model_;
    EngineSettings settings_;
    ExemplarLatents latents_;
    PromptMatcher matcher_;
    WorkerPool pool_;
    PosteriorDenoiser denoiser_;
};

}  // namespace nano
