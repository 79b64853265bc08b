// The check of a model's drawings on arbitrary text, alone and as a symbol of
// a model read part by part: a drawing it accepts holds no element, attribute
// or reference outside the subset and stays within the bounds, judged here by
// a plain reading of the text; a refused one is never handed out.

#include "FuzzCheck.h"
#include "model/DrawingCheck.h"
#include "model/ModelWriter.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// What any accepted drawing holds, by the text alone: no tag of another kind
// (no value may hold '<'), every url( pointing into the document, no more
// elements and bytes than the bounds allow.
void checkAccepted(std::string_view drawing) {
    std::string lower(drawing);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* refused : {"<script", "<foreignobject", "<image", "<use", "<filter", "<mask", "<style", "<text",
                                "<a", "<!", "<?", "&"})
        fuzzCheck(lower.find(refused) == std::string::npos, refused);
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 1)) {
        std::size_t target = at + 4;
        while (target < lower.size() && std::isspace(static_cast<unsigned char>(lower[target]))) ++target;
        fuzzCheck(target < lower.size() && lower[target] == '#', "a reference outside the drawing");
    }
    fuzzCheck(drawing.size() <= nano::kMostDrawingBytes, "a drawing over its length");
    fuzzCheck(count(drawing, "<") - count(drawing, "</") <= nano::kMostDrawingElements, "more elements than allowed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string drawing(reinterpret_cast<const char*>(data), size);
    const std::string fault = nano::drawingFault(drawing);
    if (fault.empty()) checkAccepted(drawing);

    nano::ModelContent content;
    content.latentSide = 4;
    content.pictureSide = 32;
    content.sources = {{"fuzz", "MIT"}};
    nano::ModelSymbol symbol;
    symbol.name = "fuzz";
    symbol.drawing = drawing.empty() ? std::string("<g/>") : drawing;
    content.symbols = {symbol};
    content.terms["fuzz"] = {{0, 1.0f}};
    std::string reason;
    const auto model = nano::PartsModel::open(nano::ModelBytes::copyOf(nano::serializeModel(content)), reason);
    fuzzCheck(model.has_value(), reason.c_str());
    const std::string_view handed = model->drawnSymbol(0).drawing;
    if (drawing.empty() || fault.empty()) {
        fuzzCheck(handed == symbol.drawing && model->readFault().empty(), "an accepted drawing not handed out");
    } else {
        fuzzCheck(handed == "<g/>", "a refused drawing handed out");
        fuzzCheck(model->readFault().find(fault) != std::string::npos, "a refused drawing's fault not named");
    }
    return 0;
}
