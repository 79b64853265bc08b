/*
 * Turns a generation request into chosen compositions and draws them. readRequest reads the prompt
 * and negative prompt, places any text-request subject or falls back to a monogram, and logs what
 * it understood. candidatesFor lists candidate compositions with prior log weights and composes
 * one exemplar latent for each, reusing the rows while the list stays the same. compositionsFor
 * checks the request and repeats the last job when its arguments match; otherwise it runs
 * sampleOne for each batch image, where a posterior denoiser over the exemplar latents settles on
 * one composition. The generate methods draw the result as pixels, layers or SVG, and return
 * nothing on a model read fault.
 */
#include "diffusion/DiffusionEngine.h"

#include "api/Callbacks.h"
#include "compose/CandidateSet.h"
#include "draw/CompositionSvg.h"
#include "diffusion/ExemplarLatents.h"
#include "diffusion/LatentEncoder.h"
#include "model/ModelFormat.h"
#include "prompt/PromptReport.h"
#include "prompt/TextRequest.h"
#include "text/TextSubject.h"
#include "model/ModelReader.h"
#include "draw/Resampler.h"
#include "draw/SvgRenderer.h"
#include "diffusion/Sampler.h"
#include "diffusion/SigmaSchedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The separator goes in only when some text is already present, so an empty first word yields no
// leading separator.
std::string joined(const std::vector<std::string>& words, const char* separator = " ") {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += separator;
        text += word;
    }
    return text;
}

// Any schedule other than KARRAS is logged as discrete.
const char* scheduleName(schedule_t schedule) { return schedule == KARRAS ? "Karras" : "discrete"; }

// The letters of a monogram: the first letter of the first word, and of the second if there is one.
std::string monogramLetters(const std::vector<std::string>& words) {
    std::string letters;
    for (const auto& word : words) {
        const char first = word.front();
        // Only a first character a–z or 0–9 counts, with letters upper-cased: "red car 7" gives
        // "RC", and a word that starts with anything else adds nothing.
        if ((first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))
            letters += first >= 'a' ? static_cast<char>(first - 'a' + 'A') : first;
        if (letters.size() == 2) break;
    }
    return letters;
}

// A negative phrase that the prompt also names would cancel the prompt itself;
// written otherwise ("houses" for "house") it still removes the symbols named so.
std::vector<std::string> dropSharedSubjects(PromptReading& negative, const PromptReading& prompt) {
    std::vector<std::string> dropped;
    // Each negative subject whose phrase equals a prompt subject's phrase is erased. If its words
    // differ, they are kept in removedNameWords instead; only exact matches are reported.
    std::erase_if(negative.subjects, [&](const Subject& subject) {
        const auto own = std::find_if(prompt.subjects.begin(), prompt.subjects.end(),
                                      [&](const Subject& own) { return own.phrase == subject.phrase; });
        if (own == prompt.subjects.end()) return false;
        if (own->words != subject.words)
            negative.removedNameWords.push_back(subject.words);
        else
            dropped.push_back(subject.phrase);
        return true;
    });
    return dropped;
}

// The negative prompt and what the prompt itself rules out ("no pepperoni"), as one text.
std::string negativeText(const std::string& negativePrompt, const PromptReading& prompt) {
    std::string text = negativePrompt;
    // For example, the negative "blurry" with a negated phrase "pepperoni" gives "blurry and
    // pepperoni".
    for (const auto& phrase : prompt.negatedPhrases) text += " and " + phrase;
    return text;
}

}  // namespace

// Adding as unsigned wraps around at the ends of the 64-bit range rather than overflowing a signed
// value. Seed 42 with image k = 2 gives 44.
std::int64_t batchSeed(std::int64_t seed, int k) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + static_cast<std::uint64_t>(k));
}

bool SampledCompositions::sameArguments(const SampledCompositions& other) const {
    // A record without compositions never matches, so the cleared lastSampled_ is never taken for
    // a finished job. Width and height are not compared, so a repeat at another size reuses the
    // compositions.
    return !other.compositions.empty() && prompt == other.prompt && negativePrompt == other.negativePrompt &&
           guidance == other.guidance && method == other.method && steps == other.steps && seed == other.seed &&
           batch == other.batch && initialChecksum == other.initialChecksum && strength == other.strength;
}

