/*
 * Loads an icon model, encodes every icon picture into a latent row once, and serves generation
 * requests against those rows. A request is validated first, then loses its colour word, and its
 * prompt and negative prompt are turned into a guided prior over icons. A colour word switches
 * sampling to a recoloured candidate set with its own denoiser; otherwise the shared denoiser_
 * takes the new prior and keeps it afterwards. Each batch image starts from its own seed and runs
 * the sampler along a sigma schedule, shortened for img2img. Its result is the weighted mean of
 * full-size exemplar pictures from the final weights.
 */
#include "DiffusionEngine.h"

#include "Callbacks.h"
#include "ColourWords.h"
#include "GuidedPrior.h"
#include "LatentEncoder.h"
#include "ModelReader.h"
#include "RecolouredCandidates.h"
#include "Resampler.h"
#include "Sampler.h"
#include "SigmaSchedule.h"
#include "Words.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace nano {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rows are stored back to back, each dimension = latentSide² × 3 floats long, with icon i starting
// at i × dimension.
std::vector<float> encodeAll(const IconModel& model) {
    const std::size_t dimension = std::size_t{model.latentSide} * model.latentSide * 3;
    std::vector<float> rows(model.count() * dimension);
    for (std::size_t i = 0; i < model.count(); ++i) {
        const auto latent = encodeLatent(model.picture(i), model.width, model.height, model.latentSide);
        std::copy(latent.begin(), latent.end(), rows.begin() + i * dimension);
    }
    return rows;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

const char* scheduleName(schedule_t schedule) {
    return schedule == KARRAS ? "Karras" : "discrete";
}

}  // namespace

// Returns null when readModel fails, leaving error as readModel set it.
std::unique_ptr<DiffusionEngine> DiffusionEngine::open(const std::string& modelPath,
                                                       const EngineSettings& settings,
                                                       std::string& error) {
    const auto start = Clock::now();
    logFormat(NANO_LOG_INFO, "loading model %s", modelPath.c_str());
    auto model = readModel(modelPath, error);
    if (!model) return nullptr;
    std::unique_ptr<DiffusionEngine> engine(new DiffusionEngine(std::move(*model), settings));
    const IconModel& loaded = engine->model_;
    logFormat(NANO_LOG_INFO,
              "model loaded in %.2f s: %zu icons of %ux%u, sampling space %ux%u, %zu words, %d threads",
              secondsSince(start), loaded.count(), loaded.width, loaded.height, loaded.latentSide,
              loaded.latentSide, loaded.vocabulary.size(), engine->pool_.size());
    return engine;
}

// These initialisers read model_ and latents_, so those members must be declared in the class
// before latents_, matcher_ and denoiser_.
DiffusionEngine::DiffusionEngine(IconModel model, const EngineSettings& settings)
    : model_(std::move(model)), settings_(settings),
      latents_(encodeAll(model_), std::size_t{model_.latentSide} * model_.latentSide * 3),
      matcher_(model_), pool_(settings.threads), denoiser_(latents_, pool_) {}

std::vector<PriorEntry> DiffusionEngine::promptPrior(const GenerationRequest& request) const {
    const PromptMatch positive = matcher_.match(request.prompt);
    // A negative word naming what the prompt asks for would cancel the prompt itself.
    std::vector<std::string> cancelling;
    const PromptMatch negative =
        matcher_.match(withoutSharedConcepts(request.negativePrompt, request.prompt, cancelling));
    // The cancelling list holds the negative words that were removed before matching.
    if (!cancelling.empty())
        logFormat(NANO_LOG_INFO, "negative prompt words also meant by the prompt are ignored: %s",
                  joined(cancelling).c_str());
    if (!positive.knownWords.empty())
        logFormat(NANO_LOG_INFO, "prompt words used: %s", joined(positive.knownWords).c_str());
    if (!positive.unknownWords.empty())
        logFormat(NANO_LOG_DEBUG, "prompt words not in the vocabulary: %s",
                  joined(positive.unknownWords).c_str());
    if (positive.scores.empty())
        logLine(NANO_LOG_WARN, "no known word in the prompt: sampling from the unconditional prior");
    if (!negative.knownWords.empty())
        logFormat(NANO_LOG_INFO, "negative prompt words used: %s", joined(negative.knownWords).c_str());

    // The positive and negative matches are combined with the guidance into one prior over all
    // model_.count() icons.
    return guidedPrior(positive, negative, request.guidance, model_.count());
}

