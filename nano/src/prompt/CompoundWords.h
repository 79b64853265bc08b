#pragma once

#include "model/PartsModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// Splits the words the index does not know into words it knows: a word of
// CJK characters by the longest known word from its start ("音乐播放器" is
// "音乐" and "播放器"; characters that start no known word stay together as
// one unknown word), and a compound of another script into two known words
// of at least 4 letters each, the first maybe with a joining "s", "es", "n",
// "en" or "e" ("Musikspieler" is "musik" and "spieler"). A word is known when
// the index holds it folded or knownWord says so (relation and function words).
std::vector<std::string> splitCompounds(const std::vector<std::string>& words, const PartsModel& model,
                                        const std::function<bool(std::string_view)>& knownWord);

// Whether the UTF-8 word has a Han, hiragana or katakana character.
bool hasCjk(std::string_view word);

}  // namespace nano