std::unique_ptr<DiffusionEngine> DiffusionEngine::open(const std::string& modelPath, const EngineSettings& settings,
                                                       std::string& error) {
    const auto start = Clock::now();
    logFormat(NANO_LOG_INFO, "loading model %s", modelPath.c_str());
    // The renderer sets itself up on a process's first drawing, which takes longer than opening the model.
    const std::jthread preparing = prepareRendererAside();
    auto model = openModel(modelPath, error);
    if (!model) return nullptr;
    std::unique_ptr<DiffusionEngine> engine(new DiffusionEngine(modelPath, std::move(*model), settings));
    const PartsModel& loaded = engine->model_;
    logFormat(NANO_LOG_INFO,
              "model opened in %.3f s: %zu symbols from %zu sources, %zu index terms, pictures %ux%u, "
              "sampling space %ux%u, %d threads",
              secondsSince(start), loaded.symbolCount(), loaded.sourceCount(), loaded.termCount(),
              loaded.pictureSide(), loaded.pictureSide(), loaded.latentSide(), loaded.latentSide(),
              engine->pool_.size());
    return engine;
}

// composer_ is given model_ and pool_, so both must be declared before it in order to be built
// first.
DiffusionEngine::DiffusionEngine(std::string modelPath, PartsModel model, const EngineSettings& settings)
    : modelPath_(std::move(modelPath)),
      model_(std::move(model)),
      settings_(settings),
      pool_(settings.threads),
      composer_(model_, &pool_) {}

const TypeFaces& DiffusionEngine::faces() {
    // The typefaces are built on first use and kept for the engine's life.
    if (!faces_) faces_.emplace(model_);
    return *faces_;
}

