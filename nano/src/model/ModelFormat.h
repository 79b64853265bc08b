#pragma once

// The nano model file ("nano.ckpt"): the parts icons are composed from, their
// sources and licences, a word index and the parts' drawings. All integers
// are little-endian and every section starts 8-byte aligned, so that the
// tables can be read where they lie.
//
//   offset size  field
//   0      8     magic "NANOICON"
//   8      4     u32 version, kModelVersion
//   12     4     u32 picture side in pixels (128): compositions are drawn at this
//                side and area-averaged to the sampling space
//   16     4     u32 latent side (16): the sampling space is latent side squared
//                x 3; the picture side is kPictureSidePerLatentSide times it
//   20     4     u32 background colour 0x00RRGGBB outside the tile
//   24     4     u32 reserved, 0
//   28     4     u32 source count S
//   32     4     u32 symbol count N
//   36     4     u32 term count T
//   40     4     u32 posting count P
//   44     4     u32 string bytes B
//   48     8     u64 drawing bytes X
//   56     8     u64 checksum (modelChecksum) of the page sums
//   64           the index, from here to the page sums:
//                sources: S x SourceRecord
//                symbols: N x SymbolRecord
//                terms: T x TermRecord, sorted by their text (bytewise), no repeats
//                postings: P x PostingRecord
//                strings: B bytes of UTF-8, padded with zeros to a multiple of 8
//                page sums: a u64 modelChecksum of each kPageBytes of the index
//                in turn, then of each kPageBytes of the drawings (the last
//                page of each may be shorter)
//                drawings: X bytes of UTF-8 SVG content, one run per symbol.
//
// A symbol's drawing is SVG content (elements, no root) in its own
// coordinates, of the subset DrawingCheck.h names; its frame is the square of
// those coordinates that fills a symbol's box in a composition, fitted so
// every symbol has the same visual size. A colour symbol brings its own
// colours, a mask or letters symbol is painted in currentColor. Element ids
// in a drawing are unique in the model.
//
// A face glyph is one character of a typeface (its source): named by the
// character (UTF-8), its outline painted in currentColor in font units, y
// pointing down, the origin on the baseline at the pen position; its frame is
// {0, minus the face's units per em, the glyph's advance}. Face glyphs are
// never drawn alone: text is set from them while the model is used.
//
// Strings are (offset, length) pairs into the string bytes. A reader refuses a
// file with another magic or version, sizes out of range, a length other than
// the sections add up to, or page sums that do not match their checksum; and,
// where it reads them, pages that do not match their sums, references outside
// their section, unsorted terms and drawings outside the subset.

#include <cstddef>
#include <cstdint>

namespace nano {

inline constexpr char kModelMagic[8] = {'N', 'A', 'N', 'O', 'I', 'C', 'O', 'N'};
inline constexpr std::uint32_t kModelVersion = 5;
// The sides the engine works at: latent side 4, 8 or 16, the picture 8 times it.
inline constexpr std::uint32_t kPictureSidePerLatentSide = 8;
inline constexpr std::uint32_t kLatentSides[] = {4, 8, 16};
inline constexpr std::size_t kModelHeaderBytes = 64;
inline constexpr std::size_t kPageBytes = 4096;

struct StringRef {
    std::uint32_t offset;
    std::uint32_t length;
};

// Where a symbol comes from: "Noto Color Emoji", and its SPDX licence id.
struct SourceRecord {
    StringRef name;
    StringRef licence;
};

enum class SymbolKind : std::uint8_t {
    Colour = 0,  // drawn in its own colours (an emoji)
    Mask = 1,    // a shape drawn in a colour of the composition (a glyph)
    Letters = 2, // text set from a face's glyphs, drawn like a mask
    FaceGlyph = 3, // one character of a typeface, see above
};

enum SymbolFlag : std::uint8_t {
    kOutlineFlag = 1,  // drawn as strokes ("outline" style)
    kGridFlag = 2,     // drawn on a 24-unit grid (0 0 24 24) with strokes on whole units
};

inline constexpr std::uint8_t kNoDominantPalette = 0xFF;

struct SymbolRecord {
    StringRef name;         // "pizza", "shopping-cart", "A" for a face glyph
    std::uint64_t drawingOffset;  // into the drawing section
    std::uint32_t drawingLength;
    std::uint16_t source;
    SymbolKind kind;
    std::uint8_t flags;     // SymbolFlag bits
    float frame[3];         // left, top and side of the symbol's frame, in its coordinates
    std::uint8_t inkLuminance;  // mean relative luminance of a colour symbol's ink, 0..255
    std::uint8_t dominantPalette;  // of a colour symbol (see SymbolColours.h), or kNoDominantPalette
    std::uint8_t reserved[2];
};

// A folded phrase ("shopping cart") and the symbols it names.
struct TermRecord {
    StringRef text;
    std::uint32_t firstPosting;
    std::uint32_t postingCount;
};

// How strongly a term names a symbol: 1 for its name, less for keywords and tags.
struct PostingRecord {
    std::uint32_t symbol;
    float strength;
};

static_assert(sizeof(SourceRecord) == 16 && sizeof(SymbolRecord) == 40 && sizeof(TermRecord) == 16 &&
              sizeof(PostingRecord) == 8);

// Where the sections of a model file start, from the counts in its header
// (kModelHeaderBytes bytes), unchecked. The index ends where the page sums start.
struct ModelSections {
    std::uint64_t sources, symbols, terms, postings, strings, pageSums, drawings, drawingBytes;

    std::uint64_t indexPages() const { return (pageSums - kModelHeaderBytes + kPageBytes - 1) / kPageBytes; }
    std::uint64_t drawingPages() const { return (drawingBytes + kPageBytes - 1) / kPageBytes; }
    std::uint64_t end() const { return drawings + drawingBytes; }
};
ModelSections modelSections(const std::uint8_t* header);

// Writes the page sums of a whole model file whose header, index and
// drawings are in place, and their checksum into the header.
void signPages(std::uint8_t* file);

// Four interleaved lanes over 8-byte little-endian words (the tail zero-padded):
// lane = (lane ^ word) * 0x9E3779B97F4A7C15; the result mixes the lanes and the length.
std::uint64_t modelChecksum(const std::uint8_t* bytes, std::size_t size);

// The same sum over bytes added piece by piece; every piece but the last is
// a whole number of words.
class ModelChecksum {
public:
    void add(const std::uint8_t* bytes, std::size_t size);
    std::uint64_t result() const;

private:
    std::uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                               0x082EFA98EC4E6C89ull};
    std::uint64_t words_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace nano
