// Reads the built model: every source may be shipped, and no symbol is a brand's logo or another's mark.

#include "model/ModelReader.h"
#include "sources/SourceLicences.h"
#include "prompt/PromptReader.h"
#include "prompt/Words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

namespace nano {
namespace {

// Each licence named by the model's sources must pass the builder's shippable check. After that,
// every symbol that is not a face glyph must split into at least one word. Only Mask symbols have
// their first word checked against the brand list. The sample subjects at the end must each have
// postings.
TEST(BuiltModel, HoldsOnlyShippableSourcesAndNoLogos) {
    std::string error;
    const auto model = readModel(NANO_MODEL_FILE, error);
    ASSERT_TRUE(model) << error;
    for (std::size_t s = 0; s < model->sourceCount(); ++s)
        EXPECT_TRUE(builder::isShippableLicence(model->source(s).licence))
            << model->source(s).name << ": " << model->source(s).licence;

    // Each entry is compared as a whole word, and only with the first word of a Mask symbol's
    // name. A later word such as "apple" in "red apple", or any word of an emoji's name, does not
    // fail the test.
    const std::set<std::string> brands = {
        "brand", "github", "gitlab", "google", "android", "apple", "microsoft", "windows", "facebook", "twitter",
        "instagram", "youtube", "whatsapp", "slack", "discord", "amazon", "paypal", "steam", "xbox", "playstation",
        "nintendo", "spotify", "netflix", "docker", "npm", "firefox", "chrome", "linkedin", "reddit", "ubuntu",
        "debian", "tiktok", "telegram", "dropbox", "mongodb", "figma", "adobe", "visa", "mastercard", "bitcoin",
        "pokeball", "pac", "pacman", "lego", "raspberry",
    };
    std::size_t named = 0;
    for (std::size_t i = 0; i < model->symbolCount(); ++i) {
        const SymbolView symbol = model->symbol(i);
        // Face glyphs are skipped entirely, so they neither need a name nor count towards the
        // total below.
        if (symbol.kind == SymbolKind::FaceGlyph) continue;
        const auto words = splitWords(symbol.name);
        ASSERT_FALSE(words.empty()) << i;
        // An emoji may show the thing a brand is named after ("apple"); glyphs are named by their subject.
        if (symbol.kind == SymbolKind::Mask) {
            EXPECT_FALSE(brands.contains(words.front())) << symbol.name;
        }
        ++named;
    }
    // The count covers only the symbols that are not face glyphs, so a model that reads correctly
    // but is almost empty still fails.
    EXPECT_GT(named, 10000u);
    // Some subjects are words from languages other than English, so the postings must also cover
    // those words.
    for (const char* subject : {"piggy bank", "pizza", "shopping cart", "lock", "folder", "dog", "calculator",
                                "goldfish", "teamwork", "schmetterling", "gato"})
        EXPECT_FALSE(model->postings(subject).empty()) << subject;
}

// The reviewed list of marks of others, read from its file: no symbol's name
// holds one of them, word for word; nor one of the marks found before the list.
TEST(BuiltModel, HoldsNoSymbolNamedAfterAMarkOfOthers) {
    // Lines starting with '#' and lines that split into no words are dropped. Each remaining line
    // is kept as its sequence of words, so a mark of several words stays a phrase.
    std::ifstream list(NANO_DENIED_MARKS_FILE);
    ASSERT_TRUE(list) << NANO_DENIED_MARKS_FILE;
    std::vector<std::vector<std::string>> marks;
    for (std::string line; std::getline(list, line);)
        if (!line.starts_with('#') && !splitWords(line).empty()) marks.push_back(splitWords(line));
    // Each reviewed mark must be in the list as its exact sequence of split words. For example,
    // "deathly hallows" must match one entry of two words.
    EXPECT_GT(marks.size(), 150u);
    for (const char* reviewed : {"olympics", "triforce", "deathly hallows", "hololens", "mickey", "bitcoin"})
        EXPECT_NE(std::find(marks.begin(), marks.end(), splitWords(reviewed)), marks.end()) << reviewed;

    std::string error;
    const auto model = readModel(NANO_MODEL_FILE, error);
    ASSERT_TRUE(model) << error;
    // These names are compared with whole symbol names, character for character. They catch the
    // exact names found earlier, whatever splitWords makes of their hyphens.
    const std::set<std::string> found = {
        "mickey", "death-star", "space-invaders", "camera-gopro", "device-vision-pro", "currency-ethereum",
        "currency-litecoin", "currency-dogecoin", "currency-bitcoin", "coin-bitcoin", "ev-plug-tesla",
        "file-excel", "file-word", "file-powerpoint", "pac-man", "pokeball", "raspberry-pi", "olympics",
        "olympic-rings", "triforce", "deathly-hallows", "hololens",
    };
    for (std::size_t i = 0; i < model->symbolCount(); ++i) {
        const std::string name(model->symbol(i).name);
        EXPECT_FALSE(found.contains(name)) << name;
        const std::vector<std::string> words = splitWords(name);
        // std::search matches a mark only as a run of consecutive, equal words in the name. A name
        // word that merely contains a mark's word, such as "pacman" for the mark "pac", does not
        // match.
        for (const auto& mark : marks)
            EXPECT_EQ(std::search(words.begin(), words.end(), mark.begin(), mark.end()), words.end()) << name;
    }
}

// Pairs a prompt with the words that any strongest symbol's name may use. One shared word is
// enough.
struct ProgramKind {
    const char* prompt;
    std::set<std::string> metaphor;  // one of these words names each of the strongest symbols
};

class ProgramKinds : public ::testing::TestWithParam<ProgramKind> {};

// The prompt is read against the model, and only its first subject is judged. Every symbol within
// 0.04 of the best strength must have a name word from the metaphor set. For example, with a best
// of 0.90, symbols at 0.86 or above are checked and weaker ones are ignored.
TEST_P(ProgramKinds, FindTheMetaphorADesignerWouldDraw) {
    std::string error;
    // The model is static, so it is read once for all instances of this test. The error is filled
    // only on that first read, so a failed read leaves later instances failing with an empty
    // message.
    static const auto model = readModel(NANO_MODEL_FILE, error);
    ASSERT_TRUE(model) << error;
    const PromptReading reading = readPrompt(GetParam().prompt, *model);
    ASSERT_FALSE(reading.subjects.empty());
    auto symbols = reading.subjects.front().symbols;
    ASSERT_FALSE(symbols.empty());
    const float best = std::max_element(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) {
                           return a.strength < b.strength;
                       })->strength;
    for (const auto& posting : symbols) {
        if (posting.strength < best - 0.04f) continue;
        const auto words = splitWords(model->symbol(posting.symbol).name);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                [&](const std::string& w) { return GetParam().metaphor.contains(w); }))
            << GetParam().prompt << ": " << model->symbol(posting.symbol).name;
    }
}