DiffusionEngine::RequestReading DiffusionEngine::readRequest(const GenerationRequest& request) {
    const TextReading text = readTextRequest(request.prompt);
    // With a text request, only the rest of the prompt is read, and in the BesideText role.
    RequestReading reading{readPrompt(text.rest, model_, text.request ? PromptRole::BesideText : PromptRole::Positive),
                           {}};
    PromptReading& prompt = reading.prompt;
    PromptReading& negative = reading.negative;
    // The negative is read after the prompt because its text includes the prompt's negated
    // phrases.
    negative = readPrompt(negativeText(request.negativePrompt, prompt), model_, PromptRole::Negative);
    prompt.tooLongText = text.tooLong;
    if (text.request) {
        if (auto subject =
                textSubject(text.request->text, text.request->traits, prompt.style.outlineOnly, faces(), model_)) {
            // The text takes its place among the subjects: after one named before it, as its badge.
            const bool second =
                !prompt.subjects.empty() && !readPrompt(text.request->before, model_, PromptRole::BesideText).subjects.empty();
            // The text becomes the badge at index 1 only when subjects were already read and the
            // words before the text name one. Otherwise it goes first, as the main symbol.
            prompt.subjects.insert(prompt.subjects.begin() + (second ? 1 : 0), std::move(*subject));
            if (second && text.request->afterConnector && prompt.relation == Relation::None) prompt.relation = Relation::With;
            // Past kMostSubjects, the last subject is dropped and listed first among the dropped
            // ones.
            if (prompt.subjects.size() > kMostSubjects) {
                prompt.droppedSubjects.insert(prompt.droppedSubjects.begin(), prompt.subjects.back().phrase);
                prompt.subjects.pop_back();
            }
        } else if (auto unheld = charactersNoFaceHolds(text.request->text, faces()); !unheld.empty()) {
            prompt.unheldCharacters = std::move(unheld);
        } else {
            prompt.unknownWords.push_back(text.request->text);
        }
    }
    using Named = std::pair<const PromptReading*, const char*>;
    for (const auto& [read, name] : {Named{&prompt, "prompt"}, Named{&negative, "negative prompt"}})
        if (read->cutShort)
            logFormat(NANO_LOG_WARN, "the %s has more than %zu words: only the first %zu are read", name,
                      kMostPromptWords, kMostPromptWords);
    // Shared subjects are dropped before the unobeyed-negative check and the logs below, so both
    // see only what is left.
    if (const auto dropped = dropSharedSubjects(negative, prompt); !dropped.empty())
        logFormat(NANO_LOG_INFO, "negative prompt words also meant by the prompt are ignored: %s",
                  joined(dropped).c_str());

    if (prompt.subjects.empty()) {
        // A prompt with no known subject falls back to a monogram of its content words, and then
        // to the first subject read from "text".
        const std::string letters = monogramLetters(prompt.contentWords);
        auto monogram = letters.empty() ? std::nullopt : textSubject(letters, 0, false, faces(), model_);
        // Without letters to set, a symbol of text stands for them.
        if (!monogram) {
            auto text = readPrompt("text", model_, PromptRole::Positive);
            if (!text.subjects.empty()) monogram = std::move(text.subjects.front());
        }
        logFormat(NANO_LOG_WARN, "no known subject in the prompt (unknown words: %s): drawing %s",
                  prompt.unknownWords.empty() ? "none" : reportedWords({&prompt.unknownWords}).c_str(),
                  letters.empty() ? "a symbol of text" : ("the monogram " + letters).c_str());
        // A missing monogram throws only when the model is sound. With a read fault the subjects
        // stay empty, and compositionsFor then returns nothing.
        if (!monogram && modelSound()) throw std::runtime_error("the model has no typeface for a monogram");
        if (monogram) prompt.subjects.push_back(std::move(*monogram));
    } else {
        std::vector<std::string> phrases;
        for (const auto& subject : prompt.subjects) phrases.push_back("\"" + subject.phrase + "\"");
        logFormat(NANO_LOG_INFO, "prompt subjects: %s%s", joined(phrases, ", ").c_str(),
                  prompt.subjects.size() >= 2 ? " (the second as a badge, or one symbol naming both)" : "");
        if (!prompt.ignoredWords.empty())
            logFormat(NANO_LOG_DEBUG, "program kinds taken as context: %s", joined(prompt.ignoredWords).c_str());
    }
    if (const std::string line = notUnderstoodLine(prompt, negative, unobeyedNegatives(prompt, negative, model_));
        !line.empty())
        logLine(NANO_LOG_WARN, line.c_str());
    // Words that name a palette are logged as colour words, and the rest as style words.
    for (const auto& word : prompt.styleWords)
        logFormat(NANO_LOG_INFO, paletteOfWord(word) ? "colour word \"%s\"" : "style word \"%s\"", word.c_str());
    if (!negative.subjects.empty() || !negative.styleWords.empty()) {
        std::vector<std::string> words;
        for (const auto& subject : negative.subjects) words.push_back(subject.phrase);
        words.insert(words.end(), negative.styleWords.begin(), negative.styleWords.end());
        logFormat(NANO_LOG_INFO, "negative prompt words used: %s", joined(words).c_str());
    }
    return reading;
}

DiffusionEngine::JobCandidates DiffusionEngine::candidatesFor(const GenerationRequest& request) {
    return candidatesFor(readRequest(request), request.guidance, request.seed);
}

DiffusionEngine::JobCandidates DiffusionEngine::candidatesFor(const RequestReading& reading, double guidance,
                                                              std::optional<std::int64_t> seed) {
    auto candidates = enumerateCandidates(reading.prompt, reading.negative, guidance, model_, seed);
    // When the style words rule out every composition, the search runs again with an open style;
    // the negative prompt still applies.
    if (candidates.empty()) {
        logLine(NANO_LOG_WARN, "the style words exclude every composition: they are ignored");
        PromptReading open = reading.prompt;
        open.style = StyleChoice{};
        candidates = enumerateCandidates(open, reading.negative, guidance, model_, seed);
    }

    JobCandidates job;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        job.compositions.push_back(candidates[i].composition);
        // Prior entry i refers to composition i and to row i of the latents, so all three must
        // keep one order.
        job.prior.push_back({static_cast<std::uint32_t>(i), candidates[i].logWeight});
    }
    // Composing the latents costs one drawing per candidate, so the rows are reused while the
    // candidate list equals the last one. Each row holds latentSide² × 3 floats, for example 12288
    // for a side of 64.
    if (job.compositions != lastCompositions_ || !lastLatents_) {
        const std::size_t dimension = std::size_t{model_.latentSide()} * model_.latentSide() * 3;
        std::vector<float> rows(candidates.size() * dimension);
        for (std::size_t i = 0; i < candidates.size(); ++i)
            composer_.composeLatent(candidates[i].composition, rows.data() + i * dimension);
        // The rows are held as shared const data, so a job that kept the old rows can still use
        // them after the cache is replaced.
        lastLatents_ = std::make_shared<const ExemplarLatents>(std::move(rows), dimension);
        lastCompositions_ = job.compositions;
    }
    job.latents = lastLatents_;
    logFormat(NANO_LOG_DEBUG, "%zu compositions to sample from", job.compositions.size());
    return job;
}

