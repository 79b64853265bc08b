#include "Words.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

using ConceptTable = std::unordered_map<std::string, std::vector<std::string>>;

// Concepts, and the words that stand for them.
struct SynonymGroup {
    std::vector<std::string> concepts;
    std::vector<std::string> words;
};

const std::vector<SynonymGroup>& synonymGroups() {
    static const std::vector<SynonymGroup> groups = {
        {{"calculator"}, {"calculator", "kcalc", "galculator", "calculate", "calculation",
                          "qalculate", "speedcrunch",}},
        {{"trash"}, {"trash", "bin", "delete", "garbage", "rubbish", "wastebasket", "recycle"}},
        {{"music"}, {"music", "audio", "sound", "song", "songs", "tune", "tunes"}},
        {{"music", "player"}, {"rhythmbox", "amarok", "clementine", "audacious", "elisa",
                               "lollypop", "banshee", "juk", "quodlibet", "exaile", "strawberry"}},
        {{"image"}, {"image", "images", "photo", "photos", "picture", "pictures", "photograph",
                     "photography", "img", "pic"}},
        {{"image", "viewer"}, {"eog", "gwenview", "shotwell", "gthumb", "ristretto", "viewnior",
                               "nomacs", "gpicview"}},
        {{"mail"}, {"mail", "email", "mails", "envelope", "letter", "mailer", "inbox"}},
        {{"mail", "client"}, {"thunderbird", "kmail", "geary", "sylpheed", "claws", "balsa",
                              "evolution", "mailspring"}},
        {{"browser"}, {"browser", "browsers", "browsing"}},
        {{"web", "browser"}, {"firefox", "chromium", "chrome", "epiphany", "konqueror", "midori",
                              "falkon", "opera", "vivaldi", "brave", "qutebrowser", "iceweasel"}},
        {{"web"}, {"web", "www", "internet", "online", "html"}},
        {{"terminal"}, {"terminal", "console", "konsole", "xterm", "uxterm", "shell", "terminator",
                        "tilix", "guake", "terminology", "commandline", "cli",
                        "bash", "tty"}},
        {{"weather"}, {"weather", "forecast", "meteo", "climate"}},
        {{"setting"}, {"setting", "settings", "preference", "preferences", "configuration",
                       "config", "configure", "configurator", "options", "tweak", "tweaks",
                       "systemsettings", "controlcenter"}},
        {{"editor"}, {"editor", "editors", "edit", "editing", "notepad"}},
        {{"text", "editor"}, {"gedit", "kate", "kwrite", "mousepad", "leafpad", "pluma",
                              "featherpad", "xed", "texteditor"}},
        {{"text"}, {"text", "txt", "plaintext", "writing", "write"}},
        {{"calendar"}, {"calendar", "calendars", "agenda", "schedule", "korganizer", "datebook",
                        "planner", "organizer", "organiser", "appointment"}},
        {{"chat"}, {"chat", "chats", "messenger", "messaging", "instant", "irc", "talk",
                    "conversation", "chatting"}},
        {{"chat", "messenger"}, {"pidgin", "empathy", "hexchat", "quassel", "konversation",
                                 "polari", "xchat", "telegram", "signal", "element", "kopete",
                                 "gajim", "psi"}},
        {{"viewer"}, {"viewer", "view", "viewing", "preview", "previewer"}},
        {{"game"}, {"game", "games", "gaming", "gamepad", "joystick", "arcade", "play", "fun"}},
        {{"folder"}, {"folder", "folders", "directory", "directories", "dir"}},
        {{"document"}, {"document", "documents", "doc", "docs"}},
        {{"video"}, {"video", "videos", "movie", "movies", "film", "films", "cinema"}},
        {{"video", "player"}, {"totem", "vlc", "mpv", "smplayer", "kaffeine", "dragonplayer",
                               "mplayer", "celluloid", "parole", "haruna"}},
        {{"camera"}, {"camera", "webcam", "cheese", "cam"}},
        {{"clock"}, {"clock", "clocks", "time", "alarm", "timer", "watch"}},
        {{"map"}, {"map", "maps", "atlas", "navigation", "gps", "marble"}},
        {{"note"}, {"note", "notes", "memo", "notebook", "sticky", "tomboy", "gnote", "notepad"}},
        {{"code"}, {"code", "coding", "programming", "developer", "development", "ide", "source",
                    "devel", "dev"}},
        {{"paint"}, {"paint", "painting", "drawing", "draw", "brush", "krita", "gimp", "mypaint",
                     "kolourpaint", "pinta", "art", "artist", "sketch"}},
        {{"network"}, {"network", "networking", "wifi", "wireless", "lan", "ethernet"}},
        {{"download"}, {"download", "downloads", "downloader", "torrent", "transmission",
                        "ktorrent", "qbittorrent", "deluge"}},
        {{"security"}, {"security", "secure", "lock", "locked", "password", "passwords",
                        "keyring", "seahorse", "keepass", "keepassxc", "privacy"}},
        {{"screenshot"}, {"screenshot", "screenshots", "screencapture", "spectacle", "ksnapshot",
                          "snapshot", "capture"}},
        {{"archive"}, {"archive", "archives", "zip", "compress", "compressed", "compression",
                       "tar", "archiver", "ark", "rar", "7z", "xarchiver"}},
        {{"search"}, {"search", "find", "finder", "magnifier", "locate", "searching"}},
        {{"help"}, {"help", "manual", "documentation", "guide", "handbook"}},
        {{"printer"}, {"printer", "printers", "print", "printing"}},
        {{"contact"}, {"contact", "contacts", "addressbook", "address", "people", "person"}},
        {{"phone"}, {"phone", "telephone", "telephony", "call", "dialer", "smartphone", "mobile"}},
        {{"file", "manager"}, {"nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm",
                               "filemanager", "explorer"}},
        {{"office"}, {"office", "libreoffice", "openoffice", "calligra"}},
        {{"spreadsheet"}, {"spreadsheet", "spreadsheets", "calc", "gnumeric", "excel"}},
        {{"presentation"}, {"presentation", "presentations", "slides", "slideshow", "impress"}},
        {{"book"}, {"book", "books", "ebook", "ebooks", "library"}},
        {{"news"}, {"news", "feed", "feeds", "rss", "akregator", "liferea"}},
        {{"update"}, {"update", "updates", "updater", "upgrade"}},
        {{"store"}, {"store", "shop", "software", "appstore", "market"}},
        {{"disk"}, {"disk", "disks", "drive", "harddisk", "hdd", "ssd", "storage"}},
        {{"monitor"}, {"monitor", "monitoring", "activity", "usage", "performance"}},
        {{"user"}, {"user", "users", "account", "accounts", "avatar", "profile"}},
        {{"home"}, {"home", "house"}},
        {{"font"}, {"font", "fonts", "typeface", "typography"}},
        {{"color"}, {"color", "colors", "colour", "colours", "palette"}},
        {{"microphone"}, {"microphone", "mic", "recorder", "recording", "record"}},
        {{"headphone"}, {"headphone", "headphones", "headset"}},
        {{"keyboard"}, {"keyboard", "keyboards", "keys", "typing"}},
        {{"battery"}, {"battery", "batteries", "power"}},
        {{"bluetooth"}, {"bluetooth", "bt"}},
        {{"star"}, {"star", "stars", "favorite", "favourite", "favorites", "bookmark",
                    "bookmarks"}},
    };
    return groups;
}

