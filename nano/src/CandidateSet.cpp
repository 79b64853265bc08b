/*
 * Lists the compositions the prompts allow, each with an unnormalised log weight. symbolChoices
 * scores single symbols by their average strength over all subjects, and, when there are two or
 * more subjects, symbol-and-badge pairs drawn from the first two. enumerateCandidates crosses each
 * choice with every allowed tile shape, fill, tone, treatment and palette, and drops what the
 * design rules reject. The remaining compositions are weighted by mixing the prompt score and
 * negativeScore through guidance. Style restrictions are bit masks tested with allows.
 */
#include "CandidateSet.h"

#include "DesignRules.h"

#include <algorithm>
#include <map>

namespace nano {

namespace {

constexpr double kUnjoinedBadge = 0.95;  // two subjects without "with" may also be one symbol

// Tests the bit numbered by value; e.g. mask 0b0101 allows 0 and 2.
bool allows(std::uint8_t mask, auto value) { return (mask >> static_cast<unsigned>(value)) & 1u; }

// The subject's best symbols that the style allows (all of them if it allows none).
std::vector<PostingRecord> bestSymbols(const Subject& subject, const StyleChoice& style, const PartsModel& model,
                                       std::size_t most) {
    std::vector<PostingRecord> allowed;
    for (const auto& posting : subject.symbols)
        if (style.allowsSymbol(model.symbol(posting.symbol))) allowed.push_back(posting);
    if (allowed.empty()) allowed = subject.symbols;
    // Ties go to the lower symbol id, so the order, and with it the kept set, does not depend on
    // posting order.
    std::sort(allowed.begin(), allowed.end(), [](const PostingRecord& a, const PostingRecord& b) {
        return a.strength > b.strength || (a.strength == b.strength && a.symbol < b.symbol);
    });
    if (allowed.size() > most) allowed.resize(most);
    return allowed;
}

double strengthFor(const Subject& subject, std::uint32_t symbol) {
    for (const auto& posting : subject.symbols)
        if (posting.symbol == symbol) return posting.strength;
    // A symbol the subject does not list has no strength.
    return 0.0;
}

// How much of what the negative prompt names the composition shows.
double negativeScore(const Composition& composition, const PromptReading& negative, const PartsModel& model) {
    double score = 0.0;
    for (const auto& subject : negative.subjects) {
        double strength = strengthFor(subject, composition.symbol);
        if (composition.hasBadge()) strength = std::max(strength, strengthFor(subject, composition.badge));
        // Only the strongest symbol match among negative subjects counts, with the badge counted
        // like the main symbol; each match below adds 1.
        score = std::max(score, strength);
    }
    if (std::find(negative.palettes.begin(), negative.palettes.end(), composition.palette) != negative.palettes.end())
        score += 1.0;
    const StyleChoice& style = negative.style;
    const StyleChoice open;
    // A negative style that restricts nothing equals a default StyleChoice and is skipped;
    // otherwise a composition whose value its mask names gains 1.
    if (style.shapes != open.shapes && allows(style.shapes, composition.shape)) score += 1.0;
    if (style.fills != open.fills && allows(style.fills, composition.fill)) score += 1.0;
    if (style.tones != open.tones && allows(style.tones, composition.tone)) score += 1.0;
    if (style.treatments != open.treatments && allows(style.treatments, composition.treatment)) score += 1.0;
    const SymbolView symbol = model.symbol(composition.symbol);
    // The symbol check counts only when the negative prompt narrows the kinds of symbol at all.
    if ((!style.colourSymbols || !style.maskSymbols || style.outlineOnly || style.filledOnly) &&
        style.allowsSymbol(symbol))
        score += 1.0;
    return score;
}

struct SymbolChoice {
    std::uint32_t symbol;
    std::uint32_t badge;
    double score;
};

std::vector<SymbolChoice> symbolChoices(const PromptReading& prompt, const PartsModel& model) {
    std::vector<SymbolChoice> choices;
    const auto& subjects = prompt.subjects;
    // Single symbols, scored by the share of the subjects they name.
    std::map<std::uint32_t, double> coverage;
    for (const auto& subject : subjects)
        for (const auto& posting : bestSymbols(subject, prompt.style, model, kSymbolsPerSubject))
            coverage.emplace(posting.symbol, 0.0);
    // e.g. with two subjects, a symbol of strength 0.8 for the first that is absent from the
    // second scores 0.4; the map first makes each symbol appear once.
    for (auto& [symbol, score] : coverage) {
        for (const auto& subject : subjects) score += strengthFor(subject, symbol);
        score /= static_cast<double>(subjects.size());
    }
    for (const auto& [symbol, score] : coverage) choices.push_back({symbol, kNoBadge, score});
    // The main symbol comes from the first subject and the badge from the second; e.g. strengths
    // 0.8 and 0.6 give 0.7, or 0.665 when the prompt is not joined.
    if (subjects.size() >= 2) {
        const auto mains = bestSymbols(subjects[0], prompt.style, model, kBadgedSymbols);
        const auto badges = bestSymbols(subjects[1], prompt.style, model, kBadgedSymbols);
        for (const auto& main : mains)
            for (const auto& badge : badges) {
                // A symbol never badges itself.
                if (main.symbol == badge.symbol) continue;
                const double score = (main.strength + badge.strength) / 2.0 * (prompt.joined ? 1.0 : kUnjoinedBadge);
                choices.push_back({main.symbol, badge.symbol, score});
            }
    }
    return choices;
}

}  // namespace

std::vector<Candidate> enumerateCandidates(const PromptReading& prompt, const PromptReading& negative,
                                           double guidance, const PartsModel& model,
                                           std::optional<std::uint32_t> monogram) {
    // A monogram replaces every prompt symbol with one choice of score 1.
    std::vector<SymbolChoice> choices =
        monogram ? std::vector<SymbolChoice>{{*monogram, kNoBadge, 1.0}} : symbolChoices(prompt, model);
    std::vector<std::uint8_t> palettes = prompt.palettes;
    // With no palette named, every palette from 0 to kOpenPalettes - 1 is tried.
    if (palettes.empty())
        for (std::uint8_t p = 0; p < kOpenPalettes; ++p) palettes.push_back(p);
    const StyleChoice& style = prompt.style;

    std::vector<Candidate> candidates;
    for (const auto& choice : choices) {
        const bool colourSymbol = model.symbol(choice.symbol).kind == SymbolKind::Colour;
        for (int s = 0; s < 4; ++s) {
            const auto shape = static_cast<TileShape>(s);
            if (!allows(style.shapes, shape)) continue;
            // With a monogram, the shape without a tile is offered only when the style allows no
            // other shape.
            if (shape == TileShape::None && monogram && style.shapes != (1u << s)) continue;
            for (int f = 0; f < 2; ++f)
                for (int t = 0; t < 2; ++t)
                    for (int r = 0; r < 3; ++r) {
                        const auto fill = static_cast<TileFill>(f);
                        const auto tone = static_cast<Tone>(t);
                        const auto treatment = static_cast<Treatment>(r);
                        if (!allows(style.fills, fill) || !allows(style.tones, tone) ||
                            !allows(style.treatments, treatment))
                            continue;
                        // Without a tile there is no fill or tone, and a glyph alone needs its
                        // long shadow and a colour of its own to be more than the source picture;
                        // an emoji alone would be little more than the source picture whatever its shadow.
                        if (shape == TileShape::None &&
                            (colourSymbol || f != 0 || t != 0 || treatment != Treatment::LongShadow))
                            continue;
                        for (std::uint8_t palette : palettes) {
                            if (shape == TileShape::None && !colourSymbol && !kPalettes[palette].bareGlyph) continue;
                            Composition composition{choice.symbol, choice.badge, shape, fill, tone, treatment, palette};
                            // The last argument tells whether the style allows only this
                            // treatment.
                            if (!followsDesignRules(composition, model, style.treatments == (1u << r))) continue;
                            // e.g. guidance 2, score 0.7 and negative score 1 give 2 * 0.7 + (1 -
                            // 2) * 1 = 0.4 before dividing by kPromptTemperature; with guidance
                            // above 1 the negative score lowers the weight.
                            const double logWeight =
                                (guidance * choice.score +
                                 (1.0 - guidance) * negativeScore(composition, negative, model)) /
                                kPromptTemperature;
                            candidates.push_back({composition, logWeight});
                        }
                    }
        }
    }
    return candidates;
}

}  // namespace nano
