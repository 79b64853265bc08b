/*
 * Turns text into lower-case words and folds each word to a canonical form, so that icon names and
 * prompts meet on the same words. splitWords cuts the text, and singular strips plural endings
 * unless a word is listed as kept. foldWord maps the result through a table of irregular plurals,
 * spelling variants and synonyms, and foldPhrase chains these steps for a whole phrase. The word
 * sets are built once on first use as function-local statics and then only read.
 */
#include "Words.h"

#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

// Bytes 0x80 and above make up every byte of a multi-byte UTF-8 character, so such characters stay
// whole inside a word. The cast avoids the sign of a plain char.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80;
}

bool endsWith(std::string_view word, std::string_view tail) {
    return word.size() >= tail.size() && word.substr(word.size() - tail.size()) == tail;
}

// Keys are looked up both as written and after singular(), so a plural of a listed singular also
// folds: "cogs" becomes "cog" and then "gear".
const std::unordered_map<std::string_view, std::string_view>& foldedForms() {
    static const std::unordered_map<std::string_view, std::string_view> forms = {
        // irregular plurals
        {"mice", "mouse"}, {"geese", "goose"}, {"teeth", "tooth"}, {"feet", "foot"},
        {"children", "child"}, {"people", "person"}, {"men", "man"}, {"women", "woman"},
        {"leaves", "leaf"}, {"knives", "knife"}, {"wolves", "wolf"}, {"shelves", "shelf"},
        {"loaves", "loaf"}, {"halves", "half"}, {"lives", "life"}, {"wives", "wife"},
        {"potatoes", "potato"}, {"tomatoes", "tomato"}, {"heroes", "hero"}, {"volcanoes", "volcano"},
        {"dice", "die"}, {"cacti", "cactus"}, {"fungi", "fungus"}, {"oxen", "ox"},
        {"sheep", "sheep"}, {"fish", "fish"}, {"deer", "deer"}, {"media", "media"},
        {"movies", "movie"}, {"cookies", "cookie"}, {"pies", "pie"}, {"ties", "tie"},
        {"boxes", "box"}, {"foxes", "fox"},
        // spelling variants
        {"colour", "color"}, {"colours", "color"}, {"grey", "gray"}, {"favourite", "favorite"},
        {"centre", "center"}, {"theatre", "theater"}, {"organiser", "organizer"},
        {"email", "mail"}, {"emails", "mail"}, {"aeroplane", "airplane"},
        {"aeroplanes", "airplane"}, {"plane", "airplane"}, {"planes", "airplane"},
        // synonyms that name the same thing
        {"automobile", "car"}, {"puppy", "dog"}, {"doggy", "dog"}, {"kitty", "cat"},
        {"bike", "bicycle"}, {"telephone", "phone"}, {"cellphone", "mobile"},
        {"smartphone", "mobile"}, {"wastebasket", "trash"}, {"garbage", "trash"},
        {"rubbish", "trash"}, {"bin", "trash"}, {"padlock", "lock"}, {"preferences", "setting"},
        {"preference", "setting"}, {"configuration", "setting"}, {"photograph", "photo"},
        {"picture", "image"}, {"pictures", "image"}, {"tv", "television"}, {"cog", "gear"},
        {"cogwheel", "gear"}, {"trolley", "cart"},
    };
    return forms;
}

// Plurals that name something else than their singular, and words that only look plural.
const std::unordered_set<std::string_view>& keptAsTheyAre() {
    static const std::unordered_set<std::string_view> words = {
        "glasses", "sunglasses", "news", "chess", "series", "species", "gas", "bus", "lens", "dress",
        "mess", "boss", "class", "cross", "grass", "kiss", "moss", "press", "canvas", "atlas", "bonus",
        "cactus", "virus", "status", "campus", "bias", "iris", "tennis", "pants", "scissors",
        "shorts", "jeans", "binoculars", "goods", "arms", "physics", "mathematics", "maths", "ios",
        "analytics", "thanks", "is", "this", "yes", "plus", "minus", "always", "christmas",
        "diagnostics", "octopus", "walrus", "hippopotamus", "bus", "lotus", "abacus", "compass",
        "address", "access", "fitness", "business", "wireless", "process", "progress", "success",
        "express", "asparagus", "citrus", "hummus", "us", "pass", "glass", "mass", "bass", "chips",
        "fries", "stairs", "overalls", "pliers", "tongs", "tweezers", "earmuffs", "dominoes",
        "clothes", "billiards", "darts", "cards", "windows", "slots",
    };
    return words;
}

