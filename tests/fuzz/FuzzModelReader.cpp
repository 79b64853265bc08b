// nano's model file reader on arbitrary bytes: each input is accepted or
// refused with a reason naming the file, never a crash or a huge allocation.
// A second pass carries a valid checksum, so the accepting path is reached too.

#include "FuzzCheck.h"
#include "ModelFormat.h"
#include "ModelReader.h"

#include <cstring>
#include <vector>

namespace {

void parse(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto model = nano::parseModel({data, size}, "fuzz.ckpt", error);
    if (!model) {
        fuzzCheck(error.rfind("model file fuzz.ckpt: ", 0) == 0, error.c_str());
        return;
    }
    fuzzCheck(model->count() > 0 && model->storage.size() == size, "accepted model of the wrong shape");
    const std::uint8_t* last = model->picture(model->count() - 1) + model->pictureBytes() - 1;
    fuzzCheck(last < model->storage.data() + model->storage.size() - 8, "pictures run over the checksum");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parse(data, size);
    if (size >= 8) {
        std::vector<std::uint8_t> signed_(data, data + size);
        const std::uint64_t sum = nano::modelChecksum(signed_.data(), size - 8);
        std::memcpy(signed_.data() + size - 8, &sum, 8);
        parse(signed_.data(), size);
    }
    return 0;
}