std::optional<std::vector<Picture>> DiffusionEngine::generate(const GenerationRequest& request) {
    // Width and height must each lie in 8..1024, and steps and batch must be at least 1; otherwise
    // generate returns nullopt.
    if (request.width < 8 || request.width > 1024 || request.height < 8 || request.height > 1024) {
        logFormat(NANO_LOG_ERROR, "size %dx%d refused: width and height must lie in 8..1024",
                  request.width, request.height);
        return std::nullopt;
    }
    if (request.steps < 1 || request.batch < 1) {
        logFormat(NANO_LOG_ERROR, "refused: %d steps and a batch of %d (both must be at least 1)",
                  request.steps, request.batch);
        return std::nullopt;
    }
    const auto start = Clock::now();
    const ColourPrompt colour = splitColour(request.prompt);
    GenerationRequest subject = request;
    // The prompt is replaced by its subject only when a colour word was found.
    if (colour.colour) subject.prompt = colour.subject;
    std::vector<PriorEntry> prior = promptPrior(subject);

    PosteriorDenoiser* denoiser = &denoiser_;
    PictureSource pictureOf = [this](std::uint32_t i) { return model_.picture(i); };
    std::optional<RecolouredCandidates> recoloured;
    std::optional<PosteriorDenoiser> recolouredDenoiser;
    if (colour.colour) {
        // The prior is moved into the recoloured candidates, and the denoiser built on their
        // latents uses their prior instead.
        recoloured.emplace(model_, std::move(prior), *colour.colour);
        recolouredDenoiser.emplace(recoloured->latents(), pool_);
        recolouredDenoiser->setPrior(recoloured->prior());
        denoiser = &*recolouredDenoiser;
        // The lambda holds recoloured by reference; the optional lives until generate returns,
        // which is after every sampleOne call.
        pictureOf = [&recoloured](std::uint32_t i) { return recoloured->picture(i); };
        logFormat(NANO_LOG_INFO, "colour word \"%s\": sampling from %zu candidate icons recoloured",
                  colour.colourWord.c_str(), recoloured->prior().size());
    } else {
        // Without a colour, the shared denoiser_ takes the prior, which stays set until a later
        // request replaces it.
        denoiser_.setPrior(std::move(prior));
    }

    std::vector<double> sigmas = sigmaSchedule(settings_.schedule, request.steps);
    std::optional<std::vector<float>> initialLatent;
    if (request.initial) {
        const double strength = std::clamp<double>(request.strength, 0.0, 1.0);
        // run is steps × strength rounded, with a minimum of 1. The erase then keeps only the last
        // run + 1 sigmas. Example: 20 steps at strength 0.3 give run 6, so the last 7 sigmas
        // remain. Strength 0 still runs one step.
        const int run = std::max(1, static_cast<int>(std::lround(request.steps * strength)));
        sigmas.erase(sigmas.begin(), sigmas.end() - (run + 1));
        Picture input = *request.initial;
        if (input.width != model_.width || input.height != model_.height)
            input = resample(input, model_.width, model_.height, ResampleFilter{}, false);
        initialLatent = encodeLatent(input.pixels.data(), input.width, input.height, model_.latentSide);
        logFormat(NANO_LOG_INFO, "img2img: strength %.2f runs %d of %d steps from sigma %.4f",
                  strength, run, request.steps, sigmas.front());
    }
    logFormat(NANO_LOG_INFO, "sampling with %s, %s schedule, %d steps, guidance %.1f, %s noise",
              samplerName(request.method), scheduleName(settings_.schedule),
              static_cast<int>(sigmas.size()) - 1, request.guidance,
              settings_.rng == CUDA_RNG ? "Philox" : "mt19937");

    std::vector<Picture> pictures;
    for (int k = 0; k < request.batch; ++k) {
        // Image k uses seed + k, so each image of a batch can be reproduced on its own.
        const std::int64_t seed = request.seed + k;
        logFormat(NANO_LOG_INFO, "image %d of %d: seed %lld", k + 1, request.batch,
                  static_cast<long long>(seed));
        const auto imageStart = Clock::now();
        Picture picture = sampleOne(request, sigmas, initialLatent ? &*initialLatent : nullptr, seed,
                                    *denoiser, pictureOf);
        // Sampled pictures have the model's size and are resampled only when the request asks for
        // another size.
        if (static_cast<int>(picture.width) != request.width ||
            static_cast<int>(picture.height) != request.height)
            picture = resample(picture, request.width, request.height, ResampleFilter{}, false);
        logFormat(NANO_LOG_INFO, "image %d sampled in %.3f s", k + 1, secondsSince(imageStart));
        pictures.push_back(std::move(picture));
    }
    logFormat(NANO_LOG_INFO, "job finished in %.3f s", secondsSince(start));
    return pictures;
}

