/*
 * Parses the embedded list of denied marks once and removes the symbols and phrases whose words
 * contain any mark. Both the list lines and the tested texts go through splitWords. A mark
 * therefore matches only as a run of consecutive words in the form splitWords gives them.
 */
#include "sources/DeniedMarks.h"

#include "prompt/Words.h"

#include <algorithm>

namespace nano::builder {

namespace {

// denied-marks.txt, embedded when the builder is configured.
constexpr const char* kDeniedMarksText =
#include "denied-marks.inc"
    ;

}  // namespace

std::vector<std::vector<std::string>> readMarkList(std::string_view text) {
    std::vector<std::vector<std::string>> marks;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the text's end; at then moves past the text's
        // size, which ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with('#')) continue;
        if (std::vector<std::string> words = splitWords(line); !words.empty()) marks.push_back(std::move(words));
    }
    return marks;
}

const std::vector<std::vector<std::string>>& deniedMarks() {
    // The list is parsed on the first call and kept for the rest of the program's run.
    static const std::vector<std::vector<std::string>> marks = readMarkList(kDeniedMarksText);
    return marks;
}

bool namesADeniedMark(const std::string& text) {
    const std::vector<std::string> words = splitWords(text);
    return std::any_of(deniedMarks().begin(), deniedMarks().end(), [&](const std::vector<std::string>& mark) {
        // std::search looks for the mark as a contiguous run: "death star" matches "the death
        // star" but not "star of death".
        return std::search(words.begin(), words.end(), mark.begin(), mark.end()) != words.end();
    });
}

std::size_t dropDeniedMarks(std::vector<SourceSymbol>& symbols) {
    const std::size_t dropped =
        std::erase_if(symbols, [](const SourceSymbol& symbol) { return namesADeniedMark(symbol.name); });
    for (auto& symbol : symbols)
        std::erase_if(symbol.phrases, [](const NamedPhrase& phrase) { return namesADeniedMark(phrase.text); });
    return dropped;
}

}  // namespace nano::builder
