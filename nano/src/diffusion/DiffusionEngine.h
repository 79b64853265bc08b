#pragma once

#include "draw/Composer.h"
#include "diffusion/ExemplarLatents.h"
#include "model/PartsModel.h"
#include "draw/Picture.h"
#include "diffusion/PosteriorDenoiser.h"
#include "prompt/PromptReader.h"
#include "text/TypeFaces.h"
#include "diffusion/WorkerPool.h"
#include "nano_engine.h"

#include <cstdint>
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
    std::string prompt;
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

inline constexpr int kLeastSide = 8;
inline constexpr int kLeastDrawnSide = 16;
inline constexpr int kMostSide = 1024;

// The seed of the k-th image of a batch: seed + k, wrapping around from
// INT64_MAX to INT64_MIN as unsigned 64-bit arithmetic does.
std::int64_t batchSeed(std::int64_t seed, int k);

// The compositions a job sampled and every argument they depend on but the size.
struct SampledCompositions {
    std::string prompt;
    std::string negativePrompt;
    float guidance = 0.0f;
    sample_method_t method = EULER_A;
    int steps = 0;
    std::int64_t seed = 0;
    int batch = 0;
    std::optional<std::uint64_t> initialChecksum;  // img2img: the start picture's
    float strength = 0.0f;
    std::vector<Composition> compositions;

    bool sameArguments(const SampledCompositions& other) const;
};

// One opened model and everything a job needs to sample from it.
class DiffusionEngine {
public:
    // Returns null and sets error when the model file is unusable. The pages of
    // its index are checked as jobs read them: a job that found one damaged
    // hands over nothing, and logs why.
    static std::unique_ptr<DiffusionEngine> open(const std::string& modelPath, const EngineSettings& settings,
                                                 std::string& error);

    // The batch's pictures, or nothing (after a log line) when the request is refused.
    // Square sizes from kLeastDrawnSide to kMostSide are drawn at that size; other
    // sizes up to kMostSide are drawn at the nearest square and resampled.
    std::optional<std::vector<Picture>> generate(const GenerationRequest& request);
    // The SVG document of the picture generate draws for the request with a batch of one.
    std::optional<std::string> generateSvg(const GenerationRequest& request);
    // One layer of the picture generate draws for the request with a batch of
    // one (RGBA, straight alpha; other sizes resampled as generate does), and
    // that layer's SVG document (square sizes only, as generateSvg).
    std::optional<Picture> generateLayer(const GenerationRequest& request, PictureLayer layer);
    std::optional<std::string> generateLayerSvg(const GenerationRequest& request, PictureLayer layer);

    const PartsModel& model() const { return model_; }
    WorkerPool& pool() { return pool_; }

    // What a job samples from: its compositions, drawn in the sampling space, and their prior.
    struct JobCandidates {
        std::vector<Composition> compositions;
        std::shared_ptr<const ExemplarLatents> latents;
        std::vector<PriorEntry> prior;
    };
    // The request's prompts as read: text the prompt asks for, or a monogram
    // when it names no subject, is a subject of set text.
    struct RequestReading {
        PromptReading prompt;
        PromptReading negative;
    };
    // Reads the request's prompts, logging what they say and, at WARN, what was not understood.
    RequestReading readRequest(const GenerationRequest& request);
    // Composes the candidates of the image with that seed (of every style
    // without one); the drawings of the last image are reused when its
    // compositions are the same.
    JobCandidates candidatesFor(const RequestReading& reading, double guidance, std::optional<std::int64_t> seed);
    // Both for the request's own seed.
    JobCandidates candidatesFor(const GenerationRequest& request);

private:
    DiffusionEngine(std::string modelPath, PartsModel model, const EngineSettings& settings);

    // Whether what was read of the model was sound; logs the fault when not.
    bool modelSound() const;
    // The batch's compositions: sampled, or the last job's when only the size differs.
    std::optional<std::vector<Composition>> compositionsFor(const GenerationRequest& request);
    Composition sampleOne(const GenerationRequest& request, const std::vector<double>& sigmas,
                          const std::vector<float>* initialLatent, std::int64_t seed, const JobCandidates& job);
    std::string describe(const Composition& composition) const;
    const TypeFaces& faces();

    std::string modelPath_;
    const PartsModel model_;
    EngineSettings settings_;
    WorkerPool pool_;
    Composer composer_;
    std::vector<Composition> lastCompositions_;
    std::shared_ptr<const ExemplarLatents> lastLatents_;
    SampledCompositions lastSampled_;
    std::optional<TypeFaces> faces_;
};

}  // namespace nano
