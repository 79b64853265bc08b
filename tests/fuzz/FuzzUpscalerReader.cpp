// nano's upscaler file reader on arbitrary text: a filter with parameters in
// range, or a refusal with a reason naming the file.

#include "FuzzCheck.h"
#include "model/UpscalerModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto filter =
        nano::parseUpscalerModel({reinterpret_cast<const char*>(data), size}, "fuzz.upscaler", error);
    if (!filter) {
        fuzzCheck(error.rfind("upscaler file fuzz.upscaler: ", 0) == 0, error.c_str());
        return 0;
    }
    if (filter->kind == nano::ResampleFilter::Kind::Mitchell)
        fuzzCheck(filter->b >= 0.0 && filter->b <= 1.0 && filter->c >= 0.0 && filter->c <= 1.0,
                  "Mitchell parameters out of range");
    return 0;
}