// Each ProgramKind becomes its own test case of the ProgramKinds suite.
INSTANTIATE_TEST_SUITE_P(
    BuiltModel, ProgramKinds,
    ::testing::Values(ProgramKind{"voice recorder", {"microphone"}},
                      ProgramKind{"pasword manager", {"key", "lock", "locked", "password", "shield"}},
                      ProgramKind{"note taking app", {"notebook", "notepad", "memo", "note", "notes"}},
                      ProgramKind{"budget", {"piggy", "wallet", "money", "calculator", "cash"}},
                      ProgramKind{"web browser", {"globe", "world", "www", "compass", "earth", "web"}},
                      ProgramKind{"habit tracker", {"check", "checkbox", "calendar", "checklist"}},
                      ProgramKind{"expense tracker", {"wallet", "money", "receipt", "purse", "cash"}},
                      ProgramKind{"pdf reader", {"file", "page", "book", "document"}},
                      ProgramKind{"video editor", {"film", "clapper", "scissors", "movie"}},
                      ProgramKind{"mail client", {"mail", "envelope", "email"}},
                      ProgramKind{"system cleaner", {"broom", "sparkle", "sparkles", "trash", "wastebasket"}},
                      ProgramKind{"time tracker", {"stopwatch", "timer", "clock"}},
                      ProgramKind{"chat", {"speech", "message", "chat", "messages", "balloon"}}));

}  // namespace
}  // namespace nano
