/*
 * Turns text into the word keys that indexing and prompt reading share. splitWords decodes UTF-8
 * by hand and keeps runs of word characters, lowering Latin and Cyrillic capitals and writing
 * hiragana as katakana. foldWord maps each word through a table of irregular plurals, spelling
 * variants, synonyms and foreign program kinds, falling back on a suffix-rule singular. The word
 * lists are function-local statics built on first use and only read afterwards. foldPhrase chains
 * splitting, dropping grammatical words and folding, so a key built from a source's name matches
 * one built from a prompt.
 */
#include "prompt/Words.h"

#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

// Returned for a malformed byte; isWordCharacter rejects it, so such bytes split words instead of
// entering them.
constexpr char32_t kInvalid = 0xFFFD;

// Decodes the UTF-8 character at text[at] and moves at past it; a malformed byte is one kInvalid.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    // Reading through unsigned char makes bytes at or above 0x80 compare as 128 to 255 rather than
    // as negative values.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a continuation byte or any other lead gives 0.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A lead whose sequence would run past the end is skipped alone, so at always advances and the
    // caller's loop ends.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return kInvalid;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For "é", C3 A9, that is 3, then (3 << 6) | 0x29 gives 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        // A byte that is not 10xxxxxx ends the sequence; only the lead is consumed, so that byte
        // is decoded afresh as the next lead.
        if ((byte(at + k) & 0xC0) != 0x80) {
            ++at;
            return kInvalid;
        }
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    at += length;
    return code;
}

// Only code points that lowerCase has changed come here, and all of them are below 0x10000, so at
// most three bytes are written.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Letters and digits of any script; ASCII, Latin-1, general and CJK punctuation and spaces separate words.
bool isWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Below 0xC0 this leaves out the C1 controls and Latin-1 signs; any code point not excluded
    // here or on the next line, symbols included, counts as part of a word.
    if (c == kInvalid || c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if ((c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F)) return false;
    return true;
}

// Lower case of the letters with a case in Latin-1, Latin Extended-A and
// Cyrillic; hiragana is written as katakana, so "ねこ" is "ネコ".
char32_t lowerCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // Hiragana 0x3041 to 0x3096 lie 0x60 below their katakana, so a word written in either script
    // gives one key; the katakana keys of foldedForms depend on this.
    if (c >= 0x3041 && c <= 0x3096) return c + 0x60;
    // Latin-1 capitals 0xC0 to 0xDE lie 0x20 below their small letters; 0xD7 is the multiplication
    // sign, not a letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Cyrillic capitals 0x410 to 0x42F lie 0x20 below their small letters, and 0x400 to 0x40F lie
    // 0x50 below theirs.
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    // Latin Extended-A pairs capital and small letter as neighbours: odd capitals in these ranges,
    // even ones in the next, so adding one lowers them; "Ł" 0x141 becomes 0x142 and "Ā" 0x100
    // becomes 0x101. 0x130 is left out because 0x131 is not its small letter.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool evenUpper = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177);
    if ((oddUpper && c % 2 == 1) || (evenUpper && c % 2 == 0)) return c + 1;
    return c;
}

bool endsWith(std::string_view word, std::string_view tail) {
    return word.size() >= tail.size() && word.substr(word.size() - tail.size()) == tail;
}

