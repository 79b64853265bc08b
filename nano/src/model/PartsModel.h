#pragma once

#include "model/ModelBytes.h"
#include "model/ModelFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

struct SourceInfo {
    std::string_view name;
    std::string_view licence;  // SPDX id
};

// The square of a symbol's own coordinates that fills its box.
struct SymbolFrame {
    float left, top, side;
};

struct SymbolView {
    std::string_view name;
    SymbolKind kind;
    bool outline;
    bool onGrid;  // drawn on a 24-unit grid with strokes on whole units
    std::uint16_t source;
    std::string_view drawing;  // SVG content (see ModelFormat.h); from PartsModel::drawnSymbol only
    SymbolFrame frame;
    float inkLuminance;  // mean relative luminance of a colour symbol's ink, 0..1
    std::uint8_t dominantPalette;  // a palette index, or kNoDominantPalette
};

// A model file's contents. Opening one reads its header and page sums and
// checks them; every other page is read into memory the first time a part on
// it is asked for, and checked against its sum then. A part is handed out
// only when its pages match their sums, its references lie in range and, for
// a drawing, it lies within the subset of DrawingCheck.h. Otherwise a term
// names nothing, a symbol is drawn as nothing, and readFault() names the
// fault. The bytes are read, never mapped: a file changed while it is open
// gives pages that do not match their sums, never a fault of the process.
// Copies share what has been read; safe to read from any thread.
class PartsModel {
public:
    // Checks the header, where the sections lie and the page sums. On failure
    // returns nothing and sets reason (without the file name).
    static std::optional<PartsModel> open(std::shared_ptr<const ModelBytes> bytes, std::string& reason);
    // Opens a copy of bytes and checks the whole of it (see checkWhole).
    static std::optional<PartsModel> parse(std::span<const std::uint8_t> bytes, std::string& reason);

    // Reads every part through the checks above, and the order of the terms;
    // the first fault, or empty.
    std::string checkWhole() const;
    // The first fault found in what was read, or empty.
    std::string readFault() const;

    std::uint32_t pictureSide() const { return pictureSide_; }
    std::uint32_t latentSide() const { return latentSide_; }
    std::uint32_t background() const { return background_; }

    std::size_t sourceCount() const { return sourceCount_; }
    SourceInfo source(std::size_t i) const;
    std::size_t symbolCount() const { return symbolCount_; }
    // The symbol without its drawing.
    SymbolView symbol(std::size_t i) const;
    // The symbol with its drawing.
    SymbolView drawnSymbol(std::size_t i) const;
    std::size_t termCount() const { return termCount_; }
    std::string_view term(std::size_t i) const;

    // The symbols a folded phrase names; empty when it is not a term.
    std::span<const PostingRecord> postings(std::string_view term) const;
    // The face glyphs (SymbolKind::FaceGlyph), in the order of the file.
    const std::vector<std::uint32_t>& faceGlyphs() const;

    // A symbol made while the model is used (text set from a face's glyphs).
    struct MadeSymbol {
        std::string name;
        SymbolKind kind;
        std::uint16_t source;
        std::string drawing;
        SymbolFrame frame;
        bool outline = false;  // drawn by strokes, as outline glyphs are
    };
    // Adds a symbol after the file's (or finds the same one made before) and
    // returns its index: symbol() gives it like the file's, for as long as
    // the model and its copies live; symbolCount() counts only the file's.
    std::uint32_t addSymbol(MadeSymbol symbol) const;

private:
    struct Pages;
    struct MadeSymbols;

    // Whether the size bytes at offset are read and match their pages' sums; a fault when not.
    bool loaded(std::uint64_t offset, std::size_t size) const;
    template <typename T>
    const T* record(std::uint64_t offset) const;
    std::string_view text(StringRef ref) const;
    std::string_view drawing(std::size_t i, const SymbolRecord& record) const;
    void fail(std::string reason) const;

    std::uint32_t pictureSide_ = 0;
    std::uint32_t latentSide_ = 0;
    std::uint32_t background_ = 0;
    std::uint32_t sourceCount_ = 0;
    std::uint32_t symbolCount_ = 0;
    std::uint32_t termCount_ = 0;
    std::uint32_t postingCount_ = 0;
    std::uint32_t stringBytes_ = 0;
    ModelSections at_{};
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<MadeSymbols> made_;
};

}  // namespace nano
