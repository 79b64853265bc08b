/*
 * Gives foreign-language CLDR names and keywords the symbols their English name already finds.
 * Annotations are matched to English by code-point sequence. The folded English name is looked up
 * in content.terms, and its strong postings are copied under the foreign words. Only new keys are
 * added, each trimmed to its best few symbols.
 */
#include "OtherLanguages.h"

#include "Words.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace nano::builder {

namespace {

// Postings weaker than this under the English name are not carried over.
constexpr float kMeaningStrength = 0.85f;  // the English name's own symbols, not what it reaches through related words
// The most symbols kept under each foreign key.
constexpr std::size_t kPostingsPerWord = 8;

struct Annotation {
    QString name;
    QStringList keywords;
};

// A "tts" annotation sets the name; others add their "|"-separated keywords. Later reads into the
// same map overwrite names and append keywords.
void readAnnotations(const QString& path, std::map<QString, Annotation>& annotations) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"annotation") continue;
        const QString sequence = xml.attributes().value("cp").toString();
        const bool isName = xml.attributes().value("type") == u"tts";
        const QString text = xml.readElementText();
        if (sequence.isEmpty()) continue;
        Annotation& annotation = annotations[sequence];
        if (isName)
            annotation.name = text.trimmed();
        else
            for (const QString& keyword : text.split(u'|'))
                if (!keyword.trimmed().isEmpty()) annotation.keywords.push_back(keyword.trimmed());
    }
}

// The derived file is read second, so for a sequence in both its name replaces the main file's and
// its keywords are appended.
std::map<QString, Annotation> annotationsOf(const std::string& cldrRoot, const std::string& language) {
    std::map<QString, Annotation> annotations;
    const QString root = QString::fromStdString(cldrRoot);
    const QString file = QString::fromStdString(language) + ".xml";
    readAnnotations(root + "/common/annotations/" + file, annotations);
    readAnnotations(root + "/common/annotationsDerived/" + file, annotations);
    return annotations;
}

}  // namespace

const std::vector<std::string>& otherLanguages() {
    static const std::vector<std::string> languages = {"de", "es", "fr", "it", "pt", "nl", "pl", "ru",
                                                       "ja", "zh", "sv", "da", "nb", "fi", "cs", "tr"};
    return languages;
}

std::size_t addOtherLanguages(ModelContent& content, const std::string& cldrRoot,
                              const std::vector<std::string>& languages) {
    const auto english = annotationsOf(cldrRoot, "en");
    std::map<std::string, std::map<std::uint32_t, float>> added;
    for (const auto& language : languages)
        for (const auto& [sequence, annotation] : annotationsOf(cldrRoot, language)) {
            const auto own = english.find(sequence);
            // Sequences with no English name cannot be linked and are skipped.
            if (own == english.end() || own->second.name.isEmpty()) continue;
            const auto meaning = content.terms.find(foldPhrase(own->second.name.toStdString()));
            if (meaning == content.terms.end()) continue;
            const auto link = [&](const QString& text, float strength) {
                const std::string key = foldPhrase(text.toStdString());
                // Keys content already has are never overwritten. Keys added here only enter
                // content after the loop, so several languages can merge into one key.
                if (key.empty() || content.terms.contains(key)) return;
                auto& postings = added[key];
                for (const auto& [symbol, own] : meaning->second) {
                    if (own < kMeaningStrength) continue;
                    float& kept = postings[symbol];
                    // The foreign word's share is the English strength times the link strength. A
                    // symbol reached several ways keeps the highest value.
                    kept = std::max(kept, own * strength);
                }
            };
            if (!annotation.name.isEmpty()) link(annotation.name, kForeignNameStrength);
            for (const auto& keyword : annotation.keywords) link(keyword, kForeignKeywordStrength);
        }
    for (auto& [key, postings] : added) {
        std::vector<std::pair<std::uint32_t, float>> best(postings.begin(), postings.end());
        // Sorted by strength, then by lower symbol index, so trimming to the top eight gives the
        // same result every run.
        std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
            return a.second > b.second || (a.second == b.second && a.first < b.first);
        });
        if (best.size() > kPostingsPerWord) best.resize(kPostingsPerWord);
        content.terms[key] = {best.begin(), best.end()};
    }
    // The count of new keys, not of postings.
    return added.size();
}

}  // namespace nano::builder
