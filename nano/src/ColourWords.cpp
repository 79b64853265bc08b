/*
 * Splits a prompt into words and pulls out each word found in a fixed table of colour names, where
 * violet counts as purple and gray as grey. The remaining words are joined in order, separated by
 * single spaces, to form the subject.
 */
#include "ColourWords.h"

#include "Words.h"

#include <map>

namespace nano {

ColourPrompt splitColour(std::string_view prompt) {
    static const std::map<std::string, ColourName> colours = {
        {"red", ColourName::Red},       {"orange", ColourName::Orange}, {"yellow", ColourName::Yellow},
        {"green", ColourName::Green},   {"blue", ColourName::Blue},     {"purple", ColourName::Purple},
        {"violet", ColourName::Purple}, {"pink", ColourName::Pink},     {"brown", ColourName::Brown},
        {"black", ColourName::Black},   {"white", ColourName::White},   {"grey", ColourName::Grey},
        {"gray", ColourName::Grey}};
    ColourPrompt result;
    for (const auto& word : splitWords(prompt)) {
        if (auto found = colours.find(word); found != colours.end()) {
            // A later colour word overwrites an earlier one, so "red blue car" gives Blue,
            // colourWord "blue" and subject "car".
            result.colour = found->second;
            result.colourWord = word;
            continue;
        }
        if (!result.subject.empty()) result.subject += ' ';
        result.subject += word;
    }
    return result;
}

}  // namespace nano