// Keys are compared with the exact strings splitWords yields, so each must be lower case, and in
// katakana rather than hiragana, to ever match. Plurals the suffix rule would get wrong, such as
// "cookies", which would become "cooky", are listed here whole.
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
        {"boxes", "box"}, {"foxes", "fox"}, {"axes", "axe"}, {"geese", "goose"}, {"lice", "louse"},
        {"calves", "calf"}, {"thieves", "thief"}, {"scarves", "scarf"}, {"hooves", "hoof"},
        {"indices", "index"}, {"matrices", "matrix"}, {"vertices", "vertex"}, {"criteria", "criterion"},
        {"phenomena", "phenomenon"}, {"radii", "radius"}, {"nuclei", "nucleus"}, {"octopi", "octopus"},
        {"mangoes", "mango"}, {"echoes", "echo"}, {"torpedoes", "torpedo"}, {"buffaloes", "buffalo"},
        {"data", "data"}, {"salmon", "salmon"}, {"shrimp", "shrimp"}, {"aircraft", "aircraft"},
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
        // program kinds in the other languages the index holds
        {"spieler", "player"}, {"abspielgerät", "player"}, {"speler", "player"}, {"lecteur", "player"},
        {"reproductor", "player"}, {"lettore", "player"}, {"reprodutor", "player"}, {"spelare", "player"},
        {"afspiller", "player"}, {"avspiller", "player"}, {"odtwarzacz", "player"}, {"přehrávač", "player"},
        {"плеер", "player"}, {"проигрыватель", "player"}, {"播放器", "player"}, {"プレーヤー", "player"},
        {"プレイヤー", "player"}, {"betrachter", "viewer"}, {"visionneuse", "viewer"}, {"visor", "viewer"},
        {"visualizzatore", "viewer"}, {"查看器", "viewer"}, {"ビューア", "viewer"}, {"ビューアー", "viewer"},
        {"verwaltung", "manager"}, {"gestionnaire", "manager"}, {"gestor", "manager"}, {"gestore", "manager"},
        {"gerenciador", "manager"}, {"beheerder", "manager"}, {"менеджер", "manager"}, {"管理器", "manager"},
        {"マネージャー", "manager"}, {"éditeur", "editor"}, {"bearbeiter", "editor"}, {"редактор", "editor"},
        {"编辑器", "editor"}, {"エディター", "editor"}, {"エディタ", "editor"}, {"leser", "reader"},
        {"lector", "reader"}, {"leitor", "reader"}, {"lezer", "reader"}, {"читалка", "reader"},
        {"阅读器", "reader"}, {"リーダー", "reader"}, {"rekorder", "recorder"}, {"enregistreur", "recorder"},
        {"grabadora", "recorder"}, {"registratore", "recorder"}, {"gravador", "recorder"},
        {"录音机", "recorder"}, {"レコーダー", "recorder"}, {"navigateur", "browser"}, {"navegador", "browser"},
        {"браузер", "browser"}, {"浏览器", "browser"}, {"ブラウザ", "browser"}, {"ブラウザー", "browser"},
        {"planer", "planner"}, {"planificateur", "planner"}, {"规划器", "planner"},
    };
    return forms;
}

// Plurals that name something else than their singular, and words that only look plural.
const std::unordered_set<std::string_view>& keptAsTheyAre() {
    // singular returns these words unchanged; its "ses" rule also looks a stem up here, so "buses"
    // finds "bus" and becomes it.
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
        "clothes", "billiards", "darts", "cards", "windows", "slots", "lens", "gps", "atlas", "alias", "chaos",
        "cosmos", "pancreas", "rhinoceros", "platypus", "hibiscus", "papyrus", "uterus", "sinus", "genius", "focus",
        "circus", "census", "chorus", "fungus", "syllabus", "stimulus", "prospectus",
    };
    return words;
}

// Words without meaning in a phrase, in the sources' names as in prompts.
const std::unordered_set<std::string_view>& grammaticalWords() {
    // Single letters such as "l" and "d" are here because an apostrophe separates words, so
    // "l'écran" splits into "l" and "écran".
    static const std::unordered_set<std::string_view> words = {
        "a", "an", "the", "of", "for", "in", "on", "at", "to", "by", "from", "my", "your", "our",
        "some", "that", "which", "its", "it", "as", "their", "his", "her", "who", "whom", "whose", "this",
        "these", "those", "is", "are", "be", "was", "were", "i", "me", "we", "you", "they", "them", "into",
        "about", "can", "will", "should", "would", "very", "so", "or", "but", "where", "when", "than",
        // articles and other function words of the other languages the index holds
        "der", "die", "das", "dem", "des", "ein", "eine", "einen", "einem", "einer", "zum", "zur", "vom",
        "le", "la", "les", "l", "un", "une", "du", "au", "aux", "de", "d", "el", "los", "las", "una",
        "uno", "del", "al", "il", "lo", "gli", "della", "dello", "delle", "dei", "degli", "di", "da", "um",
        "uma", "os", "het", "een", "ett", "den", "det",
        "的", "之", "个", "一个", "ノ", "ヲ", "ガ", "ハ",
    };
    return words;
}

// Words that say nothing about the picture when a prompt uses them.
const std::unordered_set<std::string_view>& fillerWords() {
    // Only isFillerWord reads this list; foldPhrase keeps these words, so index keys built from
    // names still hold them.
    static const std::unordered_set<std::string_view> words = {
        "icon", "icons", "app", "apps", "application", "applications", "symbol", "style", "like", "tile",
        "new", "simple", "nice", "beautiful", "modern", "cute", "cool", "pretty", "little", "small", "big",
        "large", "clean", "professional", "design", "desktop", "program", "software",
        "tool", "tools", "utility", "button", "ui", "made", "showing", "shows", "using", "helps", "lets",
        "allows", "enables", "people", "users", "someone", "everyone", "things", "stuff", "kind", "sort",
        "logo", "illustration", "representing", "depicting", "featuring", "suitable", "related", "based",
        "inspired", "programs", "service", "platform", "daily", "tracking", "remember", "remembering",
        "managing", "keeping", "organizing", "every", "each", "all", "lots", "many", "much", "more", "most",
        "want", "wants", "need", "needs", "easy", "easily", "quick", "quickly", "better", "best", "good", "great",
        "sitting", "standing", "lying", "perched", "placed", "floating", "hovering", "resting", "held", "put",
    };
    return words;
}

