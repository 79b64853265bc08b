/*
 * Tests readTextRequest, which finds in a prompt the text to be drawn as letters, along with face
 * traits such as serif or bold. Each case gives the prompt, the expected text or none, the
 * expected trait bits and any word refused as too long. It also gives the words left for the rest
 * of the reading and whether the text followed a connector word. The left-over words are compared
 * only as a word sequence after splitWords, so spacing and punctuation in them are not tested.
 */
#include "prompt/TextRequest.h"
#include "prompt/Words.h"

#include <gtest/gtest.h>

namespace nano {
namespace {

struct TextCase {
    const char* name;
    const char* prompt;
    const char* text;          // "": no request
    // Bitwise OR of the expected k...Trait flags; 0 when the prompt names no face.
    std::uint16_t traits;
    const char* tooLong;       // "": none refused
    const char* rest;          // the words left for the rest of the reading (grammar words stay)
    // In the table only "a leaf with the letter G" expects this set.
    bool afterConnector;
};

class TextRequests : public ::testing::TestWithParam<TextCase> {};

// Joins splitWords' output with single spaces, so an empty rest gives "" and the comparison
// ignores the prompt's original spacing.
std::string wordsOf(std::string_view text) {
    std::string words;
    for (const auto& word : splitWords(text)) words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST_P(TextRequests, ReadTheTextAsWrittenAndTheFaceWords) {
    const TextCase& c = GetParam();
    const TextReading reading = readTextRequest(c.prompt);
    // Asserted rather than expected, so a case with the wrong presence stops before the request
    // fields are compared.
    ASSERT_EQ(reading.request.has_value(), *c.text != '\0') << c.prompt;
    if (reading.request) {
        EXPECT_EQ(reading.request->text, c.text);
        EXPECT_EQ(reading.request->traits, c.traits);
        EXPECT_EQ(reading.request->afterConnector, c.afterConnector);
    }
    // At most one refused word is expected per case; an empty tooLong field means the list must be
    // empty.
    EXPECT_EQ(reading.tooLong, *c.tooLong ? std::vector<std::string>{c.tooLong} : std::vector<std::string>{});
    EXPECT_EQ(wordsOf(reading.rest), c.rest);
}

// The table shows several less obvious readings. "number seven" and "die Zahl sieben" both give
// the digit 7. "initials for John Smith" gives "JS", but "initials Tom" gives only "T".
// "lowercase" or "capital" changes the letter's case. "HELLO" and "Notely" are refused as too long
// while four-letter "CODE" is read. A sentence-opening "A" or a shouted prompt gives no text. A
// colour pair such as "white on black" leaves "black bright" in the rest, so the rest is not only
// words taken from the prompt.
INSTANTIATE_TEST_SUITE_P(
    Prompts, TextRequests,
    ::testing::Values(
        TextCase{"BareCapital", "K", "K", 0, "", "", false},
        TextCase{"Monogram", "monogram K", "K", 0, "", "", false},
        TextCase{"Initials", "initials AB", "AB", 0, "", "", false},
        TextCase{"BareInitials", "AB", "AB", 0, "", "", false},
        TextCase{"Letters", "letters JS", "JS", 0, "", "", false},
        TextCase{"LettersWrittenApart", "letters J S", "JS", 0, "", "", false},
        TextCase{"TheText", "the text MD", "MD", 0, "", "", false},
        TextCase{"TheWord", "the word GO", "GO", 0, "", "", false},
        TextCase{"AnyWordCaseKept", "the word Go", "Go", 0, "", "", false},
        TextCase{"Quoted", "\"GO\"", "GO", 0, "", "", false},
        TextCase{"CurlyQuotesWithStyle", "\u201CGo\u201D on a green tile", "Go", 0, "", "on a green tile", false},
        TextCase{"SmallLetter", "the letter g", "g", 0, "", "", false},
        TextCase{"Number", "number 7", "7", 0, "", "", false},
        TextCase{"NumberWord", "number seven", "7", 0, "", "", false},
        TextCase{"SerifFace", "serif R", "R", kSerifTrait, "", "", false},
        TextCase{"ArticleLetterLast", "sans-serif A", "A", kSansTrait, "", "", false},
        TextCase{"SeveralFaceWords", "bold mono letters JS", "JS", kMonoTrait | kBoldTrait, "", "", false},
        TextCase{"NameBeforeMonogram", "Zentask monogram", "Z", 0, "", "", false},
        TextCase{"NameAfterMonogram", "monogram for Zentask", "Z", 0, "", "", false},
        TextCase{"InitialsOfAName", "initials for John Smith", "JS", 0, "", "", false},
        TextCase{"TextAsBadge", "a leaf with the letter G", "G", 0, "", "a leaf with", true},
        TextCase{"TextOnASymbol", "JS on a document", "JS", 0, "", "on a document", false},
        TextCase{"German", "Buchstabe K", "K", 0, "", "", false},
        TextCase{"Spanish", "iniciales AB", "AB", 0, "", "", false},
        TextCase{"TooLongIsRefused", "the word HELLO", "", 0, "HELLO", "", false},
        TextCase{"TooLongQuoted", "\"Notely\" in blue", "", 0, "Notely", "in blue", false},
        TextCase{"ThingNamedByTextWord", "text editor", "", 0, "", "text editor", false},
        TextCase{"LoveLetter", "a love letter", "", 0, "", "a love letter", false},
        TextCase{"ArticleInASentence", "A red car", "", 0, "", "a red car", false},
        TextCase{"ShoutedPrompt", "A RED CAR", "", 0, "", "a red car", false},
        TextCase{"FaceWordsWithoutText", "bold serif fox", "", 0, "", "bold serif fox", false},
        TextCase{"GermanArticleIsNoSubject", "das Wort Haus", "Haus", 0, "", "", false},
        TextCase{"FrenchAccentedLetter", "la lettre É", "É", 0, "", "", false},
        TextCase{"BareAccentedCapitals", "ÅØ on a blue tile", "ÅØ", 0, "", "on a blue tile", false},
        TextCase{"OneCharacterPrompt", "ß", "ß", 0, "", "", false},
        TextCase{"MonogramOfOneLetter", "monogram A", "A", 0, "", "", false},
        TextCase{"SmallInitialsStaySmall", "initials kp", "kp", 0, "", "", false},
        TextCase{"InitialsOfOneName", "initials Tom", "T", 0, "", "", false},
        TextCase{"CapitalWordAndFontWords", "a capital letter r in a bold serif font", "R", kSerifTrait | kBoldTrait,
                 "", "in a", false},
        TextCase{"LowercaseWord", "lowercase letter Q", "q", 0, "", "", false},
        TextCase{"FourCapitals", "CODE in a mono font", "CODE", kMonoTrait, "", "in a", false},
        TextCase{"WhiteOnBlack", "OK white on black", "OK", 0, "", "black bright", false},
        TextCase{"InkOnWhite", "red on white K", "K", 0, "", "red light", false},
        TextCase{"BlackOnWhite", "black on white K", "K", 0, "", "white light", false},
        TextCase{"GermanNumberWord", "die Zahl sieben", "7", 0, "", "", false},
        TextCase{"GermanCapitalKeyword", "Großbuchstabe ü", "Ü", 0, "", "", false},
        TextCase{"ColouredLetter", "a red letter B", "B", 0, "", "a red light", false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