// Program names also stand for themselves, so a program's own icon beats the
// other icons of its kind.
const std::unordered_set<std::string>& programNames() {
    static const std::unordered_set<std::string> names = {
        "kcalc", "galculator", "qalculate", "speedcrunch", "rhythmbox", "amarok", "clementine",
        "audacious", "elisa", "lollypop", "banshee", "juk", "quodlibet", "exaile", "strawberry",
        "eog", "gwenview", "shotwell", "gthumb", "ristretto", "viewnior", "nomacs", "gpicview",
        "thunderbird", "kmail", "geary", "sylpheed", "claws", "balsa", "evolution", "mailspring",
        "firefox", "chromium", "chrome", "epiphany", "konqueror", "midori", "falkon", "opera",
        "vivaldi", "brave", "qutebrowser", "iceweasel", "konsole", "xterm", "uxterm", "terminator",
        "tilix", "guake", "terminology", "gedit", "kate", "kwrite", "mousepad", "leafpad", "pluma",
        "featherpad", "xed", "korganizer", "pidgin", "empathy", "hexchat", "quassel",
        "konversation", "polari", "xchat", "telegram", "signal", "element", "kopete", "gajim",
        "psi", "totem", "vlc", "mpv", "smplayer", "kaffeine", "dragonplayer", "mplayer",
        "celluloid", "parole", "haruna", "cheese", "marble", "tomboy", "gnote", "krita", "gimp",
        "mypaint", "kolourpaint", "pinta", "transmission", "ktorrent", "qbittorrent", "deluge",
        "seahorse", "keepass", "keepassxc", "spectacle", "ksnapshot", "ark", "xarchiver",
        "nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm", "libreoffice", "openoffice",
        "calligra", "gnumeric", "akregator", "liferea"};
    return names;
}

const ConceptTable& conceptTable() {
    static const ConceptTable table = [] {
        ConceptTable built;
        for (const auto& group : synonymGroups())
            for (const auto& word : group.words) {
                auto& concepts = built[word];
                concepts.insert(concepts.end(), group.concepts.begin(), group.concepts.end());
                if (programNames().contains(word)) concepts.push_back(word);
            }
        return built;
    }();
    return table;
}

const std::unordered_set<std::string>& fillerWords() {
    static const std::unordered_set<std::string> words = {
        "a", "an", "the", "of", "for", "and", "with", "in", "on", "to", "icon", "icons",
        "app", "apps", "application", "applications", "logo", "symbol", "style", "like"};
    return words;
}

bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           byte >= 0x80;
}

}  // namespace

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
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

std::vector<std::string> wordConcepts(const std::string& word) {
    if (fillerWords().contains(word)) return {};
    const auto& table = conceptTable();
    if (auto found = table.find(word); found != table.end()) return found->second;
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's') {
        const std::string singular = word.substr(0, word.size() - 1);
        if (auto found = table.find(singular); found != table.end()) return found->second;
        return {singular};
    }
    return {word};
}

std::string withoutSharedConcepts(std::string_view text, std::string_view other,
                                  std::vector<std::string>& dropped) {
    std::unordered_set<std::string> otherConcepts;
    for (const auto& word : splitWords(other))
        for (auto& name : wordConcepts(word)) otherConcepts.insert(std::move(name));
    std::string kept;
    for (const auto& word : splitWords(text)) {
        const auto concepts = wordConcepts(word);
        const bool shared = std::any_of(concepts.begin(), concepts.end(),
                                        [&](const std::string& name) { return otherConcepts.contains(name); });
        if (shared) {
            dropped.push_back(word);
            continue;
        }
        if (!kept.empty()) kept += ' ';
        kept += word;
    }
    return kept;
}

}  // namespace nano
