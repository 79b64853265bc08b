#pragma once

#include "model/ModelFormat.h"
#include "model/PartsModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nano {

struct ModelSource {
    std::string name;
    std::string licence;  // SPDX id
};

struct ModelSymbol {
    std::string name;
    SymbolKind kind = SymbolKind::Mask;
    bool outline = false;
    bool onGrid = false;
    std::uint16_t source = 0;
    std::string drawing;  // SVG content, see ModelFormat.h
    SymbolFrame frame{0.0f, 0.0f, 24.0f};
    float inkLuminance = 0.0f;  // 0..1
    std::uint8_t dominantPalette = kNoDominantPalette;
};

struct ModelContent {
    std::uint32_t pictureSide = 128;
    std::uint32_t latentSide = 16;
    std::uint32_t background = 0xF0F0F0;
    std::vector<ModelSource> sources;
    std::vector<ModelSymbol> symbols;
    // Folded phrase -> (symbol, strength), at most one entry per symbol.
    std::map<std::string, std::map<std::uint32_t, float>> terms;
};

// The bytes of a model file holding content, in the layout of ModelFormat.h.
std::vector<std::uint8_t> serializeModel(const ModelContent& content);
// Writes content in the layout of ModelFormat.h. Returns false if the file
// cannot be written completely.
bool writeModel(const ModelContent& content, const std::string& path);

}  // namespace nano