// Words without meaning in a phrase, in the sources' names as in prompts.
const std::unordered_set<std::string_view>& grammaticalWords() {
    static const std::unordered_set<std::string_view> words = {
        "a", "an", "the", "of", "for", "in", "on", "at", "to", "by", "from", "my", "your", "our",
        "some", "that", "which", "its", "it", "as",
    };
    return words;
}

// Words that say nothing about the picture when a prompt uses them.
const std::unordered_set<std::string_view>& fillerWords() {
    static const std::unordered_set<std::string_view> words = {
        "icon", "icons", "app", "apps", "application", "applications", "symbol", "style", "like",
        "new", "simple", "nice", "beautiful", "modern", "cute", "cool", "pretty", "little", "small", "big",
        "large", "minimal", "minimalist", "clean", "professional", "design", "desktop", "program", "software",
        "tool", "tools", "utility", "button", "ui", "made", "showing", "shows", "using",
    };
    return words;
}

const std::unordered_set<std::string_view>& programKindWords() {
    static const std::unordered_set<std::string_view> words = {
        "player", "viewer", "manager", "client", "editor", "reader", "maker", "tracker", "creator",
        "generator", "organizer", "launcher", "monitor", "converter", "recorder", "helper", "studio",
    };
    return words;
}

// Words of three characters or fewer are never changed, so "gas" and "bus" stay as they are.
std::string singular(std::string_view word) {
    if (word.size() <= 3 || keptAsTheyAre().contains(word)) return std::string(word);
    // "berries" becomes "berry". The length test leaves four-letter words like "pies" to the plain
    // s rule, which gives "pie".
    if (endsWith(word, "ies") && word.size() > 4) return std::string(word.substr(0, word.size() - 3)) + "y";
    // These endings take an "es": "boxes" gives "box", and "classes" gives "class".
    if (endsWith(word, "sses") || endsWith(word, "shes") || endsWith(word, "ches") || endsWith(word, "xes") ||
        endsWith(word, "zzes"))
        return std::string(word.substr(0, word.size() - 2));
    // Words ending in ss, us or is are treated as singular already ("campus", "basis") and are
    // kept.
    if (endsWith(word, "ss") || endsWith(word, "us") || endsWith(word, "is") || endsWith(word, "'s"))
        return std::string(word);
    if (word.back() == 's') return std::string(word.substr(0, word.size() - 1));
    return std::string(word);
}

}  // namespace

// Only ASCII capitals are lowered; other bytes are copied as they are. "Red-Car2" gives "red" and
// "car2", and text with no word bytes gives an empty list.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        if (isWordByte(c)) {
            current.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
    }
    // Flushes the last word, which has no separator after it.
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// The table is tried first, so whole forms like "colours" win over the plural rule; only then is
// the singular tried against it.
std::string foldWord(std::string_view word) {
    if (const auto found = foldedForms().find(word); found != foldedForms().end())
        return std::string(found->second);
    std::string folded = singular(word);
    if (const auto found = foldedForms().find(folded); found != foldedForms().end())
        return std::string(found->second);
    return folded;
}

bool isFillerWord(std::string_view word) {
    return grammaticalWords().contains(word) || fillerWords().contains(word);
}

// "plus" counts as a connector in prompts, even though foldPhrase keeps it inside names.
bool isConnectorWord(std::string_view word) { return word == "with" || word == "and" || word == "plus"; }

bool isProgramKindWord(std::string_view word) { return programKindWords().contains(word); }

// Builds the folded phrase as the index stores it: "The Folder with Colours" gives "folder color".
// Only grammatical words and two connectors are dropped, so filler words such as "icon" remain.
// Empty text gives an empty phrase.
std::string foldPhrase(std::string_view text) {
    std::string phrase;
    for (const auto& word : splitWords(text)) {
        // "plus" in a name is a plus sign ("lock-plus"), not a second subject.
        if (grammaticalWords().contains(word) || word == "with" || word == "and") continue;
        if (!phrase.empty()) phrase += ' ';
        phrase += foldWord(word);
    }
    return phrase;
}

}  // namespace nano
