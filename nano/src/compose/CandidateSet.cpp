/*
 * Builds the compositions one image samples from, each with its log prior weight. For each prompt
 * subject, usableSymbols filters the subject's symbols by the style and the negative prompt, and
 * inSeedsFace narrows set text to one face. symbolChoices scores single symbols by their mean
 * strength over all subjects; with two subjects and badges allowed, it also scores arranged pairs,
 * then keeps only those within kNearlyEqual of the best. styleOrders lists each style aspect's
 * allowed values in seed order, and composed crosses them with every choice, keeping the first
 * suitable one when there is a seed and all of them otherwise. unobeyedNegatives repeats the
 * symbol filtering only to collect the negative words it could not obey.
 */
#include "compose/CandidateSet.h"

#include "compose/CompositionLayout.h"
#include "compose/DesignRules.h"
#include "compose/SeedStyle.h"
#include "compose/SymbolColours.h"

#include "prompt/Words.h"

#include <algorithm>
#include <map>

namespace nano {

namespace {

// Multiplies an unjoined pair's score, so strengths 0.8 and 0.6 score 0.7 × 0.95 = 0.665 instead
// of 0.7.
constexpr double kUnjoinedBadge = 0.95;  // two subjects without "with" may also be one symbol

// Count is the number of families, and preferredFamily uses it as the width of its family bit
// mask.
enum class SymbolFamily : unsigned { Emoji, FilledGlyph, OutlineGlyph, Count };

// Colour symbols are emoji whatever their outline flag; only the other kinds are split by outline.
SymbolFamily familyOf(const SymbolView& symbol) {
    if (symbol.kind == SymbolKind::Colour) return SymbolFamily::Emoji;
    return symbol.outline ? SymbolFamily::OutlineGlyph : SymbolFamily::FilledGlyph;
}

// Masks hold one bit per enum value at its underlying index, so allows(bit(v), v) is true.
bool allows(std::uint32_t mask, auto value) { return (mask >> static_cast<unsigned>(value)) & 1u; }
constexpr std::uint32_t bit(auto value) { return 1u << static_cast<unsigned>(value); }

// Linear search of the subject's postings. A symbol the subject does not name counts 0, which
// lowers that symbol's mean in the coverage scores.
double strengthFor(const Subject& subject, std::uint32_t symbol) {
    for (const auto& posting : subject.symbols)
        if (posting.symbol == symbol) return posting.strength;
    return 0.0;
}

// Whether every word of words is a word of the symbol's name ("houses" in "houses", not in "house").
bool nameHolds(std::string_view name, std::string_view words) {
    const auto nameWords = splitWords(name);
    for (const auto& word : splitWords(words))
        if (std::find(nameWords.begin(), nameWords.end(), word) == nameWords.end()) return false;
    return true;
}

// What the negative prompt removes from the symbols, main and badge alike.
class NegativeSymbols {
public:
    // Holds references only, so both readings must outlive this object.
    NegativeSymbols(const PromptReading& negative, const PartsModel& model) : negative_(negative), model_(model) {}

    // Builds the whole reasons list just to test whether it is empty.
    bool removes(std::uint32_t index) const { return !reasons(index).empty(); }

    // The negative words that remove the symbol.
    std::vector<std::string> reasons(std::uint32_t index) const {
        std::vector<std::string> words;
        for (const auto& subject : negative_.subjects)
            if (strengthFor(subject, index) > 0.0) words.push_back(subject.words);
        const SymbolView symbol = model_.symbol(index);
        for (const auto& named : negative_.removedNameWords)
            if (nameHolds(symbol.name, named)) words.push_back(named);
        // Style words count only when the negative style narrows symbols and allows this one, so a
        // negative style word removes the symbols of that style.
        if (negative_.style.narrowsSymbols() && negative_.style.allowsSymbol(symbol))
            words.insert(words.end(), negative_.styleWords.begin(), negative_.styleWords.end());
        // A zero mask means the negative prompt named no colours. A symbol without a dominant
        // palette is never removed by colour.
        if (negative_.colourPalettes != 0) {
            const auto dominant = dominantPalette(symbol);
            if (dominant && allows(negative_.colourPalettes, *dominant))
                words.push_back(std::string(kPalettes[*dominant].name));
        }
        return words;
    }

