#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nano {

// Splits text into lower-case words at every character that is not an ASCII
// letter or digit (bytes of other UTF-8 characters stay inside words). Used
// alike for icon names when a model is built and for prompts.
std::vector<std::string> splitWords(std::string_view text);

// The concepts a word stands for: its entries in the synonym table ("kcalc" is
// "calculator", "firefox" is "web" and "browser"), else the word with a plural
// "s" removed. Filler words ("a", "icon", "of") stand for nothing.
std::vector<std::string> wordConcepts(const std::string& word);

// The words of text that share no concept with any word of other, joined by
// spaces, and (in dropped) the words that do.
std::string withoutSharedConcepts(std::string_view text, std::string_view other,
                                  std::vector<std::string>& dropped);

}  // namespace nano
