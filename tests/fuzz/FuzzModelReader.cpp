// nano's model file reader on arbitrary bytes: each input is accepted or
// refused with a reason naming the file, never a crash or a huge allocation.
// A second pass carries valid index sums, so the accepting path is reached
// too; an accepted model is read through from end to end. Each input is also
// opened without its index checked first, and read through the same way: a
// model the whole check accepts opens without a fault.

#include "FuzzCheck.h"
#include "model/ModelFormat.h"
#include "model/ModelReader.h"

#include <cstring>
#include <vector>

namespace {

void readThrough(const nano::PartsModel& model) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < model.sourceCount(); ++i)
        sum += model.source(i).name.size() + model.source(i).licence.size();
    for (std::size_t i = 0; i < model.termCount(); ++i) sum += model.postings(model.term(i)).size();
    sum += model.faceGlyphs().size();
    for (std::size_t i = 0; i < model.symbolCount(); ++i) {
        const nano::SymbolView symbol = model.symbol(i);
        fuzzCheck(symbol.source < model.sourceCount(), "symbol of an unknown source");
        sum += symbol.name.size() + static_cast<unsigned char>(symbol.drawing.front()) +
               static_cast<unsigned char>(symbol.drawing.back());
    }
    fuzzCheck(sum != std::size_t(-1), "unreachable");
}

void parse(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto model = nano::parseModel({data, size}, "fuzz.ckpt", error);
    if (!model) {
        fuzzCheck(error.rfind("model file fuzz.ckpt: ", 0) == 0, error.c_str());
    } else {
        readThrough(*model);
    }
    std::vector<std::uint64_t> aligned((size + 7) / 8);
    if (size > 0) std::memcpy(aligned.data(), data, size);
    std::string reason;
    const auto opened = nano::PartsModel::open({reinterpret_cast<const std::uint8_t*>(aligned.data()), size}, reason);
    if (!opened) return;
    readThrough(*opened);
    fuzzCheck(!model || opened->indexFault().empty(), "a fault in a model the whole check accepts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parse(data, size);
    if (size < nano::kModelHeaderBytes || nano::modelSections(data).drawings > size) return 0;
    std::vector<std::uint8_t> resigned(data, data + size);
    nano::signIndex(resigned.data());
    parse(resigned.data(), size);
    return 0;
}
