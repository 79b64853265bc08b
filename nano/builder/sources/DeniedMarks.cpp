#include "sources/DeniedMarks.h"

#include "prompt/Words.h"

#include <algorithm>

namespace nano::builder {

const std::vector<std::vector<std::string>>& deniedMarks() {
    static const std::vector<std::vector<std::string>> marks = [] {
        const char* const texts[] = {
            // characters and mascots
            "mickey", "minnie", "disney", "pixar", "marvel", "pokemon", "pokeball", "pikachu", "mario", "luigi",
            "pacman", "pac man", "death star", "darth vader", "star wars", "yoda", "stormtrooper",
            "space invaders", "space invader", "hello kitty", "batman", "superman", "spiderman", "spider man",
            "shrek", "barbie", "smurf", "snoopy", "garfield", "simpsons", "minecraft", "fortnite", "roblox",
            "tetris", "angry birds", "tux", "octocat",
            // products and companies
            "nintendo", "playstation", "xbox", "lego", "tesla", "gopro", "vision pro", "iphone", "ipad", "ipod",
            "macbook", "imac", "airpods", "airtag", "homepod", "apple watch", "kindle", "alexa", "chromecast",
            "wii", "raspberry pi", "arduino", "microsoft", "google", "android", "facebook", "twitter",
            "instagram", "youtube", "whatsapp", "snapchat", "tiktok", "spotify", "netflix", "amazon", "github",
            "gitlab", "docker", "slack", "discord", "paypal", "mastercard", "visa card", "linkedin", "reddit",
            "ubuntu", "debian", "firefox", "dropbox", "figma", "adobe", "photoshop",
            // currencies of one issuer and documents of one program
            "bitcoin", "btc", "ethereum", "eth", "litecoin", "dogecoin", "tether", "file excel", "file word",
            "file powerpoint", "excel", "powerpoint", "onenote", "microsoft word",
        };
        std::vector<std::vector<std::string>> split;
        for (const char* text : texts) split.push_back(splitWords(text));
        return split;
    }();
    return marks;
}

bool namesADeniedMark(const std::string& text) {
    const std::vector<std::string> words = splitWords(text);
    return std::any_of(deniedMarks().begin(), deniedMarks().end(), [&](const std::vector<std::string>& mark) {
        return std::search(words.begin(), words.end(), mark.begin(), mark.end()) != words.end();
    });
}

std::size_t dropDeniedMarks(std::vector<SourceSymbol>& symbols) {
    const std::size_t dropped =
        std::erase_if(symbols, [](const SourceSymbol& symbol) { return namesADeniedMark(symbol.name); });
    for (auto& symbol : symbols)
        std::erase_if(symbol.phrases, [](const NamedPhrase& phrase) { return namesADeniedMark(phrase.text); });
    return dropped;
}

}  // namespace nano::builder
