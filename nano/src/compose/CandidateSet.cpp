#include "compose/CandidateSet.h"

#include "compose/DesignRules.h"
#include "compose/SeedStyle.h"
#include "compose/SymbolColours.h"

#include <algorithm>
#include <map>

namespace nano {

namespace {

constexpr double kUnjoinedBadge = 0.95;  // two subjects without "with" may also be one symbol

enum class SymbolFamily : unsigned { Emoji, FilledGlyph, OutlineGlyph, Count };

SymbolFamily familyOf(const SymbolView& symbol) {
    if (symbol.kind == SymbolKind::Colour) return SymbolFamily::Emoji;
    return symbol.outline ? SymbolFamily::OutlineGlyph : SymbolFamily::FilledGlyph;
}

bool allows(std::uint32_t mask, auto value) { return (mask >> static_cast<unsigned>(value)) & 1u; }

double strengthFor(const Subject& subject, std::uint32_t symbol) {
    for (const auto& posting : subject.symbols)
        if (posting.symbol == symbol) return posting.strength;
    return 0.0;
}

// What the negative prompt removes from the symbols, main and badge alike.
class NegativeSymbols {
public:
    NegativeSymbols(const PromptReading& negative, const PartsModel& model) : negative_(negative), model_(model) {}

    bool removes(std::uint32_t index) const {
        for (const auto& subject : negative_.subjects)
            if (strengthFor(subject, index) > 0.0) return true;
        const SymbolView symbol = model_.symbol(index);
        if (negative_.style.narrowsSymbols() && negative_.style.allowsSymbol(symbol)) return true;
        if (negative_.colourPalettes == 0) return false;
        const auto dominant = dominantPalette(symbol);
        return dominant && allows(negative_.colourPalettes, *dominant);
    }

private:
    const PromptReading& negative_;
    const PartsModel& model_;
};

// The subject's symbols that the style allows and the negative prompt keeps
// (failing that, the allowed ones, then all), strongest first.
std::vector<PostingRecord> usableSymbols(const Subject& subject, const StyleChoice& style, const PartsModel& model,
                                         const NegativeSymbols& negative) {
    std::vector<PostingRecord> allowed, kept;
    for (const auto& posting : subject.symbols)
        if (style.allowsSymbol(model.symbol(posting.symbol))) allowed.push_back(posting);
    if (allowed.empty()) allowed = subject.symbols;
    for (const auto& posting : allowed)
        if (!negative.removes(posting.symbol)) kept.push_back(posting);
    if (!kept.empty()) allowed = std::move(kept);
    std::sort(allowed.begin(), allowed.end(), [](const PostingRecord& a, const PostingRecord& b) {
        return a.strength > b.strength || (a.strength == b.strength && a.symbol < b.symbol);
    });
    return allowed;
}

// The symbols about as strong as the best, of the family the seed prefers
// among the main subject's, where this subject has that family.
std::vector<PostingRecord> nearBest(std::vector<PostingRecord> symbols, std::optional<SymbolFamily> family,
                                    const PartsModel& model, std::size_t most) {
    if (symbols.empty()) return symbols;
    const float best = symbols.front().strength;
    std::erase_if(symbols, [&](const PostingRecord& p) { return p.strength < best - kNearlyEqual; });
    if (family) {
        std::vector<PostingRecord> same;
        for (const auto& posting : symbols)
            if (familyOf(model.symbol(posting.symbol)) == *family) same.push_back(posting);
        if (!same.empty()) symbols = std::move(same);
    }
    if (symbols.size() > most) symbols.resize(most);
    return symbols;
}

std::optional<SymbolFamily> preferredFamily(const std::vector<PostingRecord>& symbols, const PartsModel& model,
                                            const std::optional<SeedStyle>& seed) {
    if (symbols.empty() || !seed) return std::nullopt;
    const float best = symbols.front().strength;
    std::uint32_t present = 0;
    for (const auto& posting : symbols)
        if (posting.strength >= best - kNearlyEqual)
            present |= 1u << static_cast<unsigned>(familyOf(model.symbol(posting.symbol)));
    return static_cast<SymbolFamily>(
        seed->order(StyleAspect::SymbolFamily, present, static_cast<unsigned>(SymbolFamily::Count)).front());
}

// Set text in the seed's favourite face among those the symbols are set in; other symbols stay.
std::vector<PostingRecord> inSeedsFace(std::vector<PostingRecord> symbols, const PartsModel& model,
                                       const std::optional<SeedStyle>& seed) {
    if (!seed) return symbols;
    std::optional<std::pair<std::uint64_t, std::uint16_t>> favourite;
    for (const auto& posting : symbols) {
        const SymbolView symbol = model.symbol(posting.symbol);
        if (symbol.kind != SymbolKind::Letters) continue;
        const std::pair rank{seed->rank(StyleAspect::Face, symbol.source), symbol.source};
        if (!favourite || rank < *favourite) favourite = rank;
    }
    if (!favourite) return symbols;
    std::erase_if(symbols, [&](const PostingRecord& posting) {
        const SymbolView symbol = model.symbol(posting.symbol);
        return symbol.kind == SymbolKind::Letters && symbol.source != favourite->second;
    });
    return symbols;
}

struct SymbolChoice {
    std::uint32_t symbol;
    std::uint32_t badge;
    double score;
};

std::vector<SymbolChoice> symbolChoices(const PromptReading& prompt, const PartsModel& model,
                                        const NegativeSymbols& negative, const std::optional<SeedStyle>& seed) {
    const auto& subjects = prompt.subjects;
    std::vector<std::vector<PostingRecord>> usable;
    for (const auto& subject : subjects)
        usable.push_back(inSeedsFace(usableSymbols(subject, prompt.style, model, negative), model, seed));
    const auto family = preferredFamily(usable.front(), model, seed);

    // Single symbols, scored by the share of the subjects they name.
    std::map<std::uint32_t, double> coverage;
    for (const auto& symbols : usable)
        for (const auto& posting : nearBest(symbols, family, model, kSymbolsPerSubject))
            coverage.emplace(posting.symbol, 0.0);
    std::vector<SymbolChoice> choices;
    for (auto& [symbol, score] : coverage) {
        for (const auto& subject : subjects) score += strengthFor(subject, symbol);
        choices.push_back({symbol, kNoBadge, score / static_cast<double>(subjects.size())});
    }
    if (subjects.size() >= 2 && prompt.style.badges) {
        for (const auto& main : nearBest(usable[0], family, model, kBadgedSymbols))
            for (const auto& badge : nearBest(usable[1], family, model, kBadgedSymbols)) {
                if (main.symbol == badge.symbol || !badgeSuits(model.symbol(main.symbol), model.symbol(badge.symbol)))
                    continue;
                const double score = (main.strength + badge.strength) / 2.0 * (prompt.joined ? 1.0 : kUnjoinedBadge);
                choices.push_back({main.symbol, badge.symbol, score});
            }
    }
    double best = 0.0;
    for (const auto& choice : choices) best = std::max(best, choice.score);
    std::erase_if(choices, [&](const SymbolChoice& c) { return c.score < best - kNearlyEqual; });
    return choices;
}

// The choices the prompt allows less those the negative prompt names, unless none would be left.
std::uint32_t narrowed(std::uint32_t own, std::uint32_t named, std::uint32_t open) {
    if (named == 0 || named == open) return own;
    const std::uint32_t rest = own & ~named;
    return rest ? rest : own;
}

// The allowed values of each aspect, in the seed's order.
struct StyleOrders {
    std::vector<unsigned> palettes, shapes, fills, tones, treatments;
};

std::vector<unsigned> orderOf(const std::optional<SeedStyle>& seed, StyleAspect aspect, std::uint32_t allowed,
                              unsigned count) {
    if (seed) return seed->order(aspect, allowed, count);
    std::vector<unsigned> values;
    for (unsigned value = 0; value < count; ++value)
        if ((allowed >> value) & 1u) values.push_back(value);
    return values;
}

StyleOrders styleOrders(const StyleChoice& style, const PromptReading& negative, const std::optional<SeedStyle>& seed) {
    const StyleChoice open;
    const StyleChoice& avoid = negative.style;
    const std::uint32_t avoidPalettes =
        negative.colourPalettes | (avoid.palettes != open.palettes ? avoid.palettes : 0u);
    return {
        orderOf(seed, StyleAspect::Palette, narrowed(style.palettes, avoidPalettes, 0xFFFF), kPalettes.size()),
        orderOf(seed, StyleAspect::Shape, narrowed(style.shapes, avoid.shapes, open.shapes), 4),
        orderOf(seed, StyleAspect::Fill, narrowed(style.fills, avoid.fills, open.fills), 2),
        orderOf(seed, StyleAspect::Tone, narrowed(style.tones, avoid.tones, open.tones), 2),
        orderOf(seed, StyleAspect::Treatment, narrowed(style.treatments, avoid.treatments, open.treatments), 3),
    };
}

// Without a tile only a glyph, on the background in a colour that shows (no fill or tone to choose).
bool suits(const Composition& composition, const PartsModel& model) {
    if (composition.shape != TileShape::None) return true;
    const SymbolView symbol = model.symbol(composition.symbol);
    return symbol.kind != SymbolKind::Colour && !composition.hasBadge() &&
           kPalettes[composition.palette].name != "white" && composition.fill == TileFill::Flat &&
           composition.tone == Tone::Dark;
}

// The styles that suit the symbols in the seed's order: only the first with a seed.
std::vector<Composition> composed(const SymbolChoice& choice, const StyleOrders& orders, const PartsModel& model,
                                  bool firstOnly) {
    std::vector<Composition> compositions;
    for (unsigned palette : orders.palettes)
        for (unsigned shape : orders.shapes)
            for (unsigned fill : orders.fills)
                for (unsigned tone : orders.tones)
                    for (unsigned treatment : orders.treatments) {
                        Composition composition{choice.symbol,
                                                choice.badge,
                                                static_cast<TileShape>(shape),
                                                static_cast<TileFill>(fill),
                                                static_cast<Tone>(tone),
                                                static_cast<Treatment>(treatment),
                                                static_cast<std::uint8_t>(palette)};
                        if (composition.shape == TileShape::None) {
                            composition.fill = TileFill::Flat;
                            composition.tone = Tone::Dark;
                        }
                        if (!suits(composition, model) || !followsDesignRules(composition, model) ||
                            std::find(compositions.begin(), compositions.end(), composition) != compositions.end())
                            continue;
                        compositions.push_back(composition);
                        if (firstOnly) return compositions;
                    }
    return compositions;
}

}  // namespace

std::vector<Candidate> enumerateCandidates(const PromptReading& prompt, const PromptReading& negative,
                                           double guidance, const PartsModel& model,
                                           std::optional<std::int64_t> seed) {
    std::optional<SeedStyle> seedStyle;
    if (seed) seedStyle.emplace(*seed);
    const NegativeSymbols negativeSymbols(negative, model);
    const std::vector<SymbolChoice> choices = prompt.subjects.empty()
                                                  ? std::vector<SymbolChoice>{}
                                                  : symbolChoices(prompt, model, negativeSymbols, seedStyle);
    const StyleOrders orders = styleOrders(prompt.style, negative, seedStyle);
    std::vector<Candidate> candidates;
    for (const auto& choice : choices)
        for (const auto& composition : composed(choice, orders, model, seed.has_value()))
            candidates.push_back({composition, guidance * choice.score / kPromptTemperature});
    return candidates;
}

}  // namespace nano
