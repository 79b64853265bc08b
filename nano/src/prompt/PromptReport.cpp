/*
 * Builds the one-line warning of the words the prompt and its negative failed to get across.
 * reportedWords quotes, deduplicates and caps words from several lists. addGroup appends one
 * titled group only when it has words, and notUnderstoodLine adds the groups in a fixed order,
 * with the prompt's words before the negative's.
 */
#include "prompt/PromptReport.h"

#include "prompt/TextRequest.h"

#include <string_view>
#include <unordered_set>

namespace nano {

// The seen set holds views into the lists' strings, so the lists must outlive the call. With 33
// distinct words, 30 are quoted and " and 3 more" follows. Repeats across all lists are skipped
// before counting.
std::string reportedWords(const std::vector<const std::vector<std::string>*>& lists) {
    std::unordered_set<std::string_view> seen;
    std::string listed;
    std::size_t more = 0;
    for (const auto* list : lists)
        for (const auto& word : *list) {
            if (!seen.insert(word).second) continue;
            if (seen.size() > kMostReportedWords) {
                ++more;
                continue;
            }
            listed += (listed.empty() ? "\"" : ", \"") + word + "\"";
        }
    if (more > 0) listed += " and " + std::to_string(more) + " more";
    return listed;
}

namespace {

const std::string kTooLongTitle = "text longer than " + std::to_string(kMostTextCharacters) + " characters";

void addGroup(std::string& line, const char* title, const std::vector<const std::vector<std::string>*>& lists) {
    const std::string words = reportedWords(lists);
    if (words.empty()) return;
    // The first group opens the line and later ones follow after "; ", so an empty result means no
    // group had words.
    line += line.empty() ? "Not understood: " : "; ";
    line += title;
    line += ' ';
    line += words;
}

}  // namespace

std::string notUnderstoodLine(const PromptReading& prompt, const PromptReading& negative,
                              const std::vector<std::string>& unobeyedNegatives) {
    std::string line;
    addGroup(line, "unknown words", {&prompt.unknownWords, &negative.unknownWords});
    addGroup(line, "unsupported style words", {&prompt.unsupportedStyleWords, &negative.unsupportedStyleWords});
    // Corrected typos are listed in full rather than through reportedWords, so they are neither
    // deduplicated nor capped.
    if (!prompt.correctedWords.empty() || !negative.correctedWords.empty()) {
        line += line.empty() ? "Not understood: " : "; ";
        line += "typos corrected";
        bool first = true;
        for (const auto* reading : {&prompt, &negative})
            for (const auto& [written, read] : reading->correctedWords) {
                line += (first ? " \"" : ", \"") + written + "\" as \"" + read + "\"";
                first = false;
            }
    }
    addGroup(line, "dropped subjects", {&prompt.droppedSubjects, &negative.droppedSubjects});
    addGroup(line, kTooLongTitle.c_str(), {&prompt.tooLongText});
    addGroup(line, "characters no typeface holds", {&prompt.unheldCharacters});
    addGroup(line, "negative words not obeyed", {&unobeyedNegatives});
    return line;
}

}  // namespace nano
