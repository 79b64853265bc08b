/*
 * Checks readPrompt and its helpers against the parts fixture, widened with foreign, CJK and
 * weakly linked terms. The tests cover which phrases become subjects and which words are styles,
 * unknown, unsupported or dropped, how relations and negations between subjects are read, and what
 * each style field narrows to. Each parameterised suite builds its own ReaderFixture, reads one
 * prompt and compares the PromptReading fields in order. Further tests cover the not-understood
 * line, the 500-word bound, word splitting and folding, typo correction and the bounded edit
 * distance.
 */
#include "PartsFixture.h"
#include "prompt/PromptReader.h"
#include "prompt/PromptReport.h"
#include "prompt/TypoCorrection.h"
#include "prompt/Words.h"

#include <gtest/gtest.h>

#include <functional>

namespace nano {
namespace {

// The parts fixture with words of other languages and a weak link.
struct ReaderFixture : testing::PartsFixture {
    // Hands the widened content to PartsFixture, so every test using this fixture reads prompts
    // against the base parts plus the terms added below.
    ReaderFixture() : PartsFixture(withOtherWords()) {}

    // Starts from the shared parts content and adds terms that map to a part with a weight; the
    // compound-splitting and other-language cases resolve to these entries.
    static ModelContent withOtherWords() {
        ModelContent content = testing::partsFixtureContent();
        content.terms["musik"] = {{testing::kSquare, 0.8f}};
        content.terms["音乐"] = {{testing::kSquare, 0.8f}};
        content.terms["猫"] = {{testing::kDisc, 0.95f}};
        content.terms["笔记本电脑"] = {{testing::kOutlineSquare, 0.95f}};
        // At 0.6 this is the weakest weight added here, and the typo suite expects "twitter", one
        // edit away, to stay unknown rather than be read as this term.
        content.terms["titter"] = {{testing::kDisc, 0.6f}};  // reached only through a far link
        return content;
    }
};

// One expected reading. The lists after the subjects default to empty, so most cases give only the
// subjects.
struct Reading {
    const char* prompt;
    std::vector<std::string> subjects;
    std::vector<std::string> unknown = {};
    std::vector<std::string> styleWords = {};
    std::vector<std::string> unsupported = {};
    std::vector<std::string> dropped = {};
};

class PromptSubjects : public ::testing::TestWithParam<Reading> {
protected:
    ReaderFixture fixture_;
};

// Only each subject's phrase is compared, and every list goes through EXPECT_EQ, so order and
// repeats count as well as content.
TEST_P(PromptSubjects, NameTheIndexedPhrasesAndSortTheRest) {
    const Reading& expected = GetParam();
    const PromptReading reading = readPrompt(expected.prompt, fixture_.model);
    std::vector<std::string> subjects;
    for (const auto& subject : reading.subjects) subjects.push_back(subject.phrase);
    EXPECT_EQ(subjects, expected.subjects);
    EXPECT_EQ(reading.unknownWords, expected.unknown);
    EXPECT_EQ(reading.styleWords, expected.styleWords);
    EXPECT_EQ(reading.unsupportedStyleWords, expected.unsupported);
    EXPECT_EQ(reading.droppedSubjects, expected.dropped);
}

// Cases are named by index, so a failing CaseN is found by counting this list from zero. In the
// six-subject case the first four are kept and the last two are reported as dropped. In "orange
// square fox" the colour and shape words become style words because another subject is present.
INSTANTIATE_TEST_SUITE_P(
    Phrases, PromptSubjects,
    ::testing::Values(Reading{"shopping cart", {"shopping cart"}},        // the phrase before its words
                      Reading{"Shopping Carts icon", {"shopping cart"}},  // plural, case and fillers
                      Reading{"a cart", {"cart"}},
                      Reading{"light bulb", {"light bulb"}},  // "light" is a style word alone
                      Reading{"piggy banks", {"piggy bank"}},
                      Reading{"mice", {"mouse"}},            // irregular plural
                      Reading{"glasses", {"glasses"}},       // a plural that is another thing
                      Reading{"glass", {"glass"}},
                      Reading{"buses and lenses", {"bus", "lens"}},
                      Reading{"padlock", {"lock"}},          // synonym
                      Reading{"automobile", {"car"}},
                      Reading{"face with tears of joy", {"face tear joy"}},
                      Reading{"folder with a lock", {"folder", "lock"}},  // two things asked for
                      Reading{"folder lock", {"folder lock"}},
                      Reading{"music player", {"music"}},  // a program kind beside a subject
                      Reading{"player", {"player"}},       // ... or alone
                      Reading{"orange", {"orange"}},       // a colour word alone names the thing
                      Reading{"orange square", {"orange square"}},
                      Reading{"orange square fox", {"fox"}, {}, {"orange", "square"}},  // ... else styles it
                      Reading{"Black-and-white FOX", {"fox"}, {}, {"black and white"}},
                      Reading{"dark glossy 3D lock", {"lock"}, {}, {"dark", "glossy", "3d"}},
                      Reading{"app", {"app"}},        // a filler names the thing only alone
                      Reading{"folder app", {"folder"}},
                      Reading{"an app that helps people remember to water their house plants", {"houseplant"},
                              {"water"}},
                      Reading{"fox, cart, mouse, folder, lens and bus", {"fox", "cart", "mouse", "folder"}, {}, {},
                              {}, {"lens", "bus"}},
                      // style phrases are styles, never subjects; those nano does not draw are reported
                      Reading{"line art fox", {"fox"}, {}, {"line art"}},
                      Reading{"dark mode folder", {"folder"}, {}, {"dark mode"}},
                      Reading{"fox on a dark background", {"fox"}, {}, {"dark background"}},
                      Reading{"fox on a blue background", {"fox"}, {}, {"blue"}},
                      Reading{"transparent background folder", {"folder"}, {}, {"transparent background"}},
                      Reading{"retro pixel art hand drawn fox", {"fox"}, {}, {"retro pixel art", "hand drawn"}},
                      Reading{"glass sticker lock", {"lock"}, {}, {"glass", "sticker"}},
                      Reading{"watercolor low poly fox", {"fox"}, {}, {}, {"watercolor", "low poly"}},
                      Reading{"zebra folder", {"folder"}, {"zebra"}},
                      // other languages: function words are filler, compounds and CJK split into known words
                      Reading{"der fox", {"fox"}},
                      Reading{"la lock de la folder", {"lock", "folder"}},
                      Reading{"Musikspieler", {"musik"}},   // "Spieler" is a player, a program kind
                      Reading{"Folderslock", {"folder lock"}},  // with a joining "s", a phrase the index knows
                      Reading{"音乐播放器", {"音乐"}},
                      Reading{"猫的音乐", {"猫", "音乐"}},
                      Reading{"猫乙笔记本电脑", {"猫", "笔记本电脑"}, {"乙"}},
                      Reading{"zxqv wvut", {}, {"zxqv", "wvut"}}),
    [](const ::testing::TestParamInfo<Reading>& info) { return "Case" + std::to_string(info.index); });

// Shifts 1 by the enum's underlying number, so a value of 3 gives 0b1000. The style checks compare
// StyleChoice masks with these, so equality means the words narrowed that field to exactly one
// option.
constexpr unsigned bit(auto value) { return 1u << static_cast<unsigned>(value); }

// A std::function predicate lets each case check only the StyleChoice fields its words affect.
struct StyleCase {
    const char* prompt;
    std::function<bool(const StyleChoice&)> holds;
};

class PromptStyle : public ::testing::TestWithParam<StyleCase> {
protected:
    ReaderFixture fixture_;
};

TEST_P(PromptStyle, WordsNarrowTheirChoices) {
    EXPECT_TRUE(GetParam().holds(readPrompt(GetParam().prompt, fixture_.model).style)) << GetParam().prompt;
}

// Built with paletteOfWord so the mask follows whatever index purple has; the dereference requires
// the word to have a palette. The first style case expects "violet" to narrow palettes to exactly
// this bit.
const std::uint16_t kPurple = bit(*paletteOfWord("purple"));
const std::uint16_t kBlackAndWhite = bit(*paletteOfWord("black")) | bit(*paletteOfWord("white"));

INSTANTIATE_TEST_SUITE_P(
    Words, PromptStyle,
    ::testing::Values(
        StyleCase{"flat round violet lock, dark outline",
                  [](const StyleChoice& s) {
                      // All clauses must hold together: each word narrows its own field, and "dark
                      // outline" also makes symbols outline-only and colourless.
                      return s.palettes == kPurple && s.fills == bit(TileFill::Flat) &&
                             s.treatments == bit(Treatment::Plain) && s.shapes == bit(TileShape::Circle) &&
                             s.tones == bit(Tone::Deep) && s.outlineOnly && !s.colourSymbols;
                  }},
        StyleCase{"dark camera", [](const StyleChoice& s) { return s.tones == bit(Tone::Deep); }},
        StyleCase{"dark mode terminal", [](const StyleChoice& s) { return s.tones == bit(Tone::Deep); }},
        StyleCase{"line art rocket",
                  [](const StyleChoice& s) {
                      // Line art is expected to set the same outline-only, colourless, plain
                      // fields as "dark outline" above.
                      return s.outlineOnly && !s.colourSymbols && s.treatments == bit(Treatment::Plain);
                  }},
        StyleCase{"transparent background owl",
                  [](const StyleChoice& s) { return s.shapes == bit(TileShape::None) && s.colourSymbols; }},
        StyleCase{"pastel lock", [](const StyleChoice& s) { return s.tones == bit(Tone::Light); }},
        StyleCase{"bare folder",
                  [](const StyleChoice& s) {
                      // "bare" alone keeps the plain treatment; the next case shows "long shadow"
                      // replacing it even beside "bare".
                      return s.shapes == bit(TileShape::None) && s.treatments == bit(Treatment::Plain) &&
                             !s.colourSymbols;
                  }},
        StyleCase{"long shadow bare folder",
                  [](const StyleChoice& s) { return s.treatments == bit(Treatment::LongShadow); }},
        StyleCase{"minimal folder",
                  [](const StyleChoice& s) { return !s.badges && !s.colourSymbols && s.fills == bit(TileFill::Flat); }},
        StyleCase{"black and white lock",
                  [](const StyleChoice& s) { return s.palettes == kBlackAndWhite && !s.colourSymbols; }},
        StyleCase{"emoji lock", [](const StyleChoice& s) { return !s.maskSymbols; }},
        StyleCase{"squircle lock", [](const StyleChoice& s) { return s.shapes == bit(TileShape::Squircle); }},
        StyleCase{"lock", [](const StyleChoice& s) { return s.shapes == StyleChoice::kTiles && s.badges; }}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return "Case" + std::to_string(info.index); });

// Relation::None is expected when fewer than two subjects are found or when the words form one
// indexed phrase, as in "folder lock".
struct RelationCase {
    const char* prompt;
    std::vector<std::string> subjects;
    Relation relation;
};

class PromptRelation : public ::testing::TestWithParam<RelationCase> {
protected:
    ReaderFixture fixture_;
};

// Subjects are checked too, because a joining word only relates two subjects; "for a fox" has one
// subject and so no relation.
TEST_P(PromptRelation, WordsBetweenTwoSubjectsRelateThem) {
    const RelationCase& expected = GetParam();
    const PromptReading reading = readPrompt(expected.prompt, fixture_.model);
    std::vector<std::string> subjects;
    for (const auto& subject : reading.subjects) subjects.push_back(subject.phrase);
    EXPECT_EQ(subjects, expected.subjects);
    EXPECT_EQ(reading.relation, expected.relation);
}

// Several joining words share one relation: "next to" reads as And, "sitting on" and "on top of"
// as On, with German, French, Spanish, Cyrillic and CJK words mapping the same way.
INSTANTIATE_TEST_SUITE_P(
    Words, PromptRelation,
    ::testing::Values(RelationCase{"folder with a lock", {"folder", "lock"}, Relation::With},
                      RelationCase{"folder lock", {"folder lock"}, Relation::None},
                      RelationCase{"lock in a folder", {"lock", "folder"}, Relation::Inside},
                      RelationCase{"fox inside of a red folder", {"fox", "folder"}, Relation::Inside},
                      RelationCase{"fox sitting on a bus", {"fox", "bus"}, Relation::On},
                      RelationCase{"fox on top of a bus", {"fox", "bus"}, Relation::On},
                      RelationCase{"lens over a folder", {"lens", "folder"}, Relation::Over},
                      RelationCase{"fox and cart", {"fox", "cart"}, Relation::And},
                      RelationCase{"fox next to a cart", {"fox", "cart"}, Relation::And},
                      RelationCase{"music for a fox", {"music", "fox"}, Relation::For},
                      RelationCase{"for a fox", {"fox"}, Relation::None},
                      RelationCase{"fox mit einem lock", {"fox", "lock"}, Relation::With},
                      RelationCase{"fox avec un lock", {"fox", "lock"}, Relation::With},
                      RelationCase{"fox con una lock", {"fox", "lock"}, Relation::With},
                      RelationCase{"lock dans le folder", {"lock", "folder"}, Relation::Inside},
                      RelationCase{"fox auf dem bus", {"fox", "bus"}, Relation::On},
                      RelationCase{"fox sur le bus", {"fox", "bus"}, Relation::On},
                      RelationCase{"fox und cart", {"fox", "cart"}, Relation::And},
                      RelationCase{"fox für music", {"fox", "music"}, Relation::For},
                      RelationCase{"fox на bus", {"fox", "bus"}, Relation::On},
                      RelationCase{"猫在笔记本电脑上", {"猫", "笔记本电脑"}, Relation::On},
                      RelationCase{"猫在笔记本电脑里", {"猫", "笔记本电脑"}, Relation::Inside},
                      RelationCase{"猫和音乐", {"猫", "音乐"}, Relation::And}),
    [](const ::testing::TestParamInfo<RelationCase>& info) { return "Case" + std::to_string(info.index); });

// "without" keeps the article in its phrase ("a lock"), while "no" gives the bare noun. In these
// cases a comma or "and" ends a phrase, a negated phrase never becomes a subject, and a Negative
// prompt yields no negated phrases at all.
TEST(PromptReading, NoAndWithoutRuleOutWhatFollowsThem) {
    const ReaderFixture fixture;
    const auto negated = [&](const char* prompt) { return readPrompt(prompt, fixture.model).negatedPhrases; };
    EXPECT_EQ(negated("folder without a lock"), (std::vector<std::string>{"a lock"}));
    EXPECT_EQ(negated("fox, no lock and no shopping cart"), (std::vector<std::string>{"lock", "shopping cart"}));
    EXPECT_EQ(negated("bus with no background"), (std::vector<std::string>{"background"}));
    EXPECT_EQ(negated("fox ohne lock"), (std::vector<std::string>{"lock"}));
    EXPECT_EQ(negated("fox sin lock, sans folder"), (std::vector<std::string>{"lock", "folder"}));
    EXPECT_EQ(negated("猫没有音乐"), (std::vector<std::string>{"音乐"}));
    const auto reading = readPrompt("folder without a lock", fixture.model);
    ASSERT_EQ(reading.subjects.size(), 1u);
    EXPECT_EQ(reading.subjects[0].phrase, "folder");
    EXPECT_TRUE(readPrompt("no lock", fixture.model, PromptRole::Negative).negatedPhrases.empty());
}

// namesTile is set only when a Negative prompt names the tile, by "tile" or by a background word,
// and not for an ordinary subject.
TEST(PromptReading, TileAndBackgroundNameTheTileOnlyInANegativePrompt) {
    const ReaderFixture fixture;
    EXPECT_TRUE(readPrompt("tile", fixture.model, PromptRole::Negative).namesTile);
    EXPECT_TRUE(readPrompt("rounded background", fixture.model, PromptRole::Negative).namesTile);
    EXPECT_FALSE(readPrompt("lock", fixture.model, PromptRole::Negative).namesTile);
}

TEST(PromptReading, NotUnderstoodLineNamesEachGroupOnce) {
    const ReaderFixture fixture;
    // The line lists groups in a fixed order: unknown words, unsupported style words, dropped
    // subjects, then negative words not obeyed. "zzq" appears in both prompts but is named once,
    // and the negative prompt's "metallic" joins the prompt's unsupported words.
    const auto prompt = readPrompt("blorf watercolor fox cart mouse folder clay bus zzq", fixture.model);
    const auto negative = readPrompt("zzq metallic", fixture.model, PromptRole::Negative);
    EXPECT_EQ(notUnderstoodLine(prompt, negative, {"pepperoni"}),
              "Not understood: unknown words \"blorf\", \"zzq\"; unsupported style words \"watercolor\", \"clay\", "
              "\"metallic\"; dropped subjects \"bus\"; negative words not obeyed \"pepperoni\"");
    // A fully understood prompt with an empty negative gives an empty string, not a bare prefix.
    EXPECT_EQ(notUnderstoodLine(readPrompt("red fox", fixture.model), {}), "");
}

// Made-up words that the fixture does not know: "qa", "qb", ... "qzz".
std::string unknownWords(std::size_t count) {
    // Each index is written as letters, least significant first, after " q": 0 gives "qa", 25
    // "qz", 26 "qaa", 27 "qba" and 29 "qda". Subtracting 1 after dividing makes each longer length
    // start again at "a", so no two indices share a word.
    std::string prompt;
    for (std::size_t i = 0; i < count; ++i) {
        prompt += " q";
        for (std::size_t n = i; ; n = n / 26 - 1) {
            prompt += static_cast<char>('a' + n % 26);
            if (n < 26) break;
        }
    }
    return prompt;
}

// A prompt is read up to its 500th word; the line names 30 unknown words and
// counts the rest, repeats counted once.
TEST(PromptReading, LongPromptsAreReadAndReportedWithinBounds) {
    const ReaderFixture fixture;
    // "fox" is word 1 and unknown words fill words 2 to 500, so 499 are recorded and the final
    // "lock" lies past the bound.
    const auto endless = readPrompt("fox" + unknownWords(40000) + " lock", fixture.model);
    EXPECT_TRUE(endless.cutShort);
    EXPECT_EQ(endless.unknownWords.size(), 499u);
    ASSERT_EQ(endless.subjects.size(), 1u);
    EXPECT_EQ(endless.subjects[0].phrase, "fox");
    const std::string line = notUnderstoodLine(endless, {});
    EXPECT_TRUE(line.starts_with("Not understood: unknown words \"qa\", \"qb\", \"qc\"")) << line;
    // The thirty named words run from index 0 ("qa") to index 29 ("qda"), and 499 - 30 leaves 469
    // for the count.
    EXPECT_TRUE(line.ends_with(", \"qda\" and 469 more")) << line;

    const auto exact = readPrompt(unknownWords(30) + unknownWords(30) + " fox", fixture.model);
    EXPECT_FALSE(exact.cutShort);
    // With 61 words in all, the prompt is read whole. Passing the same reading as the negative
    // repeats every word again, but repeats count once, so exactly 30 are named and no "more" tail
    // follows.
    const std::string repeats = notUnderstoodLine(exact, exact);
    EXPECT_TRUE(repeats.ends_with(", \"qda\"")) << repeats;
    // 499 unknown words plus "fox" is exactly 500 words and is read whole; one word more cuts the
    // reading short.
    EXPECT_FALSE(readPrompt(unknownWords(499) + " fox", fixture.model).cutShort);
    EXPECT_TRUE(readPrompt(unknownWords(500) + " fox", fixture.model).cutShort);
}

TEST(PromptReading, WordsSplitAtPunctuationOfAnyScriptAndFoldTheirCase) {
    // Splits at commas, dashes, guillemets and the CJK comma as well as spaces, and lowercases
    // accented Latin and Cyrillic. Kana comes back in one script, so later lookups see one form of
    // each word.
    EXPECT_EQ(splitWords("ÉCOLE, Łódź — ЗОНТ «Ёж» 猫、犬 ねこ"),
              (std::vector<std::string>{"école", "łódź", "зонт", "ёж", "猫", "犬", "ネコ"}));
    // malformed UTF-8 separates words and is never read past the end
    EXPECT_EQ(splitWords("cat\xFF" "dog \xE2\x82" "bus\xC3"), (std::vector<std::string>{"cat", "dog", "bus"}));
}

struct Folding {
    const char* word;
    const char* folded;
};

class WordFolding : public ::testing::TestWithParam<Folding> {};

// Folding maps regular and irregular plurals and spelling variants to one form, and leaves words
// that only look plural, such as "glasses", "news" and "gas", unchanged.
TEST_P(WordFolding, FoldsPluralsAndVariantsOnly) { EXPECT_EQ(foldWord(GetParam().word), GetParam().folded); }

// Each case is named by its word, so a word may appear only once in this list.
INSTANTIATE_TEST_SUITE_P(Words, WordFolding,
                         ::testing::Values(Folding{"carts", "cart"}, Folding{"boxes", "box"},
                                           Folding{"batteries", "battery"}, Folding{"dishes", "dish"},
                                           Folding{"watches", "watch"}, Folding{"buses", "bus"},
                                           Folding{"lenses", "lens"}, Folding{"viruses", "virus"},
                                           Folding{"houses", "house"}, Folding{"roses", "rose"},
                                           Folding{"leaves", "leaf"}, Folding{"teeth", "tooth"},
                                           Folding{"geese", "goose"}, Folding{"glasses", "glasses"},
                                           Folding{"news", "news"}, Folding{"scissors", "scissors"},
                                           Folding{"bus", "bus"}, Folding{"grass", "grass"},
                                           Folding{"virus", "virus"}, Folding{"colours", "color"},
                                           Folding{"grey", "gray"}, Folding{"email", "mail"}, Folding{"gas", "gas"}),
                         [](const ::testing::TestParamInfo<Folding>& info) { return std::string(info.param.word); });

struct Typo {
    const char* prompt;
    std::vector<std::string> subjects;
    std::vector<std::string> unknown = {};
};

class Typos : public ::testing::TestWithParam<Typo> {
protected:
    ReaderFixture fixture_;
};

TEST_P(Typos, WordsAFewEditsFromAKnownWordAreReadAsIt) {
    const PromptReading reading = readPrompt(GetParam().prompt, fixture_.model);
    std::vector<std::string> subjects;
    for (const auto& subject : reading.subjects) subjects.push_back(subject.phrase);
    EXPECT_EQ(subjects, GetParam().subjects);
    EXPECT_EQ(reading.unknownWords, GetParam().unknown);
}

// These cases set the rules: words under four letters are never corrected, and four or five
// letters allow one edit. Nine letters allow two, a known word is never swapped for a near
// neighbour, and a corrected word can then complete a phrase.
INSTANTIATE_TEST_SUITE_P(
    Words, Typos,
    ::testing::Values(Typo{"foldr", {"folder"}},                // 5 letters, a letter left out
                      Typo{"fodler", {"folder"}},               // 6 letters, two letters swapped
                      Typo{"lokc", {"lock"}},                   // 4 letters, the shortest corrected
                      Typo{"shoping cart", {"shopping cart"}},  // a word of a phrase, then the phrase
                      Typo{"piggy bnak", {"piggy bank"}},
                      Typo{"hoseplatn", {"houseplant"}},        // 9 letters, two edits
                      Typo{"musci player", {"music"}},
                      Typo{"fodr", {}, {"fodr"}},               // 4 letters, two edits: too far
                      Typo{"fldrr", {}, {"fldrr"}},             // 5 letters, two edits
                      Typo{"fxo", {}, {"fxo"}},                 // 3 letters: never corrected
                      Typo{"glass", {"glass"}},                 // a known word stays, though near "glasses"
                      Typo{"twitter", {}, {"twitter"}},         // "titter" names nothing strongly
                      Typo{"blorf", {}, {"blorf"}}));

// Corrections from the prompt and the negative prompt share one group, prompt first, each given as
// the typed word and the word read.
TEST(PromptReading, CorrectedTyposAreReported) {
    const ReaderFixture fixture;
    EXPECT_EQ(notUnderstoodLine(readPrompt("foldr with a lokc", fixture.model),
                                readPrompt("fodler", fixture.model, PromptRole::Negative)),
              "Not understood: typos corrected \"foldr\" as \"folder\", \"lokc\" as \"lock\", "
              "\"fodler\" as \"folder\"");
}

struct Edits {
    const char* a;
    const char* b;
    std::size_t most;
    std::size_t edits;
};

class EditCount : public ::testing::TestWithParam<Edits> {};

// A swap of neighbouring letters counts as one edit, so "badcfe" is three from "abcdef". Past the
// bound the result is most + 1: "abcdefgh" and "ab" are six apart, and bound 2 gives 3.
TEST_P(EditCount, CountsInsertionsDeletionsChangesAndSwapsUpToTheBound) {
    EXPECT_EQ(editDistance(GetParam().a, GetParam().b, GetParam().most), GetParam().edits);
}

INSTANTIATE_TEST_SUITE_P(Words, EditCount,
                         ::testing::Values(Edits{"password", "password", 2, 0}, Edits{"pasword", "password", 2, 1},
                                           Edits{"pasword", "passwrod", 2, 2}, Edits{"kitten", "sitting", 3, 3},
                                           Edits{"kitten", "sitting", 2, 3},   // past the bound: most + 1
                                           Edits{"abcdef", "badcfe", 3, 3},    // three swaps
                                           Edits{"abcdefgh", "ab", 2, 3}));

}  // namespace
}  // namespace nano
