/*
 * Parses WordNet's data and index files for nouns, verbs and adjectives into synsets keyed by part
 * and byte offset, and into lemma lists kept per part. For each part the data file is read before
 * the index file. Any unreadable file or malformed line makes read give nothing. Lines starting
 * with a space are skipped, so header text never reaches the parsers.
 */
#include "sources/WordNet.h"

#include <fstream>
#include <sstream>

namespace nano::builder {

namespace {

constexpr std::pair<char, const char*> kParts[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}};

// Adjective satellites ("s") live in the adjective files, so pointers to them must target 'a' to
// be found.
char partOf(const std::string& pos) { return pos == "s" ? 'a' : pos.empty() ? '?' : pos[0]; }

std::string spaced(std::string lemma) {
    // Drops everything from the first parenthesis and turns underscores into spaces, so
    // "ice_cream" becomes "ice cream".
    if (const auto marker = lemma.find('('); marker != std::string::npos) lemma.erase(marker);
    for (char& c : lemma)
        if (c == '_') c = ' ';
    return lemma;
}

// "offset lex_filenum ss_type w_cnt word lex_id ... p_cnt ptr... | gloss"
bool readSynset(const std::string& line, char pos, std::map<WordNet::SynsetId, WordNet::Synset>& synsets) {
    const auto bar = line.find(" | ");
    std::istringstream fields(line.substr(0, bar));
    std::uint32_t offset = 0;
    std::string type;
    WordNet::Synset synset;
    unsigned words = 0, pointers = 0;
    // The word count is hexadecimal ("0a" is 10), while the pointer count after the words is
    // decimal.
    if (!(fields >> offset >> synset.lexicographerFile >> type >> std::hex >> words >> std::dec)) return false;
    for (unsigned i = 0; i < words; ++i) {
        std::string word, lexId;
        if (!(fields >> word >> lexId)) return false;
        synset.words.push_back(spaced(word));
    }
    if (!(fields >> pointers)) return false;
    for (unsigned i = 0; i < pointers; ++i) {
        std::string symbol, targetPos, sourceTarget;
        std::uint32_t target = 0;
        if (!(fields >> symbol >> target >> targetPos >> sourceTarget)) return false;
        synset.pointers.push_back({symbol, {partOf(targetPos), target}});
    }
    if (bar != std::string::npos) {
        synset.gloss = line.substr(bar + 3);
        // Keeps the definition before the first quoted example: 'a feline; "the cat sat"' keeps 'a
        // feline'.
        if (const auto example = synset.gloss.find("; \""); example != std::string::npos) synset.gloss.erase(example);
    }
    // Keyed by the file's part rather than by ss_type, so satellite synsets sit under 'a'.
    synsets[{pos, offset}] = std::move(synset);
    return true;
}

// "lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset..."
bool readLemma(const std::string& line, char pos, std::map<std::string, std::vector<WordNet::SynsetId>>& lemmas) {
    std::istringstream fields(line);
    std::string lemma, partOfSpeech, symbol;
    unsigned synsets = 0, pointers = 0, senses = 0, tagged = 0;
    if (!(fields >> lemma >> partOfSpeech >> synsets >> pointers)) return false;
    for (unsigned i = 0; i < pointers; ++i) fields >> symbol;
    if (!(fields >> senses >> tagged)) return false;
    auto& ids = lemmas[spaced(lemma)];
    // Offsets are read to the end of the line rather than counted by synset_cnt, and are kept in
    // the file's order.
    for (std::uint32_t offset; fields >> offset;) ids.push_back({pos, offset});
    return true;
}

template <typename Reader>
bool readLines(const std::string& path, Reader reader) {
    std::ifstream file(path);
    if (!file) return false;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != ' ' && !reader(line)) return false;
    return true;
}

}  // namespace

std::optional<WordNet> WordNet::read(const std::string& directory) {
    WordNet wordNet;
    for (const auto& [pos, name] : kParts) {
        // The && skips the index file when its data file failed.
        const bool read =
            readLines(directory + "/data." + name,
                      [&, pos = pos](const std::string& line) { return readSynset(line, pos, wordNet.synsets_); }) &&
            readLines(directory + "/index." + name, [&, pos = pos](const std::string& line) {
                return readLemma(line, pos, wordNet.lemmas_[pos]);
            });
        if (!read) return std::nullopt;
    }
    return wordNet;
}

const std::map<std::string, std::vector<WordNet::SynsetId>>& WordNet::lemmas(char pos) const {
    // A part that was never read yields this empty map, so the returned reference stays valid.
    static const std::map<std::string, std::vector<SynsetId>> none;
    const auto found = lemmas_.find(pos);
    return found == lemmas_.end() ? none : found->second;
}

const WordNet::Synset* WordNet::synset(SynsetId id) const {
    const auto found = synsets_.find(id);
    return found == synsets_.end() ? nullptr : &found->second;
}

}  // namespace nano::builder
