// nano's prompt reading and its "Not understood" report on arbitrary text, as
// a prompt and as a negative prompt, against a small model: at most 4
// subjects, at most 500 words read, and a report that quotes at most 30 words
// of each group.

#include "FuzzCheck.h"
#include "model/ModelWriter.h"
#include "prompt/PromptReader.h"
#include "prompt/PromptReport.h"

#include <algorithm>
#include <string_view>

namespace {

// Builds the model once, on the first call, in a function-local static, so every fuzz input reads
// against the same model. The content is serialized and parsed back, so prompts are read against
// what the model parser yields; a failed parse stops the run with the parser's reason.
const nano::PartsModel& model() {
    static const nano::PartsModel parsed = [] {
        nano::ModelContent content;
        content.latentSide = 4;
        content.pictureSide = 32;
        content.sources = {{"fuzz", "MIT"}};
        // Eight names in all. The one-character names ("A", "?") become Letters symbols and the
        // rest Mask symbols. Each name maps to its own symbol at weight 1.0, because its index is
        // taken from symbols.size() before the push.
        for (const char* name : {"fox", "lock", "shopping cart", "red", "square", "app", "A", "?"}) {
            nano::ModelSymbol symbol;
            symbol.name = name;
            symbol.kind = std::string_view(name).size() == 1 ? nano::SymbolKind::Letters : nano::SymbolKind::Mask;
            symbol.drawing = "<path d=\"M0 0h24v24z\"/>";
            content.terms[name].emplace(static_cast<std::uint32_t>(content.symbols.size()), 1.0f);
            content.symbols.push_back(symbol);
        }
        // These are terms with no symbol of their own. "houseplant" points at symbol 0 ("fox") at
        // 0.6, and "piggy bank" points at symbols 1 and 2, so one term can name several symbols.
        content.terms["houseplant"] = {{0, 0.6f}};
        content.terms["piggy bank"] = {{1, 0.8f}, {2, 0.5f}};
        std::string reason;
        auto read = nano::PartsModel::parse(nano::serializeModel(content), reason);
        fuzzCheck(read.has_value(), reason.c_str());
        return std::move(*read);
    }();
    return parsed;
}

// checkReading holds the limits a reading must keep for any input. There are no more subjects than
// kMostSubjects, the unknown, style and ignored words together are no more than kMostPromptWords,
// and no subject is without a symbol.
void checkReading(const nano::PromptReading& reading) {
    fuzzCheck(reading.subjects.size() <= nano::kMostSubjects, "more subjects than kept");
    fuzzCheck(reading.unknownWords.size() + reading.styleWords.size() + reading.ignoredWords.size() <=
                  nano::kMostPromptWords,
              "more words than read");
    for (const auto& subject : reading.subjects) fuzzCheck(!subject.symbols.empty(), "a subject naming nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The input splits at its first '|': the prompt comes before it and the negative prompt after
    // it. With no '|', substr(0, npos) takes the whole text as the prompt and the negative is
    // empty.
    const std::size_t split = text.find('|');
    const std::string_view prompt = text.substr(0, split);
    const std::string_view negative = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    const nano::PromptReading reading = nano::readPrompt(prompt, model());
    const nano::PromptReading negativeReading = nano::readPrompt(negative, model(), nano::PromptRole::Negative);
    checkReading(reading);
    checkReading(negativeReading);
    const std::string line = nano::notUnderstoodLine(reading, negativeReading);
    // Each quoted word brings two quote marks. The bound allows up to kMostReportedWords quoted
    // words in each of three groups, for example 2 * 3 * 30 = 180 marks when the limit is 30.
    fuzzCheck(static_cast<std::size_t>(std::count(line.begin(), line.end(), '"')) <= 2 * 3 * nano::kMostReportedWords,
              "a report quoting more words than it lists");
    // An empty line means nothing needed reporting. Any other line must begin with the heading.
    fuzzCheck(line.empty() || line.starts_with("Not understood: "), "a report without its heading");
    return 0;
}
