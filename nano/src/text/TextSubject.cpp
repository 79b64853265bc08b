/*
 * Turns quoted text into a subject made of letter symbols. textSubject asks TypeFaces which faces
 * suit the traits, sets the text in each through setText and adds each result to the model with
 * weight 1. It logs when italic had to be slanted or when traits went unmet. charactersNoFaceHolds
 * lists, once each, the characters no face holds, and traitWords renders trait bits as a
 * comma-separated list for the logs.
 */
#include "text/TextSubject.h"

#include "api/Callbacks.h"
#include "prompt/TextRequest.h"
#include "text/LatinCase.h"
#include "text/TextSetter.h"

#include <algorithm>

namespace nano {

namespace {

std::string traitWords(std::uint16_t traits) {
    static constexpr std::pair<TypeTrait, const char*> kNames[] = {
        {kSansTrait, "sans"},  {kSerifTrait, "serif"},   {kMonoTrait, "mono"},         {kRoundedTrait, "rounded"},
        {kDisplayTrait, "display"}, {kBoldTrait, "bold"}, {kThinTrait, "thin"},        {kItalicTrait, "italic"},
        {kCondensedTrait, "condensed"}, {kHeavyTrait, "heavy"}, {kCapitalsTrait, "capitals"}};
    std::string words;
    for (const auto& [trait, name] : kNames)
        if (traits & trait) words += (words.empty() ? "" : ", ") + std::string(name);
    return words;
}

}  // namespace

std::optional<Subject> textSubject(std::string_view text, std::uint16_t traits, bool outlined,
                                   const TypeFaces& faces, const PartsModel& model) {
    Subject subject{"\"" + std::string(text) + "\"", {}};
    const FaceChoice choice = faces.facesFor(codePoints(text), traits);
    // A face for which setText yields nothing is skipped; the subject is empty only when every
    // face fails.
    for (const TypeFace* face : choice.faces)
        if (auto symbol = setText(text, *face, model, {choice.slanted, outlined}))
            subject.symbols.push_back({model.addSymbol(std::move(*symbol)), 1.0f});
    if (subject.symbols.empty()) return std::nullopt;
    if (choice.slanted)
        logFormat(NANO_LOG_INFO, "no italic typeface is also %s: \"%s\" is set slanted",
                  traitWords(traits & ~kItalicTrait).c_str(), std::string(text).c_str());
    if (choice.unmet != 0)
        logFormat(NANO_LOG_WARN, "no typeface is %s: \"%s\" is set in the nearest (not %s)",
                  traitWords(traits).c_str(), std::string(text).c_str(), traitWords(choice.unmet).c_str());
    return subject;
}

std::vector<std::string> charactersNoFaceHolds(std::string_view text, const TypeFaces& faces) {
    std::vector<std::string> missing;
    for (const char32_t c : codePoints(text)) {
        // Spaces are set as word spaces, so they never count as missing.
        if (c == U' ') continue;
        const bool held = std::any_of(faces.faces().begin(), faces.faces().end(),
                                      [&](const TypeFace& face) { return face.glyphs.contains(c); });
        const std::string written = utf8Of(c);
        // Comparing the UTF-8 strings keeps each missing character once, in the order it first
        // appears.
        if (!held && std::find(missing.begin(), missing.end(), written) == missing.end()) missing.push_back(written);
    }
    return missing;
}

}  // namespace nano
