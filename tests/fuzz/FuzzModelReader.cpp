// nano's model file reader on arbitrary bytes: each input is accepted or
// refused with a reason, never a crash or a huge allocation. A second pass
// carries valid page sums, so the accepting path is reached too. Each input
// is opened and read through part by part, drawings included, and checked
// whole: a model the whole check accepts reads through without a fault.

#include "FuzzCheck.h"
#include "model/ModelFormat.h"
#include "model/PartsModel.h"

#include <vector>

namespace {

void readThrough(const nano::PartsModel& model) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < model.sourceCount(); ++i)
        sum += model.source(i).name.size() + model.source(i).licence.size();
    for (std::size_t i = 0; i < model.termCount(); ++i) sum += model.postings(model.term(i)).size();
    sum += model.faceGlyphs().size();
    for (std::size_t i = 0; i < model.symbolCount(); ++i) {
        const nano::SymbolView symbol = model.drawnSymbol(i);
        fuzzCheck(symbol.source < model.sourceCount(), "symbol of an unknown source");
        sum += symbol.name.size() + static_cast<unsigned char>(symbol.drawing.front()) +
               static_cast<unsigned char>(symbol.drawing.back());
    }
    fuzzCheck(sum != std::size_t(-1), "unreachable");
}

void parse(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    const auto model = nano::PartsModel::parse({data, size}, reason);
    fuzzCheck(model || !reason.empty(), "a model refused without a reason");
    const auto opened = nano::PartsModel::open(nano::ModelBytes::copyOf({data, size}), reason);
    if (!opened) {
        fuzzCheck(!model, "a model the whole check accepts does not open");
        return;
    }
    readThrough(*opened);
    fuzzCheck(!model || opened->readFault().empty(), "a fault in a model the whole check accepts");
    if (model) readThrough(*model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parse(data, size);
    if (size < nano::kModelHeaderBytes || nano::modelSections(data).end() != size) return 0;
    std::vector<std::uint8_t> resigned(data, data + size);
    nano::signPages(resigned.data());
    parse(resigned.data(), size);
    return 0;
}
