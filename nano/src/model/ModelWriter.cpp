/*
 * Builds the bytes of a model file in the layout PartsModel reads. serializeModel first gathers
 * the index in one sink: source records, symbol records, term records, postings, then the strings
 * they all refer to. Next it writes a header with the counts and section sizes and appends the
 * index. It then pads to where modelSections puts the drawings, appends each symbol's drawing in
 * symbol order, and signs the pages. writeModel writes those bytes to a file.
 */
#include "model/ModelWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace nano {

namespace {

// Appends the raw bytes of each value in memory order, so a record keeps the same layout it has
// when PartsModel casts the bytes back.
class ByteSink {
public:
    template <typename T>
    void put(const T& value) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    void putBytes(const void* data, std::size_t size) {
        const auto* raw = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), raw, raw + size);
    }

    std::vector<std::uint8_t> bytes;
};

// Appends each string with no separator and no sharing of repeats. An empty string gets length 0
// at the current end.
class StringTable {
public:
    StringRef add(const std::string& text) {
        const StringRef ref{static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(text.size())};
        bytes += text;
        return ref;
    }

    std::string bytes;
};

}  // namespace

std::vector<std::uint8_t> serializeModel(const ModelContent& content) {
    StringTable strings;
    ByteSink index;
    for (const auto& source : content.sources) {
        const StringRef name = strings.add(source.name);
        index.put(SourceRecord{name, strings.add(source.licence)});
    }
    std::uint64_t drawingBytes = 0;
    for (const auto& symbol : content.symbols) {
        SymbolRecord record{};
        record.name = strings.add(symbol.name);
        // Drawing offsets count from the start of the drawings section, and the drawings are
        // appended later in this same order. For drawings of 10 and 7 bytes, the offsets are 0 and
        // 10 and drawingBytes ends at 17.
        record.drawingOffset = drawingBytes;
        record.drawingLength = static_cast<std::uint32_t>(symbol.drawing.size());
        record.source = symbol.source;
        record.kind = symbol.kind;
        record.flags = static_cast<std::uint8_t>((symbol.outline ? kOutlineFlag : 0) | (symbol.onGrid ? kGridFlag : 0));
        record.frame[0] = symbol.frame.left;
        record.frame[1] = symbol.frame.top;
        record.frame[2] = symbol.frame.side;
        // Scales to a byte after clamping. For example, 0.5 gives lround(127.5) = 128, which
        // PartsModel reads back as 128 / 255, about 0.502.
        record.inkLuminance =
            static_cast<std::uint8_t>(std::lround(std::clamp(symbol.inkLuminance, 0.0f, 1.0f) * 255.0f));
        record.dominantPalette = symbol.dominantPalette;
        index.put(record);
        drawingBytes += symbol.drawing.size();
    }
    // A term's postings begin where the previous term's end, because the postings are written
    // below in the same map order. Terms with 2 and 3 postings get firstPosting 0 and 2, and
    // postingCount ends at 5.
    std::uint32_t postingCount = 0;
    // std::map yields the terms in ascending order. checkWhole requires this order, and the binary
    // search in PartsModel::postings depends on it.
    for (const auto& [text, postings] : content.terms) {
        index.put(TermRecord{strings.add(text), postingCount, static_cast<std::uint32_t>(postings.size())});
        postingCount += static_cast<std::uint32_t>(postings.size());
    }
    for (const auto& [text, postings] : content.terms)
        for (const auto& [symbol, strength] : postings) index.put(PostingRecord{symbol, strength});
    const auto stringBytes = static_cast<std::uint32_t>(strings.bytes.size());
    // Pads the strings to a multiple of 8 bytes, while the header keeps the unpadded length. For
    // example, 13 bytes of text become 16 bytes here, and stringBytes stays 13.
    strings.bytes.resize((strings.bytes.size() + 7) / 8 * 8, '\0');
    index.putBytes(strings.bytes.data(), strings.bytes.size());

    ByteSink header;
    // The order of these puts must match the offsets PartsModel::open reads: version at 8, sides
    // at 12 and 16, background at 20, the zero word at 24, the counts from 28 to 44, drawingBytes
    // at 48 and the checksum at 56.
    header.putBytes(kModelMagic, sizeof(kModelMagic));
    header.put(kModelVersion);
    header.put(content.pictureSide);
    header.put(content.latentSide);
    header.put(content.background);
    header.put(std::uint32_t{0});
    header.put(static_cast<std::uint32_t>(content.sources.size()));
    header.put(static_cast<std::uint32_t>(content.symbols.size()));
    header.put(static_cast<std::uint32_t>(content.terms.size()));
    header.put(postingCount);
    header.put(stringBytes);
    header.put(drawingBytes);
    header.put(std::uint64_t{0});  // the page sums' checksum, by signPages
    header.putBytes(index.bytes.data(), index.bytes.size());
    // Grows the bytes to the drawings offset that modelSections derives from the header just
    // written. The zero bytes added include the room between pageSums and drawings, where the page
    // sums go.
    header.bytes.resize(modelSections(header.bytes.data()).drawings);

    for (const auto& symbol : content.symbols) header.putBytes(symbol.drawing.data(), symbol.drawing.size());
    signPages(header.bytes.data());
    return std::move(header.bytes);
}

bool writeModel(const ModelContent& content, const std::string& path) {
    const std::vector<std::uint8_t> bytes = serializeModel(content);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Returns false if the file could not be opened or the write failed, since the stream's fail
    // state then makes flush report false.
    return static_cast<bool>(file.flush());
}

}  // namespace nano
