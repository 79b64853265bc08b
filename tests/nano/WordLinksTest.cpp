#include "WordLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace nano::builder {
namespace {

namespace fs = std::filesystem;

// A few synsets in WordNet's file layout: "goldfish" reaches "fish" only as the
// head noun of a hypernym two levels up, the verb "print" has the derived
// noun "printer", and "teamwork" is an act whose gloss names a team.
class WordLinks : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(directory_);
        write("data.noun", "  license header line\n"
                           "00000001 05 n 01 goldfish 0 001 @ 00000002 n 0000 | small golden fish\n"
                           "00000002 05 n 01 cyprinid 0 001 @ 00000003 n 0000 | a fish of the carp family\n"
                           "00000003 05 n 01 soft-finned_fish 0 000 | fish with soft fins\n"
                           "00000004 06 n 01 printer 0 000 | a machine that prints\n"
                           "00000005 04 n 01 teamwork 0 000 | cooperative work done by a team; \"an example\"\n"
                           "00000006 19 n 01 rain_cloud 0 001 @ 00000007 n 0000 | a cloud that gives rain\n"
                           "00000007 19 n 01 cloud 0 000 | a visible mass of water drops\n"
                           "00000008 06 n 02 screen 0 blind 0 000 | a covering that shades a window\n"
                           "00000009 06 n 01 twitter 0 001 @ 00000007 n 0000 | the sound of a small bird\n");
        write("index.noun", "goldfish n 1 1 @ 1 0 00000001\ncyprinid n 1 1 @ 1 0 00000002\n"
                            "soft-finned_fish n 1 0 1 0 00000003\nprinter n 1 0 1 0 00000004\n"
                            "teamwork n 1 0 1 0 00000005\nrain_cloud n 1 1 @ 1 0 00000006\n"
                            "cloud n 1 0 1 0 00000007\nscreen n 1 0 1 0 00000008\nblind n 1 0 1 0 00000008\n"
                            "twitter n 1 1 @ 1 0 00000009\n");
        write("data.verb", "00000001 36 v 01 print 0 001 + 00000004 n 0101 01 + 08 00 | put into print\n");
        write("index.verb", "print v 1 1 + 1 0 00000001\n");
        write("data.adj", "");
        write("index.adj", "");
    }
    void TearDown() override { fs::remove_all(directory_); }

    void write(const char* name, const char* text) const { std::ofstream(directory_ / name) << text; }

    const fs::path directory_ = fs::temp_directory_path() / ("nano-wordnet-" + std::to_string(getpid()));
};

TEST_F(WordLinks, ReachTheSymbolsThroughDerivedFormsGlossesAndBroaderWords) {
    const auto wordNet = WordNet::read(directory_.string());
    ASSERT_TRUE(wordNet);
    ModelContent content;
    content.terms = {{"fish", {{0, 1.0f}}}, {"printer", {{1, 1.0f}}}, {"team", {{2, 0.9f}}}};
    addWordLinks(content, *wordNet, SourceTerms{});

    struct Link {
        const char* lemma;
        std::uint32_t symbol;
        float strength;
    };
    const float abstractSense = 0.92f;  // teamwork is no drawable thing
    for (const Link& link : {Link{"print", 1, kDerivedStrength},
                             Link{"goldfish", 0, (kHypernymStrength - kHypernymStep) * 0.9f},
                             Link{"teamwork", 2, 0.9f * kGlossStrength * abstractSense}}) {
        ASSERT_TRUE(content.terms.contains(link.lemma)) << link.lemma;
        EXPECT_FLOAT_EQ(content.terms[link.lemma][link.symbol], link.strength) << link.lemma;
    }
    EXPECT_FLOAT_EQ(content.terms["printer"][1], 1.0f);  // a term keeps its own strength
}

FittedSymbol named(std::vector<NamedPhrase> phrases) { return {ModelSymbol{}, std::move(phrases)}; }

// What the sources name comes first: a lemma that is no term is the symbols
// whose words hold all of it, and a link never reaches a source's own name
// or alias ("screen" is an alias of a monitor, "blind" a synonym).
TEST_F(WordLinks, NeverOutrankWhatTheSourcesName) {
    const auto wordNet = WordNet::read(directory_.string());
    ASSERT_TRUE(wordNet);
    ModelContent content;
    SourceTerms sources;
    std::vector<FittedSymbol> symbols;
    symbols.push_back(named({{"cloud", 1.0f}}));
    symbols.push_back(named({{"cloud with rain", 1.0f}}));
    symbols.push_back(named({{"monitor", 1.0f}, {"screen", 0.9f}}));
    symbols.push_back(named({{"blind", 1.0f}}));
    symbols.push_back(named({{"bird", 1.0f}}));
    sources.add(content, std::move(symbols));
    addWordLinks(content, *wordNet, sources);

    auto& rainCloud = content.terms["rain cloud"];
    EXPECT_FLOAT_EQ(rainCloud[1], kNameCovers);
    EXPECT_LT(rainCloud[0], rainCloud[1] - 0.04f);
    auto& screen = content.terms["screen"];
    EXPECT_FLOAT_EQ(screen[2], 0.9f);
    EXPECT_LT(screen[3], 0.9f - 0.04f);
    EXPECT_FALSE(content.terms.contains("twitter"));  // a mark of others
}

TEST_F(WordLinks, MissingDatabaseIsRefused) {
    fs::remove(directory_ / "data.verb");
    EXPECT_FALSE(WordNet::read(directory_.string()));
}

}  // namespace
}  // namespace nano::builder
