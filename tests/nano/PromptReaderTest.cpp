#include "PartsFixture.h"
#include "PromptReader.h"
#include "Words.h"

#include <gtest/gtest.h>

namespace nano {
namespace {

struct Reading {
    const char* prompt;
    std::vector<std::string> subjects;
    std::vector<std::string> unknown;
};

class PromptSubjects : public ::testing::TestWithParam<Reading> {
protected:
    testing::PartsFixture fixture_;
};

TEST_P(PromptSubjects, NameTheIndexedPhrases) {
    const PromptReading reading = readPrompt(GetParam().prompt, fixture_.model);
    std::vector<std::string> subjects;
    for (const auto& subject : reading.subjects) subjects.push_back(subject.phrase);
    EXPECT_EQ(subjects, GetParam().subjects);
    EXPECT_EQ(reading.unknownWords, GetParam().unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, PromptSubjects,
    ::testing::Values(Reading{"shopping cart", {"shopping cart"}, {}},        // the phrase before its words
                      Reading{"Shopping Carts icon", {"shopping cart"}, {}},  // plural, case and fillers
                      Reading{"a cart", {"cart"}, {}},
                      Reading{"light bulb", {"light bulb"}, {}},    // "light" is a style word alone
                      Reading{"piggy banks", {"piggy bank"}, {}},
                      Reading{"mice", {"mouse"}, {}},               // irregular plural
                      Reading{"glasses", {"glasses"}, {}},          // a plural that is another thing
                      Reading{"glass", {"glass"}, {}},
                      Reading{"padlock", {"lock"}, {}},             // synonym
                      Reading{"automobile", {"car"}, {}},
                      Reading{"face with tears of joy", {"face tear joy"}, {}},
                      Reading{"folder with a lock", {"folder", "lock"}, {}},  // two things asked for
                      Reading{"folder lock", {"folder lock"}, {}},
                      Reading{"music player", {"music"}, {}},       // a program kind beside a subject
                      Reading{"player", {"player"}, {}},            // ... or alone
                      Reading{"orange", {"orange"}, {}},            // a colour word alone names the thing
                      Reading{"zebra folder", {"folder"}, {"zebra"}},
                      Reading{"zxqv wvut", {}, {"zxqv", "wvut"}}),
    [](const ::testing::TestParamInfo<Reading>& info) { return "Case" + std::to_string(info.index); });

TEST(PromptStyle, ColourAndStyleWordsChooseTheCompositionNotTheSubject) {
    const testing::PartsFixture fixture;
    const PromptReading reading = readPrompt("flat round violet lock, dark outline", fixture.model);
    ASSERT_EQ(reading.subjects.size(), 1u);
    EXPECT_EQ(reading.subjects[0].phrase, "lock");
    ASSERT_EQ(reading.palettes.size(), 1u);
    EXPECT_EQ(kPalettes[reading.palettes[0]].name, "purple");
    EXPECT_EQ(reading.style.fills, 1u << int(TileFill::Flat));
    EXPECT_EQ(reading.style.treatments, 1u << int(Treatment::Plain));
    EXPECT_EQ(reading.style.shapes, (1u << int(TileShape::Circle)) | (1u << int(TileShape::Squircle)));
    EXPECT_EQ(reading.style.tones, 1u << int(Tone::Dark));
    EXPECT_TRUE(reading.style.outlineOnly);
    EXPECT_FALSE(reading.style.allowsSymbol(fixture.model.symbol(testing::kSquare)));
    EXPECT_TRUE(reading.style.allowsSymbol(fixture.model.symbol(testing::kOutlineSquare)));
}

TEST(PromptStyle, ConnectorJoinsTheSecondSubjectAsABadge) {
    const testing::PartsFixture fixture;
    EXPECT_TRUE(readPrompt("folder with a lock", fixture.model).joined);
    EXPECT_FALSE(readPrompt("folder lock", fixture.model).joined);
}

struct Folding {
    const char* word;
    const char* folded;
};

class WordFolding : public ::testing::TestWithParam<Folding> {};

TEST_P(WordFolding, FoldsPluralsAndVariantsOnly) { EXPECT_EQ(foldWord(GetParam().word), GetParam().folded); }

INSTANTIATE_TEST_SUITE_P(Words, WordFolding,
                         ::testing::Values(Folding{"carts", "cart"}, Folding{"boxes", "box"},
                                           Folding{"batteries", "battery"}, Folding{"dishes", "dish"},
                                           Folding{"leaves", "leaf"}, Folding{"teeth", "tooth"},
                                           Folding{"glasses", "glasses"}, Folding{"news", "news"},
                                           Folding{"scissors", "scissors"}, Folding{"bus", "bus"},
                                           Folding{"grass", "grass"}, Folding{"virus", "virus"},
                                           Folding{"colours", "color"}, Folding{"grey", "gray"},
                                           Folding{"email", "mail"}, Folding{"gas", "gas"}),
                         [](const ::testing::TestParamInfo<Folding>& info) { return std::string(info.param.word); });

}  // namespace
}  // namespace nano
