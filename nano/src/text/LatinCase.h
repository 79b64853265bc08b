#pragma once

#include <string>
#include <string_view>

namespace nano {

// Letter case of the Latin letters the typefaces hold (Basic Latin, Latin-1
// and Latin Extended-A); other characters have no case here.
bool isSmallLetter(char32_t c);
bool isCapitalLetter(char32_t c);
char32_t toCapital(char32_t c);
char32_t toSmall(char32_t c);

// UTF-8 text with every letter made capital or small.
std::string inCapitals(std::string_view text);
std::string inSmallLetters(std::string_view text);

// A code point as UTF-8.
std::string utf8Of(char32_t c);

}  // namespace nano
