#pragma once

#include "model/ModelFormat.h"

#include <cstdint>
#include <functional>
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
    std::string_view drawing;  // SVG content, see ModelFormat.h
    SymbolFrame frame;
    float inkLuminance;  // mean relative luminance of a colour symbol's ink, 0..1
    std::uint8_t dominantPalette;  // a palette index, or kNoDominantPalette
};

// A model file's contents, read in place: the tables are checked and read
// where they are, so the bytes must outlive the model (or be handed to it as
// owner). Bytes that do not start on a table boundary are copied first.
//
// A model from parse has its whole index checked. One from open has its pages
// checked as they are read: a record is handed out only when the pages it lies
// on match their sums and its references lie in range. Otherwise a term names
// nothing, a symbol is drawn as nothing, and indexFault() names the fault.
// Copies share what has been checked.
class PartsModel {
public:
    // The index is checked a chunk of this many bytes at a time, each chunk
    // summed and checked while it is in the cache.
    static constexpr std::size_t kCheckedChunkBytes = std::size_t{256} << 10;

    // Fills into with the bytes of the model file at offset; false when it cannot.
    using IndexReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

    // Checks bytes as a whole model file. On failure returns nothing and sets
    // reason (without the file name). With readIndex, the index is checked as
    // readIndex reads it rather than where it lies in bytes (the same file).
    static std::optional<PartsModel> parse(std::span<const std::uint8_t> bytes, std::string& reason,
                                           const IndexReader& readIndex = {});
    // Checks the header, where the sections lie and the page sums; the rest as it is read.
    static std::optional<PartsModel> open(std::span<const std::uint8_t> bytes, std::string& reason);

    void keepAlive(std::shared_ptr<const void> owner) { owner_ = std::move(owner); }

    // The first fault found in what was read, or empty.
    std::string indexFault() const;

    std::uint32_t pictureSide() const { return pictureSide_; }
    std::uint32_t latentSide() const { return latentSide_; }
    std::uint32_t background() const { return background_; }

    std::size_t sourceCount() const { return sources_.size(); }
    SourceInfo source(std::size_t i) const;
    std::size_t symbolCount() const { return symbols_.size(); }
    SymbolView symbol(std::size_t i) const;
    std::size_t termCount() const { return terms_.size(); }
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
    };
    // Adds a symbol after the file's (or finds the same one made before) and
    // returns its index: symbol() gives it like the file's, for as long as
    // the model and its copies live; symbolCount() counts only the file's.
    std::uint32_t addSymbol(MadeSymbol symbol) const;

private:
    struct Checks;
    struct MadeSymbols;

    // The model with its tables placed, after the checks of the header and the page sums.
    static std::optional<PartsModel> laidOut(std::span<const std::uint8_t> bytes, std::string& reason);
    static std::optional<PartsModel> parseAligned(std::span<const std::uint8_t> bytes, std::string& reason,
                                                  const IndexReader& readIndex);
    // Checks every table, naming the first fault; fills faceGlyphs with the face glyphs.
    std::string checkIndex(std::span<const std::uint8_t> bytes, const IndexReader& readIndex,
                           std::vector<std::uint32_t>& faceGlyphs) const;
    // Whether the pages of the index under size bytes at at match their sums; a fault when not.
    bool readable(const void* at, std::size_t size) const;
    void fail(std::string reason) const;
    std::string_view text(StringRef ref) const;

    std::uint32_t pictureSide_ = 0;
    std::uint32_t latentSide_ = 0;
    std::uint32_t background_ = 0;
    std::span<const SourceRecord> sources_;
    std::span<const SymbolRecord> symbols_;
    std::span<const TermRecord> terms_;
    std::span<const PostingRecord> postings_;
    std::string_view strings_;
    std::span<const std::uint8_t> index_;
    std::span<const std::uint64_t> pageSums_;
    std::string_view drawings_;
    std::shared_ptr<Checks> checks_;
    std::shared_ptr<MadeSymbols> made_;
    std::shared_ptr<const void> owner_;
    std::shared_ptr<const void> alignedCopy_;  // the bytes, when they had to be copied
};

}  // namespace nano
