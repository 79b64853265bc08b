#pragma once

#include "IconModel.h"
#include "IconThemeScanner.h"

#include <vector>

namespace nano::builder {

struct CorpusOptions {
    int side = 128;
    int latentSide = 16;
    std::uint32_t background = 0xF0F0F0;
    int threads = 2;
};

// Renders every source and merges identical pictures into one exemplar whose
// captions are all the names (split into words) that show it, plus one
// caption of its theme and context words.
IconModel buildCorpus(const std::vector<IconSource>& sources, const CorpusOptions& options);

}  // namespace nano::builder