std::optional<std::vector<Composition>> DiffusionEngine::compositionsFor(const GenerationRequest& request) {
    if (request.width < kLeastSide || request.width > kMostSide || request.height < kLeastSide ||
        request.height > kMostSide) {
        logFormat(NANO_LOG_ERROR, "size %dx%d refused: width and height must lie in %d..%d", request.width,
                  request.height, kLeastSide, kMostSide);
        return std::nullopt;
    }
    if (request.steps < 1 || request.batch < 1) {
        logFormat(NANO_LOG_ERROR, "refused: %d steps and a batch of %d (both must be at least 1)", request.steps,
                  request.batch);
        return std::nullopt;
    }
    SampledCompositions sampled{request.prompt, request.negativePrompt, request.guidance, request.method,
                                request.steps, request.seed, request.batch, std::nullopt, 0.0f, {}};
    if (request.initial) {
        // The checksum of the pixels is xored with the width in the high 32 bits and the height in
        // the low 32 bits, so the same bytes at another size do not match. A 512 × 512 input adds
        // 0x0000020000000200.
        sampled.initialChecksum = modelChecksum(request.initial->pixels.data(), request.initial->pixels.size()) ^
                                  (std::uint64_t{request.initial->width} << 32 | request.initial->height);
        sampled.strength = request.strength;
    }
    // Read again for its log lines, which every job writes.
    const RequestReading reading = readRequest(request);
    // No subject, not even a monogram, only when what the model read was damaged.
    if (reading.prompt.subjects.empty() && !modelSound()) return std::nullopt;
    if (sampled.sameArguments(lastSampled_)) {
        logFormat(NANO_LOG_INFO, "the compositions of the last job, drawn at %dx%d", request.width, request.height);
        // Progress is still reported for each step, with no time spent, so a caller sees a whole
        // run.
        for (int step = 1; step <= request.steps; ++step) reportProgress(step, request.steps, 0.0f);
        for (const Composition& composition : lastSampled_.compositions)
            logFormat(NANO_LOG_INFO, "image: %s", describe(composition).c_str());
        return lastSampled_.compositions;
    }
    // The record is cleared before sampling, so if sampling throws, no earlier record can match
    // the next request.
    lastSampled_ = SampledCompositions{};
    std::vector<double> sigmas = sigmaSchedule(settings_.schedule, request.steps);
    std::optional<std::vector<float>> initialLatent;
    if (request.initial) {
        const double strength = std::clamp<double>(request.strength, 0.0, 1.0);
        // Strength sets how much of the schedule runs, at least one step. 20 steps at strength 0.3
        // give a run of 6, and only the last 7 sigmas stay, so the noise starts at a lower sigma.
        const int run = std::max(1, static_cast<int>(std::lround(request.steps * strength)));
        sigmas.erase(sigmas.begin(), sigmas.end() - (run + 1));
        Picture input = *request.initial;
        // The input is brought to the model's picture side before it is encoded.
        if (input.width != model_.pictureSide() || input.height != model_.pictureSide())
            input = resample(input, model_.pictureSide(), model_.pictureSide(), ResampleFilter{}, false);
        initialLatent = encodeLatent(input.pixels.data(), input.width, input.height, model_.latentSide());
        logFormat(NANO_LOG_INFO, "img2img: strength %.2f runs %d of %d steps from sigma %.4f", strength, run,
                  request.steps, sigmas.front());
    }
    // The logged step count comes from the sigmas, so a shortened img2img run shows its real
    // length.
    logFormat(NANO_LOG_INFO, "sampling with %s, %s schedule, %d steps, guidance %.1f, %s noise",
              samplerName(request.method), scheduleName(settings_.schedule), static_cast<int>(sigmas.size()) - 1,
              request.guidance, settings_.rng == CUDA_RNG ? "Philox" : "mt19937");
    // Each image gets seed + k and its own candidates, because the seed chooses the style. With an
    // input image the seed plays no part in the candidates, so they repeat and the latents are
    // reused.
    for (int k = 0; k < request.batch; ++k) {
        const std::int64_t seed = batchSeed(request.seed, k);
        logFormat(NANO_LOG_INFO, "image %d of %d: seed %lld", k + 1, request.batch, static_cast<long long>(seed));
        const auto imageStart = Clock::now();
        // An img2img input chooses its own style; otherwise the seed does.
        const JobCandidates job =
            candidatesFor(reading, request.guidance, request.initial ? std::nullopt : std::optional(seed));
        sampled.compositions.push_back(
            sampleOne(request, sigmas, initialLatent ? &*initialLatent : nullptr, seed, job));
        logFormat(NANO_LOG_INFO, "image %d sampled in %.3f s", k + 1, secondsSince(imageStart));
    }
    // The record is kept only after the whole batch has been sampled.
    lastSampled_ = std::move(sampled);
    return lastSampled_.compositions;
}

