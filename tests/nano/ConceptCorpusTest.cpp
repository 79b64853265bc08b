// For prompts that name concepts of the icon corpus, the icon nano draws is
// (nearly always) one whose names carry that concept.

#include "Callbacks.h"
#include "DiffusionEngine.h"
#include "LatentEncoder.h"
#include "Words.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

namespace nano {
namespace {

// Each case pairs the prompt handed to the engine with the concept name that carriesConcept
// compares, by exact string equality, against the concepts of caption words. The subject need not
// appear in the prompt: "photo viewer" expects "image".
struct ConceptCase {
    const char* prompt;
    const char* subject;
};

// The application's typical subjects.
const ConceptCase kCases[] = {
    {"calculator", "calculator"},   {"music player", "music"},  {"web browser", "browser"},
    {"terminal", "terminal"},       {"mail", "mail"},           {"weather", "weather"},
    {"settings", "setting"},        {"text editor", "editor"},  {"calendar", "calendar"},
    {"chat", "chat"},               {"photo viewer", "image"},  {"games", "game"},
};

class ConceptCorpus : public ::testing::TestWithParam<ConceptCase> {
protected:
    // Runs once for all parameter cases. The engine is opened and every exemplar picture of the
    // model is encoded into a latent. The latent's position in latents_ is the exemplar's index,
    // so the index nearestExemplar returns can be used directly to look up captions. If opening
    // fails, the assertion leaves engine_ empty, and each test then stops at its own check of
    // engine_.
    static void SetUpTestSuite() {
        std::string error;
        engine_ = DiffusionEngine::open(NANO_MODEL_FILE, EngineSettings{2, STD_DEFAULT_RNG, DEFAULT}, error);
        ASSERT_TRUE(engine_) << error;
        const IconModel& model = engine_->model();
        for (std::size_t i = 0; i < model.count(); ++i)
            latents_.push_back(encodeLatent(model.picture(i), model.width, model.height, model.latentSide));
    }
    // Drops the engine and the cached latents after the last case, so the model is not held beyond
    // the suite.
    static void TearDownTestSuite() {
        engine_.reset();
        latents_.clear();
    }

    // Encodes the generated picture with the model's own size and latent side, matching the
    // exemplar latents. It then returns the index of the exemplar with the smallest squared
    // Euclidean distance. The strict comparison keeps the lowest index on ties. With no exemplars
    // the result is 0.
    static std::size_t nearestExemplar(const Picture& picture) {
        const IconModel& model = engine_->model();
        const auto latent = encodeLatent(picture.pixels.data(), model.width, model.height, model.latentSide);
        std::size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < latents_.size(); ++i) {
            double distance = 0;
            // Both latents come from encodeLatent with the same width, height and latent side, so
            // their lengths agree.
            for (std::size_t k = 0; k < latent.size(); ++k) distance += std::pow(latent[k] - latents_[i][k], 2);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }

    // True as soon as any word of any caption of the exemplar maps, through the vocabulary and
    // wordConcepts, to a concept equal to the subject. Otherwise false, including when the
    // exemplar has no captions.
    static bool carriesConcept(std::size_t exemplar, const std::string& subject) {
        const IconModel& model = engine_->model();
        for (const auto& caption : model.captions[exemplar])
            for (std::uint32_t word : caption)
                for (const auto& name : wordConcepts(model.vocabulary[word]))
                    if (name == subject) return true;
        return false;
    }

    static std::unique_ptr<DiffusionEngine> engine_;
    static std::vector<std::vector<float>> latents_;
};

std::unique_ptr<DiffusionEngine> ConceptCorpus::engine_;
std::vector<std::vector<float>> ConceptCorpus::latents_;

// Uses a fixed seed and a batch of ten pictures, so the run repeats exactly. The test passes when
// at least nine pictures land nearest an exemplar named with the concept, so one stray picture per
// prompt is tolerated.
TEST_P(ConceptCorpus, NearestExemplarCarriesTheConceptInNineOfTenSeeds) {
    ASSERT_TRUE(engine_);
    GenerationRequest request;
    request.prompt = GetParam().prompt;
    request.seed = 1000;
    request.batch = 10;
    const auto pictures = engine_->generate(request);
    ASSERT_TRUE(pictures);
    int matching = 0;
    // The bool adds 0 or 1 to the count.
    for (const Picture& picture : *pictures) matching += carriesConcept(nearestExemplar(picture), GetParam().subject);
    EXPECT_GE(matching, 9) << GetParam().prompt;
}

// Gives each case a readable test name instead of an index.
INSTANTIATE_TEST_SUITE_P(Prompts, ConceptCorpus,
                         ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             // Test names allow only letters, digits and underscores, so every
                             // other character becomes an underscore: "music player" gives
                             // "music_player".
                             for (const char* c = info.param.prompt; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

}  // namespace
}  // namespace nano
