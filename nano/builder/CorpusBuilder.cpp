/*
 * Builds an icon model from theme sources. Each distinct file is rendered once across worker
 * threads, and identical pictures are merged into one exemplar. The words of all captions form a
 * sorted vocabulary, and the captions refer to words by index in it. The pictures' pixels are laid
 * end to end in storage in exemplar order.
 */
#include "CorpusBuilder.h"

#include "IconRenderer.h"
#include "Words.h"

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace nano::builder {

namespace {

using Pixels = std::vector<std::uint8_t>;

// Renders each distinct file once, on several threads.
std::map<std::string, std::optional<Pixels>> renderFiles(const std::vector<IconSource>& sources,
                                                         const CorpusOptions& options) {
    std::map<std::string, std::optional<Pixels>> rendered;
    for (const auto& source : sources) rendered.emplace(source.file, std::nullopt);
    std::vector<std::pair<const std::string*, std::optional<Pixels>*>> work;
    // The work list points into map nodes, which stay in place because nothing is inserted into
    // the map after this.
    for (auto& [file, pixels] : rendered) work.emplace_back(&file, &pixels);

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // Each next++ hands out one index, so every file is rendered by exactly one thread. The
        // calling thread works too, and the jthreads join when their vector is destroyed as the
        // function returns.
        for (std::size_t i = next++; i < work.size(); i = next++)
            *work[i].second = renderIcon(*work[i].first, options.side, options.background);
    };
    std::vector<std::jthread> threads;
    for (int t = 1; t < options.threads; ++t) threads.emplace_back(worker);
    worker();
    return rendered;
}

}  // namespace

IconModel buildCorpus(const std::vector<IconSource>& sources, const CorpusOptions& options) {
    const auto rendered = renderFiles(sources, options);

    IconModel model;
    model.width = model.height = static_cast<std::uint32_t>(options.side);
    model.channels = 3;
    model.latentSide = static_cast<std::uint32_t>(options.latentSide);
    model.background = options.background;

    std::unordered_map<std::string_view, std::size_t> exemplarOfPicture;
    std::vector<const Pixels*> pictures;
    std::vector<std::set<std::vector<std::string>>> captionWords;
    for (const auto& source : sources) {
        const auto& pixels = rendered.at(source.file);
        if (!pixels) continue;
        const std::string_view key(reinterpret_cast<const char*>(pixels->data()), pixels->size());
        // Pictures are keyed by their exact pixel bytes, viewed in place inside rendered, which
        // lives until the function ends. The first source showing a picture fixes that picture's
        // exemplar index.
        auto [it, added] = exemplarOfPicture.emplace(key, pictures.size());
        if (added) {
            pictures.push_back(&*pixels);
            captionWords.emplace_back();
        }
        auto& captions = captionWords[it->second];
        if (auto words = splitWords(source.name); !words.empty()) captions.insert(words);
        std::vector<std::string> contextCaption{source.theme};
        if (!source.context.empty()) contextCaption.push_back(source.context);
        captions.insert(contextCaption);
    }

    std::map<std::string, std::uint32_t> wordIndex;
    for (const auto& captions : captionWords)
        for (const auto& caption : captions)
            for (const auto& word : caption) wordIndex.emplace(word, 0);
    // std::map visits words in sorted order. With the words save, arrow and document, the indices
    // are arrow 0, document 1 and save 2.
    for (auto& [word, index] : wordIndex) {
        index = static_cast<std::uint32_t>(model.vocabulary.size());
        model.vocabulary.push_back(word);
    }
    for (const auto& captions : captionWords) {
        auto& out = model.captions.emplace_back();
        for (const auto& caption : captions) {
            Caption indices;
            for (const auto& word : caption) indices.push_back(wordIndex.at(word));
            out.push_back(std::move(indices));
        }
    }
    for (const Pixels* picture : pictures)
        model.storage.insert(model.storage.end(), picture->begin(), picture->end());
    return model;
}

}  // namespace nano::builder
