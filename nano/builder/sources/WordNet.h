#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nano::builder {

// The WordNet database (the index and data files of nouns, verbs and
// adjectives) as its files hold it: every lemma's senses, most frequent
// first, and every synset's words, pointers and gloss.
class WordNet {
public:
    struct SynsetId {
        char pos;  // 'n', 'v', 'a'
        std::uint32_t offset;
        auto operator<=>(const SynsetId&) const = default;
    };
    struct Pointer {
        std::string symbol;  // "@" hypernym, "@i" instance hypernym, "+" derivationally related, "\\" pertainym
        SynsetId target;
    };
    struct Synset {
        int lexicographerFile = 0;  // 4 noun.act, 6 noun.artifact, 7 noun.attribute, ... (lexnames)
        std::vector<std::string> words;  // lemmas with spaces for underscores, markers removed
        std::vector<Pointer> pointers;
        std::string gloss;  // the definition, without the examples
    };

    // Reads the database under directory; nothing when a file is missing or unreadable.
    static std::optional<WordNet> read(const std::string& directory);

    // Every lemma with its senses in one part of speech, most frequent first.
    const std::map<std::string, std::vector<SynsetId>>& lemmas(char pos) const;
    const Synset* synset(SynsetId id) const;

private:
    std::map<char, std::map<std::string, std::vector<SynsetId>>> lemmas_;
    std::map<SynsetId, Synset> synsets_;
};

}  // namespace nano::builder