const std::unordered_set<std::string_view>& programKindWords() {
    // isProgramKindWord matches a word and its folded form against these, so the foreign entries
    // of foldedForms count too.
    static const std::unordered_set<std::string_view> words = {
        "player", "viewer", "manager", "client", "editor", "reader", "maker", "tracker", "creator",
        "generator", "organizer", "launcher", "monitor", "converter", "recorder", "helper", "studio",
        "browser", "explorer", "finder", "planner", "counter", "checker", "scanner",
    };
    return words;
}

std::string singular(std::string_view word) {
    // Words of three letters or fewer never change, so "gas" and "bus" stay and "cats" is the
    // shortest word that loses its "s".
    if (word.size() <= 3 || keptAsTheyAre().contains(word)) return std::string(word);
    // "flies" becomes "fly"; the size test leaves four-letter words such as "ties" to the last
    // rule, which gives "tie".
    if (endsWith(word, "ies") && word.size() > 4) return std::string(word.substr(0, word.size() - 3)) + "y";
    // These endings drop "es": "boxes" gives "box", "dishes" gives "dish", "classes" gives
    // "class".
    if (endsWith(word, "sses") || endsWith(word, "shes") || endsWith(word, "ches") || endsWith(word, "xes") ||
        endsWith(word, "zzes"))
        return std::string(word.substr(0, word.size() - 2));
    // "buses", "lenses", "viruses"; but "houses" and "roses" lose their "s" alone.
    if (endsWith(word, "ses")) {
        const std::string_view stem = word.substr(0, word.size() - 2);
        if (keptAsTheyAre().contains(stem)) return std::string(stem);
    }
    // Singular words ending in "ss", "us" or "is", such as "campus" or "tennis", keep their "s".
    if (endsWith(word, "ss") || endsWith(word, "us") || endsWith(word, "is") || endsWith(word, "'s"))
        return std::string(word);
    // Any other final "s" goes: "houses" gives "house", "cats" gives "cat".
    if (word.back() == 's') return std::string(word.substr(0, word.size() - 1));
    return std::string(word);
}

}  // namespace

std::vector<std::string> splitWords(std::string_view text, std::size_t mostWords) {
    std::vector<std::string> words;
    std::string current;
    // The limit is checked before each character, so nothing after the last wanted word is
    // decoded.
    for (std::size_t at = 0; at < text.size() && words.size() < mostWords;) {
        const std::size_t start = at;
        const char32_t code = nextCodePoint(text, at);
        if (isWordCharacter(code)) {
            const char32_t lower = lowerCase(code);
            // Characters that lowerCase leaves alone are copied as their original bytes; only
            // lowered ones are re-encoded.
            if (lower == code)
                current.append(text.substr(start, at - start));
            else
                appendUtf8(current, lower);
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
    }
    // The last word has no separator after it, so it is added here, within the same limit.
    if (!current.empty() && words.size() < mostWords) words.push_back(std::move(current));
    return words;
}

std::string foldWord(std::string_view word) {
    // The whole word is tried first, for irregular forms and synonyms such as "mice" or "plane";
    // then its singular is tried, so "bikes" becomes "bike" and then "bicycle".
    if (const auto found = foldedForms().find(word); found != foldedForms().end())
        return std::string(found->second);
    std::string folded = singular(word);
    if (const auto found = foldedForms().find(folded); found != foldedForms().end())
        return std::string(found->second);
    return folded;
}

bool isFoldedPlural(std::string_view word) {
    // True when a word ending in "s" changes on folding: "houses" folds to "house", while
    // "glasses" and "news" stay; "colours" counts too, since it folds to "color".
    return !word.empty() && word.back() == 's' && foldWord(word) != word;
}

bool isGrammaticalWord(std::string_view word) { return grammaticalWords().contains(word); }

bool isFillerWord(std::string_view word) {
    return grammaticalWords().contains(word) || fillerWords().contains(word);
}

bool isConnectorWord(std::string_view word) { return word == "with" || word == "and" || word == "plus"; }

bool isProgramKindWord(std::string_view word) {
    // Trying the folded form as well lets "players" and "lecteur" count as "player".
    return programKindWords().contains(word) || programKindWords().contains(foldWord(word));
}

std::string foldPhrase(std::string_view text) {
    std::string phrase;
    // Each word is split, dropped if grammatical or a joining word, then folded: "The Lock with
    // Plus" gives "lock plus", and an all-grammar text gives an empty key.
    for (const auto& word : splitWords(text)) {
        // "plus" in a name is a plus sign ("lock-plus"), not a second subject.
        if (grammaticalWords().contains(word) || word == "with" || word == "and") continue;
        if (!phrase.empty()) phrase += ' ';
        phrase += foldWord(word);
    }
    return phrase;
}

}  // namespace nano