Picture DiffusionEngine::sampleOne(const GenerationRequest& request,
                                   const std::vector<double>& sigmas,
                                   const std::vector<float>* initialLatent, std::int64_t seed,
                                   PosteriorDenoiser& denoiser, const PictureSource& pictureOf) {
    // A fresh noise source per image is seeded from the seed. The first dimension draws set the
    // start x = initial latent (or 0) + sigma₀ × draw, and the same source then feeds the sampler.
    auto noise = makeNormalSource(settings_.rng, static_cast<std::uint64_t>(seed));
    const std::size_t dimension = latents_.dimension();
    std::vector<float> draws(dimension);
    noise->fill(draws.data(), draws.size());
    Latent x(dimension);
    for (std::size_t k = 0; k < dimension; ++k)
        x[k] = (initialLatent ? (*initialLatent)[k] : 0.0) + sigmas.front() * draws[k];

    auto stepStart = Clock::now();
    const DenoiseFn denoise = [&denoiser](const Latent& at, double sigma, Latent& out) {
        denoiser.denoise(at, sigma, out);
    };
    // Each progress report carries the seconds spent since the previous step.
    runSampler(request.method, denoise, x, sigmas, *noise, [&](int step, int steps) {
        reportProgress(step, steps, static_cast<float>(secondsSince(stepStart)));
        stepStart = Clock::now();
    });
    // The picture comes from the denoiser's last exemplar weights, not from the final latent x.
    return composeResult(denoiser.lastWeights(), pictureOf);
}

Picture DiffusionEngine::composeResult(const std::vector<ExemplarWeight>& weights,
                                       const PictureSource& pictureOf) const {
    // The posterior mean of the full-size exemplars under the last step's weights.
    constexpr double kVisibleShare = 1e-4;
    // Weights below 1e-4 of the largest are skipped. For a largest of 0.5, anything under 5e-5 is
    // dropped. The mean divides by the total of the kept weights only.
    double largest = 0.0;
    for (const auto& entry : weights) largest = std::max(largest, entry.weight);
    const std::size_t bytes = model_.pictureBytes();
    std::vector<double> mean(bytes, 0.0);
    double total = 0.0;
    for (const auto& [exemplar, weight] : weights) {
        if (weight < kVisibleShare * largest) continue;
        const std::uint8_t* picture = pictureOf(exemplar);
        for (std::size_t b = 0; b < bytes; ++b) mean[b] += weight * picture[b];
        total += weight;
    }
    Picture result{model_.width, model_.height, 3, std::vector<std::uint8_t>(bytes)};
    // With no weights, total stays 0 and every byte becomes 0.
    for (std::size_t b = 0; b < bytes; ++b)
        result.pixels[b] = static_cast<std::uint8_t>(
            std::clamp(std::lround(total > 0.0 ? mean[b] / total : 0.0), 0L, 255L));
    return result;
}

}  // namespace nano
