/*
 * Tests PromptMatcher on a seven-exemplar IconModel whose captions are built from icon names and
 * theme words. It checks which exemplar scores best for a range of prompts, and that an exact name
 * outranks a name merely containing the word. It also checks that a theme word lifts that theme's
 * exemplar, and that prompts with no known words give no scores. Two last tests cover the Words
 * helpers splitWords and withoutSharedConcepts.
 */
#include "PromptMatcher.h"
#include "Words.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nano {
namespace {

// Exemplars named like icons: one caption per name, plus a theme caption.
IconModel captionedModel(const std::vector<std::vector<std::string>>& names) {
    // Each inner list is one exemplar; each of its names becomes one caption of vocabulary
    // indices.
    IconModel model;
    for (const auto& exemplarNames : names) {
        auto& captions = model.captions.emplace_back();
        for (const auto& name : exemplarNames) {
            Caption caption;
            for (const auto& word : splitWords(name)) {
                auto found = std::find(model.vocabulary.begin(), model.vocabulary.end(), word);
                if (found == model.vocabulary.end())
                    found = model.vocabulary.insert(model.vocabulary.end(), word);
                // The vocabulary grows in first-seen order and a repeated word reuses its index,
                // so "papirus" has one id across every exemplar.
                caption.push_back(static_cast<std::uint32_t>(found - model.vocabulary.begin()));
            }
            captions.push_back(caption);
        }
    }
    return model;
}

class PromptMatcherTest : public ::testing::Test {
protected:
    PromptMatcherTest()
        : model_(captionedModel({{"calculator", "papirus"},
                                 {"kcalc", "oxygen"},
                                 {"utilities-terminal", "papirus"},
                                 {"internet-mail", "papirus"},
                                 {"mail-attachment-calculator-plugin", "papirus"},
                                 {"multimedia-audio-player", "oxygen"},
                                 {"video-player", "oxygen"}})),
          matcher_(model_) {}

    std::size_t best(const std::string& prompt) const {
        const auto scores = matcher_.match(prompt).scores;
        // Returns the first highest score, so a tie goes to the lower index; if scores were empty,
        // max_element returns begin and this gives 0.
        return static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    }

    IconModel model_;
    PromptMatcher matcher_;
};

TEST_F(PromptMatcherTest, PromptsFindTheirExemplarThroughNamesAndSynonyms) {
    // "Console", "email", "envelope", "music", "sound" and "videos" appear in no name, so these
    // cases can only pass through the matcher's synonyms.
    const std::pair<const char*, std::size_t> cases[] = {
        {"calculator", 0},        {"kcalc", 1},           {"a terminal icon", 2}, {"Console", 2},
        {"email", 3},             {"envelope", 3},        {"music player", 5},
        {"sound player app", 5},  {"videos", 6},
    };
    for (const auto& [prompt, exemplar] : cases) EXPECT_EQ(best(prompt), exemplar) << prompt;
}

TEST_F(PromptMatcherTest, AnExactNameBeatsANameThatOnlyContainsTheWord) {
    const auto scores = matcher_.match("calculator").scores;
    EXPECT_GT(scores[0], scores[1]);  // "kcalc" is a calculator, and also a program of its own
    // Ranks the exact name (0) over a name that contains related words (1), over a long name
    // containing the word (4), over one without it (2).
    EXPECT_GT(scores[1], scores[4]);
    EXPECT_GT(scores[4], scores[2]);
}

TEST_F(PromptMatcherTest, ThemeWordsNarrowTheMatch) {
    const auto scores = matcher_.match("oxygen calculator").scores;
    // Adding the theme word "oxygen" lifts kcalc, an oxygen exemplar, above the papirus
    // calculator.
    EXPECT_GT(scores[1], scores[0]);
}

TEST_F(PromptMatcherTest, PromptWithoutKnownWordsGivesNoScores) {
    const PromptMatch match = matcher_.match("the quux of zorblat");
    EXPECT_TRUE(match.scores.empty());
    // Only "quux" and "zorblat" are reported, in prompt order, so "the" and "of" are not counted
    // as unknown.
    EXPECT_EQ(match.unknownWords, (std::vector<std::string>{"quux", "zorblat"}));
    EXPECT_TRUE(matcher_.match("").scores.empty());
}

TEST(Words, SplitLowerCasesAndKeepsUtf8) {
    // Commas, dots and "!" split words, and case folding reaches non-ASCII letters, Ö to ö,
    // without breaking the UTF-8.
    EXPECT_EQ(splitWords("org.gnome.Calculator, Größe!"),
              (std::vector<std::string>{"org", "gnome", "calculator", "größe"}));
}

TEST(Words, NegativeWordsThatThePromptMeansAreDropped) {
    std::vector<std::string> dropped;
    // "Text" matches the prompt's "text" and "emails" matches its "mail", so both are dropped and
    // reported lower-cased, leaving only "blurry".
    EXPECT_EQ(withoutSharedConcepts("blurry, Text, emails", "text editor for mail", dropped), "blurry");
    EXPECT_EQ(dropped, (std::vector<std::string>{"text", "emails"}));
}

}  // namespace
}  // namespace nano
