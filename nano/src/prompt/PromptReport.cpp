#include "prompt/PromptReport.h"

#include "prompt/TextRequest.h"

#include <algorithm>
#include <vector>

namespace nano {

namespace {

const std::string kTooLongTitle = "text longer than " + std::to_string(kMostTextCharacters) + " characters";

void addGroup(std::string& line, const char* title, const std::vector<const std::vector<std::string>*>& lists) {
    std::vector<std::string> words;
    for (const auto* list : lists)
        for (const auto& word : *list)
            if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    if (words.empty()) return;
    line += line.empty() ? "Not understood: " : "; ";
    line += title;
    for (std::size_t i = 0; i < words.size(); ++i) line += (i == 0 ? " \"" : ", \"") + words[i] + "\"";
}

}  // namespace

std::string notUnderstoodLine(const PromptReading& prompt, const PromptReading& negative,
                              const std::vector<std::string>& unobeyedNegatives) {
    std::string line;
    addGroup(line, "unknown words", {&prompt.unknownWords, &negative.unknownWords});
    addGroup(line, "unsupported style words", {&prompt.unsupportedStyleWords, &negative.unsupportedStyleWords});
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
    addGroup(line, "negative words not obeyed", {&unobeyedNegatives});
    return line;
}

}  // namespace nano