std::optional<std::vector<Picture>> DiffusionEngine::generate(const GenerationRequest& request) {
    const auto start = Clock::now();
    const auto compositions = compositionsFor(request);
    if (!compositions) return std::nullopt;
    // A square is drawn at its size; another size at its larger side (at least the least drawn), then resampled.
    const int side = std::max({request.width, request.height, kLeastDrawnSide});
    std::vector<Picture> pictures;
    for (const Composition& composition : *compositions) {
        const auto drawStart = Clock::now();
        pictures.push_back({static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), 3,
                            composer_.composePicture(composition, side)});
        if (request.width != side || request.height != side)
            pictures.back() = resample(pictures.back(), request.width, request.height, ResampleFilter{}, false);
        logFormat(NANO_LOG_DEBUG, "image drawn at %dx%d in %.3f s", request.width, request.height,
                  secondsSince(drawStart));
    }
    // A read fault found while drawing discards every picture of the job.
    if (!modelSound()) return std::nullopt;
    logFormat(NANO_LOG_INFO, "job finished in %.3f s", secondsSince(start));
    return pictures;
}

namespace {

bool svgSizeAllowed(const GenerationRequest& request) {
    // An SVG must be square and no smaller than kLeastDrawnSide; compositionsFor checks the rest
    // of the request.
    if (request.width == request.height && request.width >= kLeastDrawnSide && request.width <= kMostSide) return true;
    logFormat(NANO_LOG_ERROR, "SVG of %dx%d refused: it must be square, %d..%d a side", request.width, request.height,
              kLeastDrawnSide, kMostSide);
    return false;
}

}  // namespace

std::optional<std::string> DiffusionEngine::generateSvg(const GenerationRequest& request) {
    if (!svgSizeAllowed(request)) return std::nullopt;
    GenerationRequest one = request;
    // Only one composition is drawn. Because sameArguments compares the batch, a one-image job
    // after a larger batch of the same prompt samples again.
    one.batch = 1;
    const auto compositions = compositionsFor(one);
    if (!compositions) return std::nullopt;
    std::string svg = compositionSvg(compositions->front(), model_, request.width);
    if (!modelSound()) return std::nullopt;
    return svg;
}

std::optional<Picture> DiffusionEngine::generateLayer(const GenerationRequest& request, PictureLayer layer) {
    GenerationRequest one = request;
    one.batch = 1;
    const auto compositions = compositionsFor(one);
    if (!compositions) return std::nullopt;
    const int side = std::max({request.width, request.height, kLeastDrawnSide});
    // Layers have four channels and are resampled with the last resample argument set to true,
    // whereas generate's pictures have three channels and pass false.
    Picture picture{static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), 4,
                    composer_.composeLayer(compositions->front(), side, layer)};
    if (request.width != side || request.height != side)
        picture = resample(picture, request.width, request.height, ResampleFilter{}, true);
    if (!modelSound()) return std::nullopt;
    return picture;
}

