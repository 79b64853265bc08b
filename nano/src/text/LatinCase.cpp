/*
 * Maps letter case for Basic Latin, Latin-1 and Latin Extended-A by code-point arithmetic and
 * writes results back as UTF-8. isSmallLetter holds the rules for the extended block, and
 * isCapitalLetter takes its complement there. The two to-functions check case first, so any other
 * character passes through unchanged. inCapitals and inSmallLetters decode with codePoints, map
 * each point and encode it again with utf8Of.
 */
#include "text/LatinCase.h"

#include "text/TypeFaces.h"

namespace nano {

namespace {

// Latin Extended-A pairs each capital with the small letter after it, except
// in the runs where the capital is the odd one and for the few letters without a pair.
bool extendedCapitalIsOdd(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }
bool extendedWithoutPair(char32_t c) { return c == 0x138 || c == 0x149 || c == 0x17F; }

}  // namespace

bool isSmallLetter(char32_t c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) {
        if (extendedWithoutPair(c) || c == 0x131) return true;
        if (c == 0x178 || c == 0x130) return false;
        // Outside the odd runs a capital is followed by its small letter, so small letters sit at
        // odd points: 0x101 is the small of 0x100. Inside the odd runs this flips: 0x13A is the
        // small of 0x139.
        return extendedCapitalIsOdd(c) ? c % 2 == 0 : c % 2 == 1;
    }
    return false;
}

bool isCapitalLetter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
    if (c >= 0x100 && c <= 0x17F) return !isSmallLetter(c);
    return false;
}

char32_t toCapital(char32_t c) {
    if (!isSmallLetter(c)) return c;
    if (c <= 'z') return c - 'a' + 'A';
    if (c == 0xDF || extendedWithoutPair(c)) return c;
    // The capital of 0xFF lies outside Latin-1, at 0x178, which isSmallLetter counts as a capital.
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';
    // Latin-1 small letters sit 0x20 above their capitals, so 0xE9 becomes 0xC9.
    if (c < 0x100) return c - 0x20;
    // In Extended-A each capital sits one below its small letter, in the odd runs as well as the
    // others.
    return c - 1;
}

char32_t toSmall(char32_t c) {
    if (!isCapitalLetter(c)) return c;
    if (c <= 'Z') return c - 'A' + 'a';
    if (c == 0x178) return 0xFF;
    if (c == 0x130) return 'i';
    if (c < 0x100) return c + 0x20;
    return c + 1;
}

std::string utf8Of(char32_t c) {
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 11 bits: 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

std::string inCapitals(std::string_view text) {
    std::string changed;
    for (const char32_t c : codePoints(text)) changed += utf8Of(toCapital(c));
    return changed;
}

std::string inSmallLetters(std::string_view text) {
    std::string changed;
    for (const char32_t c : codePoints(text)) changed += utf8Of(toSmall(c));
    return changed;
}

}  // namespace nano