    // The negative words naming a part that every symbol of the subject draws
    // ("pepperoni" on every pizza), which no choice of symbol leaves out.
    std::vector<std::string> partsDrawnBy(const Subject& subject) const {
        // Keys are compared with the subject's phrase, and the listed parts with each negative
        // subject's phrase. The negative subject's words are reported as written.
        static const std::map<std::string_view, std::vector<std::string_view>> kDrawnParts = {
            {"pizza", {"pepperoni", "salami", "topping", "sausage"}},
            {"hamburger", {"cheese", "lettuce", "patty", "bun", "tomato"}},
            {"burger", {"cheese", "lettuce", "patty", "bun", "tomato"}},
            {"bicycle", {"wheel"}},
            {"car", {"wheel"}},
        };
        std::vector<std::string> words;
        const auto parts = kDrawnParts.find(subject.phrase);
        if (parts == kDrawnParts.end()) return words;
        for (const auto& named : negative_.subjects)
            if (std::find(parts->second.begin(), parts->second.end(), named.phrase) != parts->second.end())
                words.push_back(named.words);
        return words;
    }

private:
    const PromptReading& negative_;
    const PartsModel& model_;
};

// Appends in first-seen order and skips any word already present, including one added earlier from
// the same list.
void addOnce(std::vector<std::string>& words, const std::vector<std::string>& more) {
    for (const auto& word : more)
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

// A symbol named by another form of the subject's word ("houses" for "house")
// shows another thing than one named as written.
constexpr double kOtherForm = 0.05;

// A name word counts only if foldWord changes it, the folded form is a word of the subject's
// phrase, and the prompt did not write that exact word. Writing "houses" therefore keeps a
// "houses" symbol unpenalised.
bool namedByAnotherForm(std::string_view name, const Subject& subject) {
    const auto written = splitWords(subject.words);
    const auto folded = splitWords(subject.phrase);
    for (const auto& word : splitWords(name)) {
        const std::string base = foldWord(word);
        if (base != word && std::find(folded.begin(), folded.end(), base) != folded.end() &&
            std::find(written.begin(), written.end(), word) == written.end())
            return true;
    }
    return false;
}

// The subject's symbols that the style allows and the negative prompt keeps
// (failing that, the allowed ones, then all), strongest first. The negative
// words that would have removed every allowed symbol go to unobeyed.
std::vector<PostingRecord> usableSymbols(const Subject& subject, const StyleChoice& style, const PartsModel& model,
                                         const NegativeSymbols& negative, std::vector<std::string>& unobeyed) {
    std::vector<PostingRecord> allowed, kept;
    for (const auto& posting : subject.symbols)
        if (style.allowsSymbol(model.symbol(posting.symbol))) allowed.push_back(posting);
    // When the style allows none of the subject's symbols, all of them are kept rather than
    // leaving the subject with nothing.
    if (allowed.empty()) allowed = subject.symbols;
    for (const auto& posting : allowed)
        if (!negative.removes(posting.symbol)) kept.push_back(posting);
    // The penalty clamps at zero: a strength of 0.5 becomes 0.45, and 0.03 becomes 0. It is
    // applied only to kept symbols, so the fallback to allowed below is never penalised.
    for (auto& posting : kept)
        if (namedByAnotherForm(model.symbol(posting.symbol).name, subject))
            posting.strength = std::max(0.0f, posting.strength - static_cast<float>(kOtherForm));
    // If the negative prompt would remove every allowed symbol, it is ignored for this subject,
    // and every word that would have removed one is recorded as unobeyed.
    if (!kept.empty())
        allowed = std::move(kept);
    else
        for (const auto& posting : allowed) addOnce(unobeyed, negative.reasons(posting.symbol));
    // Parts drawn by every symbol of the subject cannot be avoided, so they are recorded whichever
    // symbols remain.
    addOnce(unobeyed, negative.partsDrawnBy(subject));
    // Strongest first; equal strengths are ordered by symbol index, so the result does not depend
    // on posting order.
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
    // Relies on the input being sorted strongest first, which usableSymbols guarantees and
    // filtering preserves.
    const float best = symbols.front().strength;
    // With a best of 0.9, symbols at 0.86 or more stay.
    std::erase_if(symbols, [&](const PostingRecord& p) { return p.strength < best - kNearlyEqual; });
    // The family filter applies only when the subject has near-best symbols of that family;
    // otherwise it is ignored.
    if (family) {
        std::vector<PostingRecord> same;
        for (const auto& posting : symbols)
            if (familyOf(model.symbol(posting.symbol)) == *family) same.push_back(posting);
        if (!same.empty()) symbols = std::move(same);
    }
    // Truncation keeps the strongest, since the order is preserved.
    if (symbols.size() > most) symbols.resize(most);
    return symbols;
}

std::optional<SymbolFamily> preferredFamily(const std::vector<PostingRecord>& symbols, const PartsModel& model,
                                            const std::optional<SeedStyle>& seed) {
    // Only the first subject's symbols are passed in, so its family then steers every subject's
    // near-best symbols.
    if (symbols.empty() || !seed) return std::nullopt;
    const float best = symbols.front().strength;
    // One bit per family present among the near-best symbols; the seed orders just those families,
    // and the first one wins.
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
    // Ranks compare by the seed's rank first and by source on ties, so the choice is
    // deterministic.
    std::optional<std::pair<std::uint64_t, std::uint16_t>> favourite;
    for (const auto& posting : symbols) {
        const SymbolView symbol = model.symbol(posting.symbol);
        if (symbol.kind != SymbolKind::Letters) continue;
        const std::pair rank{seed->rank(StyleAspect::Face, symbol.source), symbol.source};
        if (!favourite || rank < *favourite) favourite = rank;
    }
    if (!favourite) return symbols;
    // Only letters symbols in other faces are dropped; all other kinds pass through.
    std::erase_if(symbols, [&](const PostingRecord& posting) {
        const SymbolView symbol = model.symbol(posting.symbol);
        return symbol.kind == SymbolKind::Letters && symbol.source != favourite->second;
    });
    return symbols;
}

// symbol is drawn as the main symbol and badge as the second one, or kNoBadge for a single symbol.
// room is set only for the Inside arrangement.
struct SymbolChoice {
    std::uint32_t symbol;
    std::uint32_t badge;
    double score;
    Arrangement arrangement = Arrangement::Badge;
    std::uint8_t room = 0;
};

// A single symbol that names every subject at least this well draws them all,
// and is preferred to two symbols arranged.
constexpr double kNamesEach = 0.9;
// Half of kNearlyEqual, so a single symbol naming every subject beats arranged pairs within that
// margin.
constexpr double kOneSymbolBonus = kNearlyEqual / 2;
constexpr double kMarkedContainer = 0.05;

// Matches whole words only, so "box" does not match "x".
bool hasMarks(std::string_view name) {
    static constexpr std::string_view kMarks[] = {"minus", "plus", "x", "check", "off", "question", "exclamation",
                                                  "dots", "text", "edit", "cancel", "lines", "up", "down", "share",
                                                  "search", "star", "heart", "lock", "code", "dollar", "bolt"};
    for (const auto& word : splitWords(name))
        if (std::find(std::begin(kMarks), std::end(kMarks), word) != std::end(kMarks)) return true;
    return false;
}

// The ways the first subject's symbol (first) and the second's (second) are
// arranged as the relation between them says: which is drawn first, and how.
std::vector<SymbolChoice> arranged(Relation relation, const PostingRecord& first, const PostingRecord& second,
                                   const PartsModel& model) {
    // Mean of the two strengths: 0.8 and 0.6 give 0.7, or 0.65 inside a marked container.
    const double score = (first.strength + second.strength) / 2.0;
    // A container drawn with marks of its own ("bubble-minus") leaves less room than a plain one.
    const auto inside = [&](const PostingRecord& container, const PostingRecord& content) {
        const std::string_view name = model.symbol(container.symbol).name;
        return SymbolChoice{container.symbol, content.symbol, score - (hasMarks(name) ? kMarkedContainer : 0.0),
                            Arrangement::Inside, containerRoom(name)};
    };
    switch (relation) {
    case Relation::Inside:
        // The second subject's symbol is the container and the first's is the content.
        return {inside(second, first)};
    case Relation::With:
        // For a container, the Inside arrangement and a plain badge are both offered, and the
        // score decides between them.
        if (isContainer(model.symbol(first.symbol).name))
            return {inside(first, second), {first.symbol, second.symbol, score}};
        return {{first.symbol, second.symbol, score}};
    case Relation::On:
        // For On and Over, the second subject's symbol is drawn as the main one and the first's
        // becomes its badge.
        return {{second.symbol, first.symbol, score, Arrangement::On}};
    case Relation::Over:
        return {{second.symbol, first.symbol, score, Arrangement::Over}};
    case Relation::And:
        return {{first.symbol, second.symbol, score, Arrangement::Pair}};
    case Relation::None:
        return {{first.symbol, second.symbol, score * kUnjoinedBadge}};
    default:
        return {{first.symbol, second.symbol, score}};
    }
}

std::vector<SymbolChoice> symbolChoices(const PromptReading& prompt, const PartsModel& model,
                                        const NegativeSymbols& negative, const std::optional<SeedStyle>& seed,
                                        std::vector<std::string>& unobeyed) {
    const auto& subjects = prompt.subjects;
    std::vector<std::vector<PostingRecord>> usable;
    for (const auto& subject : subjects)
        usable.push_back(inSeedsFace(usableSymbols(subject, prompt.style, model, negative, unobeyed), model, seed));
    // usable.front() requires at least one subject, which enumerateCandidates checks before
    // calling.
    const auto family = preferredFamily(usable.front(), model, seed);

    // Single symbols, scored by the share of the subjects they name.
    std::map<std::uint32_t, double> coverage;
    for (const auto& symbols : usable)
        for (const auto& posting : nearBest(symbols, family, model, kSymbolsPerSubject))
            coverage.emplace(posting.symbol, 0.0);
    std::vector<SymbolChoice> choices;
    // Two subjects at 0.95 and 0.92 average 0.935; since both reach kNamesEach, the score becomes
    // max(0.935, 1) + 0.02 = 1.02. Strengths of 0.95 and 0.5 only average 0.725.
    for (auto& [symbol, score] : coverage) {
        bool namesEach = true;
        for (const auto& subject : subjects) {
            const double strength = strengthFor(subject, symbol);
            score += strength;
            namesEach = namesEach && strength >= kNamesEach;
        }
        score /= static_cast<double>(subjects.size());
        if (subjects.size() >= 2 && namesEach) score = std::max(score, 1.0) + kOneSymbolBonus;
        choices.push_back({symbol, kNoBadge, score});
    }
    // Only the first two subjects are ever arranged; any further subjects take part only in the
    // single-symbol coverage scores.
    if (subjects.size() >= 2 && prompt.style.badges) {
        for (const auto& first : nearBest(usable[0], family, model, kBadgedSymbols)) {
            // The second subject's strongest symbols that share the first's style (its set and weight).
            std::vector<PostingRecord> suiting;
            for (const auto& second : usable[1])
                if (second.symbol != first.symbol &&
                    badgeSuits(model.symbol(first.symbol), model.symbol(second.symbol)))
                    suiting.push_back(second);
            // The seed's family is not applied to badges; suiting stays strongest first because it
            // is filtered from sorted usable[1].
            for (const auto& second : nearBest(std::move(suiting), std::nullopt, model, kBadgedSymbols))
                for (const auto& choice : arranged(prompt.relation, first, second, model))
                    if (badgeSuits(model.symbol(choice.symbol), model.symbol(choice.badge))) choices.push_back(choice);
        }
    }
    // Choices more than kNearlyEqual below the best are dropped, leaving the seed to choose among
    // near ties.
    double best = 0.0;
    for (const auto& choice : choices) best = std::max(best, choice.score);
    std::erase_if(choices, [&](const SymbolChoice& c) { return c.score < best - kNearlyEqual; });
    return choices;
}

// The choices the prompt allows less those the negative prompt names, unless none would be left.
std::uint32_t narrowed(std::uint32_t own, std::uint32_t named, std::uint32_t open) {
    // named equal to the unrestricted default means the negative prompt said nothing about this
    // aspect. For example, own 0b111 with named 0b010 gives 0b101, and if named covers all of own,
    // own is kept.
    if (named == 0 || named == open) return own;
    const std::uint32_t rest = own & ~named;
    return rest ? rest : own;
}

// The allowed values of each aspect, in the seed's order.
struct StyleOrders {
    std::vector<unsigned> palettes, shapes, fills, tones, treatments, designs;
    std::uint8_t variant = 0;
};

std::vector<unsigned> orderOf(const std::optional<SeedStyle>& seed, StyleAspect aspect, std::uint32_t allowed,
                              unsigned count) {
    // Without a seed, values are listed in ascending order.
    if (seed) return seed->order(aspect, allowed, count);
    std::vector<unsigned> values;
    for (unsigned value = 0; value < count; ++value)
        if ((allowed >> value) & 1u) values.push_back(value);
    return values;
}

StyleOrders styleOrders(const StyleChoice& style, const PromptReading& negative, const std::optional<SeedStyle>& seed) {
    // A default StyleChoice is unrestricted, so any field of the negative style that differs from
    // it is one the negative prompt named.
    const StyleChoice open;
    const StyleChoice& avoid = negative.style;
    const std::uint32_t avoidPalettes =
        negative.colourPalettes | (avoid.palettes != open.palettes ? avoid.palettes : 0u);
    // A negative designer style word removes that style; the plain icon is never removed.
    const std::uint32_t avoidDesigns = avoid.designs == open.designs ? 0u : avoid.designs & ~StyleChoice::kPlainDesign;
    const std::uint32_t shapes =
        negative.namesTile ? bit(TileShape::None) : narrowed(style.shapes, avoid.shapes, open.shapes);
    return {
        orderOf(seed, StyleAspect::Palette, narrowed(style.palettes, avoidPalettes, 0xFFFF), kPalettes.size()),
        orderOf(seed, StyleAspect::Shape, shapes, 4),
        orderOf(seed, StyleAspect::Fill, narrowed(style.fills, avoid.fills, open.fills), 2),
        orderOf(seed, StyleAspect::Tone, narrowed(style.tones, avoid.tones, open.tones), 3),
        orderOf(seed, StyleAspect::Treatment, narrowed(style.treatments, avoid.treatments, open.treatments), 3),
        orderOf(seed, StyleAspect::Design, narrowed(style.designs, avoidDesigns, open.designs), kDesignStyles),
        static_cast<std::uint8_t>(seed ? seed->rank(StyleAspect::Variant, 0) : 0),
    };
}

// Without a tile a symbol alone, a glyph in a colour that shows on the background (no fill or tone to choose).
bool suits(const Composition& composition, const PartsModel& model) {
    if (composition.shape != TileShape::None) return true;
    if ((composition.hasBadge() && composition.arrangement == Arrangement::Badge) ||
        composition.fill != TileFill::Flat || composition.tone != Tone::Dark)
        return false;
    return model.symbol(composition.symbol).kind == SymbolKind::Colour || kPalettes[composition.palette].name != "white";
}

// The styles that suit the symbols in the seed's order: only the first with a seed.
std::vector<Composition> composed(const SymbolChoice& choice, const StyleOrders& orders, const PartsModel& model,
                                  bool firstOnly) {
    std::vector<Composition> compositions;
    // The loop nesting sets precedence: with a seed, the first design in seed order wins before
    // the palette, then shape, fill, tone and treatment.
    for (unsigned design : orders.designs)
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
                                                static_cast<std::uint8_t>(palette),
                                                choice.arrangement,
                                                choice.room,
                                                static_cast<DesignStyle>(design),
                                                orders.variant};
                        // Without a tile, fill and tone are forced, so the inner loops yield
                        // duplicates, which the find below discards.
                        if (composition.shape == TileShape::None) {
                            composition.fill = TileFill::Flat;
                            composition.tone = Tone::Dark;
                        }
                        // A designer style draws its own depth and shadows, and needs a tile unless it draws one.
                        if (composition.design != DesignStyle::None) {
                            composition.treatment = Treatment::Plain;
                            // Isometric, hand-drawn and pixel-art designs draw their own ground,
                            // so only these are kept without a tile.
                            if (composition.shape == TileShape::None && composition.design != DesignStyle::Isometric &&
                                composition.design != DesignStyle::HandDrawn && composition.design != DesignStyle::PixelArt)
                                continue;
                        }
                        if (!suits(composition, model) || !followsDesignRules(composition, model) ||
                            std::find(compositions.begin(), compositions.end(), composition) != compositions.end())
                            continue;
                        compositions.push_back(composition);
                        // If no style suits, the list is empty and that symbol choice yields no
                        // candidate.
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
    std::vector<std::string> notRemoved;
    // With no subjects there are no symbol choices, and so no candidates.
    const std::vector<SymbolChoice> choices = prompt.subjects.empty()
                                                  ? std::vector<SymbolChoice>{}
                                                  : symbolChoices(prompt, model, negativeSymbols, seedStyle, notRemoved);
    const StyleOrders orders = styleOrders(prompt.style, negative, seedStyle);
    std::vector<Candidate> candidates;
    for (const auto& choice : choices)
        for (const auto& composition : composed(choice, orders, model, seed.has_value()))
            candidates.push_back({composition, guidance * choice.score / kPromptTemperature});
    return candidates;
}

std::vector<std::string> unobeyedNegatives(const PromptReading& prompt, const PromptReading& negative,
                                           const PartsModel& model) {
    const NegativeSymbols negativeSymbols(negative, model);
    std::vector<std::string> unobeyed;
    // Runs the same filtering, in the same subject order, as enumerateCandidates, so the words
    // match the ones the candidates leave unobeyed; the symbols are discarded.
    for (const auto& subject : prompt.subjects) usableSymbols(subject, prompt.style, model, negativeSymbols, unobeyed);
    return unobeyed;
}

}  // namespace nano
