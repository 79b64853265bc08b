/*
 * Rewrites a word list so each unknown word becomes parts the index or the reader knows, keeping
 * known words as they are and in order. A word with a CJK character is cut greedily into known
 * runs of up to kLongestCjkWord characters. Any other word is cut once into two known parts, and
 * the first part may lose a joint.
 */
#include "prompt/CompoundWords.h"

#include "prompt/Words.h"

namespace nano {

namespace {

constexpr std::size_t kLongestCjkWord = 8;    // characters
constexpr std::size_t kShortestPart = 4;      // bytes of a compound's part
// Tried in this order, so "es" and "en" are dropped before the "s", "n" or "e" they end in.
constexpr std::string_view kJoints[] = {"es", "en", "s", "n", "e"};

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Byte offsets where the UTF-8 characters of word start, and its end.
std::vector<std::size_t> characterStarts(std::string_view word) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < word.size(); ++at)
        if (!isContinuation(word[at])) starts.push_back(at);
    // The closing offset lets starts[i + 1] - starts[i] give the last character's byte length too,
    // so n characters yield n + 1 offsets.
    starts.push_back(word.size());
    return starts;
}

char32_t codePointAt(std::string_view word, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(word[k])); };
    // A byte below 0xE0 leads an ASCII or two-byte character, none of which is in isCjk's ranges.
    // Such a byte, or a lead without two bytes after it, gives 0.
    if (byte(at) < 0xE0 || at + 2 >= word.size()) return 0;
    return ((byte(at) & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
}

bool isCjk(char32_t c) { return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF); }

}  // namespace

bool hasCjk(std::string_view word) {
    for (std::size_t at = 0; at < word.size(); ++at)
        if (!isContinuation(word[at]) && isCjk(codePointAt(word, at))) return true;
    return false;
}

std::vector<std::string> splitCompounds(const std::vector<std::string>& words, const PartsModel& model,
                                        const std::function<bool(std::string_view)>& knownWord) {
    const auto known = [&](std::string_view word) {
        return knownWord(word) || !model.postings(foldWord(word)).empty();
    };
    std::vector<std::string> split;
    for (const auto& word : words) {
        if (known(word)) {
            split.push_back(word);
        } else if (hasCjk(word)) {
            const auto starts = characterStarts(word);
            const std::size_t characters = starts.size() - 1;
            std::string unknown;
            for (std::size_t i = 0; i < characters;) {
                // Longest match first: with "音乐" and "播放器" known in "音乐播放器" (5 characters),
                // lengths 5, 4 and 3 fail and 2 takes "音乐". Then from i = 2, length 3 takes "播放器".
                std::size_t length = std::min(kLongestCjkWord, characters - i);
                for (; length > 0; --length)
                    if (known(std::string_view(word).substr(starts[i], starts[i + length] - starts[i]))) break;
                // A character that starts no known word joins the pending unknown run, which is
                // pushed as one word before the next known part or at the end.
                if (length == 0) {
                    unknown += word.substr(starts[i], starts[i + 1] - starts[i]);
                    ++i;
                    continue;
                }
                if (!unknown.empty()) split.push_back(std::move(unknown));
                // A moved-from string has no guaranteed contents, so it is cleared before
                // collecting again.
                unknown.clear();
                split.push_back(word.substr(starts[i], starts[i + length] - starts[i]));
                i += length;
            }
            if (!unknown.empty()) split.push_back(std::move(unknown));
        } else {
            const auto starts = characterStarts(word);
            bool found = false;
            // Cuts only at character starts, shortest first part first, and stops before the end
            // offset so neither part is empty. The first cut that works ends the search.
            for (std::size_t k = 1; k + 1 < starts.size() && !found; ++k) {
                const std::string_view first = std::string_view(word).substr(0, starts[k]);
                const std::string_view second = std::string_view(word).substr(starts[k]);
                if (first.size() < kShortestPart || second.size() < kShortestPart || !known(second)) continue;
                std::string_view stem = first;
                // For an unknown first part such as "arbeits" in "arbeitszimmer", a stripped joint
                // gives "arbeit", kept when known and still at least kShortestPart bytes.
                if (!known(stem))
                    for (const auto joint : kJoints)
                        if (first.ends_with(joint) && first.size() - joint.size() >= kShortestPart &&
                            known(first.substr(0, first.size() - joint.size()))) {
                            stem = first.substr(0, first.size() - joint.size());
                            break;
                        }
                if (!known(stem)) continue;
                split.emplace_back(stem);
                split.emplace_back(second);
                found = true;
            }
            if (!found) split.push_back(word);
        }
    }
    return split;
}

}  // namespace nano