std::optional<std::string> DiffusionEngine::generateLayerSvg(const GenerationRequest& request, PictureLayer layer) {
    if (!svgSizeAllowed(request)) return std::nullopt;
    GenerationRequest one = request;
    one.batch = 1;
    const auto compositions = compositionsFor(one);
    if (!compositions) return std::nullopt;
    std::string svg = compositionLayerSvg(compositions->front(), model_, request.width, layer);
    if (!modelSound()) return std::nullopt;
    return svg;
}

bool DiffusionEngine::modelSound() const {
    // Logs the fault on every call that finds one, and returns whether no fault was recorded.
    const std::string fault = model_.readFault();
    if (!fault.empty()) logFormat(NANO_LOG_ERROR, "model file %s: %s", modelPath_.c_str(), fault.c_str());
    return fault.empty();
}

Composition DiffusionEngine::sampleOne(const GenerationRequest& request, const std::vector<double>& sigmas,
                                       const std::vector<float>* initialLatent, std::int64_t seed,
                                       const JobCandidates& job) {
    // The denoiser weighs the job's exemplar latents, starting from the candidates' prior.
    PosteriorDenoiser denoiser(*job.latents, pool_);
    denoiser.setPrior(job.prior);
    auto noise = makeNormalSource(settings_.rng, static_cast<std::uint64_t>(seed));
    const std::size_t dimension = job.latents->dimension();
    std::vector<float> draws(dimension);
    noise->fill(draws.data(), draws.size());
    Latent x(dimension);
    // Text-to-image starts from pure noise at the first sigma; img2img adds that noise to the
    // encoded input.
    for (std::size_t k = 0; k < dimension; ++k)
        x[k] = (initialLatent ? (*initialLatent)[k] : 0.0) + sigmas.front() * draws[k];

    auto stepStart = Clock::now();
    const DenoiseFn denoise = [&denoiser](const Latent& at, double sigma, Latent& out) {
        denoiser.denoise(at, sigma, out);
    };
    // Each step reports the seconds since the previous report.
    runSampler(request.method, denoise, x, sigmas, *noise, [&](int step, int steps) {
        reportProgress(step, steps, static_cast<float>(secondsSince(stepStart)));
        stepStart = Clock::now();
    });

    // The last step leaves (almost always all) the weight on one composition; draw that one.
    const auto& weights = denoiser.lastWeights();
    // On equal weights the lower exemplar index counts as larger, so ties go to the earlier
    // candidate. With no weights at all, composition 0 is drawn.
    const auto winner = std::max_element(weights.begin(), weights.end(), [](const auto& a, const auto& b) {
        return a.weight < b.weight || (a.weight == b.weight && a.exemplar > b.exemplar);
    });
    const Composition& composition = job.compositions[winner == weights.end() ? 0 : winner->exemplar];
    logFormat(NANO_LOG_INFO, "image: %s", describe(composition).c_str());
    return composition;
}

std::string DiffusionEngine::describe(const Composition& composition) const {
    const auto symbolText = [this](std::uint32_t index) {
        const SymbolView symbol = model_.symbol(index);
        const SourceInfo source = model_.source(symbol.source);
        return "\"" + std::string(symbol.name) + "\" from " + std::string(source.name) + " (" +
               std::string(source.licence) + ")";
    };
    std::string text = symbolText(composition.symbol);
    if (composition.hasBadge()) {
        // The table is indexed by the arrangement's enum value, so its order must follow that
        // enum; two arrangements both read as "under".
        static constexpr const char* kArranged[] = {" with the badge ", " holding ", " under ", " under ", " beside "};
        text += kArranged[static_cast<int>(composition.arrangement)] + symbolText(composition.badge);
    }
    text += std::string("; ") + std::string(kPalettes[composition.palette].name) + " " + shapeName(composition.shape);
    // Fill and tone are named only when there is a tile. Deep reads as "dark mode", and any tone
    // other than Dark or Deep reads as "light".
    if (composition.shape != TileShape::None)
        text += std::string(composition.fill == TileFill::Gradient ? ", gradient" : ", flat") +
                (composition.tone == Tone::Dark    ? ", dark"
                 : composition.tone == Tone::Deep ? ", dark mode"
                                                  : ", light");
    text += std::string(", ") + treatmentName(composition.treatment);
    if (composition.design != DesignStyle::None) text += std::string(", ") + designName(composition.design);
    return text;
}

}  // namespace nano
