#include "model/PartsModel.h"

#include "compose/Composition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace nano {

namespace {

bool usableSides(std::uint32_t pictureSide, std::uint32_t latentSide) {
    return std::find(std::begin(kLatentSides), std::end(kLatentSides), latentSide) != std::end(kLatentSides) &&
           pictureSide == latentSide * kPictureSidePerLatentSide;
}

bool usableFrame(const float frame[3]) {
    return std::isfinite(frame[0]) && std::isfinite(frame[1]) && std::isfinite(frame[2]) && frame[2] > 0.0f;
}

template <typename T>
T readAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Every table starts at a multiple of this in a model file.
constexpr std::size_t kTableAlignment = 8;
static_assert(alignof(SourceRecord) <= kTableAlignment && alignof(SymbolRecord) <= kTableAlignment &&
              alignof(TermRecord) <= kTableAlignment && alignof(PostingRecord) <= kTableAlignment &&
              sizeof(SourceRecord) % kTableAlignment == 0 && sizeof(SymbolRecord) % kTableAlignment == 0 &&
              sizeof(TermRecord) % kTableAlignment == 0 && sizeof(PostingRecord) % kTableAlignment == 0);

// count records of bytes at offset, read in place; the caller has checked the
// range, and the bytes start at a multiple of kTableAlignment.
template <typename T>
std::span<const T> recordsAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint32_t count) {
    return {reinterpret_cast<const T*>(bytes.data() + offset), count};
}

bool inStrings(StringRef ref, std::uint64_t stringBytes) {
    return std::uint64_t{ref.offset} + ref.length <= stringBytes;
}

bool usableSymbol(const SymbolRecord& symbol, std::uint32_t sourceCount, std::uint64_t stringBytes,
                  std::uint64_t drawingBytes) {
    return inStrings(symbol.name, stringBytes) && symbol.source < sourceCount &&
           static_cast<std::uint8_t>(symbol.kind) <= static_cast<std::uint8_t>(SymbolKind::Letters) &&
           symbol.drawingOffset <= drawingBytes && drawingBytes - symbol.drawingOffset >= symbol.drawingLength &&
           symbol.drawingLength != 0 && usableFrame(symbol.frame) &&
           (symbol.dominantPalette == kNoDominantPalette || symbol.dominantPalette < kPalettes.size());
}

// Whether every posting names one of symbolCount symbols with a strength in
// (0, 1]. The strength is judged by its bits, so that the loop has no branch and
// no float compare: a positive float's bits grow with it, and the bits of 0,
// negatives and NaNs all lie outside 1 .. those of 1.0.
bool postingsUsable(std::span<const PostingRecord> postings, std::uint32_t symbolCount) {
    constexpr std::uint32_t kOneBits = 0x3F800000;
    std::uint32_t faults = 0;
    for (const PostingRecord& posting : postings) {
        std::uint32_t strengthBits;
        std::memcpy(&strengthBits, &posting.strength, sizeof strengthBits);
        faults |= static_cast<std::uint32_t>(posting.symbol >= symbolCount) |
                  static_cast<std::uint32_t>(strengthBits - 1 >= kOneBits);
    }
    return faults == 0;
}

constexpr std::size_t kChunkBytes = PartsModel::kCheckedChunkBytes;

// The bytes of the index, a chunk at a time: in place, or read through
// readIndex into a buffer (a file read that way needs no page of the mapping).
class IndexChunks {
public:
    IndexChunks(std::span<const std::uint8_t> bytes, const PartsModel::IndexReader& readIndex)
        : bytes_(bytes), readIndex_(readIndex) {
        if (readIndex_) buffer_.resize(kChunkBytes / sizeof(std::uint64_t));
    }

    // size bytes at offset, inside the bytes and at most kChunkBytes; nothing when the read failed.
    std::optional<std::span<const std::uint8_t>> at(std::uint64_t offset, std::size_t size) {
        if (!readIndex_) return bytes_.subspan(offset, size);
        const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(buffer_.data()), size);
        if (!readIndex_(offset, into)) return std::nullopt;
        return into;
    }

private:
    std::span<const std::uint8_t> bytes_;
    const PartsModel::IndexReader& readIndex_;
    std::vector<std::uint64_t> buffer_;
};

// Sums the count records of a table at offset chunk by chunk, and hands each
// chunk's records (with the number of the first) to check until it returns a
// fault, kept in fault. False when a chunk could not be read.
template <typename T, typename Check>
bool sumTable(IndexChunks& chunks, ModelChecksum& sum, std::uint64_t offset, std::uint64_t count, std::string& fault,
              Check check) {
    constexpr std::size_t kPerChunk = kChunkBytes / sizeof(T);
    for (std::uint64_t first = 0; first < count; first += kPerChunk) {
        const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(kPerChunk, count - first));
        const auto bytes = chunks.at(offset + first * sizeof(T), records * sizeof(T));
        if (!bytes) return false;
        sum.add(bytes->data(), bytes->size());
        if (fault.empty()) fault = check(std::span<const T>(reinterpret_cast<const T*>(bytes->data()), records), first);
    }
    return true;
}

}  // namespace

std::optional<PartsModel> PartsModel::parse(std::span<const std::uint8_t> bytes, std::string& reason,
                                            const IndexReader& readIndex) {
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % kTableAlignment == 0)
        return parseAligned(bytes, reason, readIndex);
    auto copy = std::make_shared<std::vector<std::uint64_t>>((bytes.size() + 7) / 8);
    if (!bytes.empty()) std::memcpy(copy->data(), bytes.data(), bytes.size());
    auto model = parseAligned({reinterpret_cast<const std::uint8_t*>(copy->data()), bytes.size()}, reason, {});
    if (model) model->alignedCopy_ = std::move(copy);
    return model;
}

std::optional<PartsModel> PartsModel::parseAligned(std::span<const std::uint8_t> bytes, std::string& reason,
                                                   const IndexReader& readIndex) {
    if (bytes.size() < sizeof(kModelMagic) || std::memcmp(bytes.data(), kModelMagic, sizeof(kModelMagic)) != 0) {
        reason = "not a nano model (wrong magic)";
        return std::nullopt;
    }
    if (bytes.size() < kModelHeaderBytes) {
        reason = "truncated header";
        return std::nullopt;
    }
    const auto version = readAt<std::uint32_t>(bytes, 8);
    if (version != kModelVersion) {
        reason = "version " + std::to_string(version) + " is not supported (expected " +
                 std::to_string(kModelVersion) + ")";
        return std::nullopt;
    }
    PartsModel model;
    model.pictureSide_ = readAt<std::uint32_t>(bytes, 12);
    model.latentSide_ = readAt<std::uint32_t>(bytes, 16);
    model.background_ = readAt<std::uint32_t>(bytes, 20);
    const auto reserved = readAt<std::uint32_t>(bytes, 24);
    const auto sourceCount = readAt<std::uint32_t>(bytes, 28);
    const auto symbolCount = readAt<std::uint32_t>(bytes, 32);
    const auto termCount = readAt<std::uint32_t>(bytes, 36);
    const auto postingCount = readAt<std::uint32_t>(bytes, 40);
    const auto stringBytes = readAt<std::uint32_t>(bytes, 44);
    const auto drawingBytes = readAt<std::uint64_t>(bytes, 48);
    const auto checksum = readAt<std::uint64_t>(bytes, 56);
    if (!usableSides(model.pictureSide_, model.latentSide_) || reserved != 0 || (model.background_ >> 24) != 0 ||
        sourceCount == 0 || sourceCount > 0xFFFF) {
        reason = "corrupt header (sizes out of range)";
        return std::nullopt;
    }

    const ModelSections at = modelSections(bytes.data());
    const std::uint64_t drawingsAt = at.drawings;
    if (drawingsAt > bytes.size() || bytes.size() - drawingsAt < drawingBytes) {
        reason = "truncated (the file is shorter than its sections)";
        return std::nullopt;
    }
    if (bytes.size() - drawingsAt != drawingBytes) {
        reason = "corrupt (unexpected bytes after the drawings)";
        return std::nullopt;
    }
    model.sources_ = recordsAt<SourceRecord>(bytes, at.sources, sourceCount);
    model.symbols_ = recordsAt<SymbolRecord>(bytes, at.symbols, symbolCount);
    model.terms_ = recordsAt<TermRecord>(bytes, at.terms, termCount);
    model.postings_ = recordsAt<PostingRecord>(bytes, at.postings, postingCount);
    model.strings_ = std::string_view(reinterpret_cast<const char*>(bytes.data() + at.strings), stringBytes);
    model.drawings_ = std::string_view(reinterpret_cast<const char*>(bytes.data() + drawingsAt), drawingBytes);

    IndexChunks chunks(bytes, readIndex);
    ModelChecksum sum;
    // The first fault in the tables; the rest is still summed, as a checksum mismatch is reported first.
    std::string fault;
    const bool read =
        sumTable<SourceRecord>(chunks, sum, at.sources, sourceCount, fault,
                               [&](std::span<const SourceRecord> sources, std::size_t) -> std::string {
                                   for (const auto& source : sources)
                                       if (!inStrings(source.name, stringBytes) ||
                                           !inStrings(source.licence, stringBytes))
                                           return "corrupt source (name outside the strings)";
                                   return {};
                               }) &&
        sumTable<SymbolRecord>(chunks, sum, at.symbols, symbolCount, fault,
                               [&](std::span<const SymbolRecord> symbols, std::size_t first) -> std::string {
                                   for (std::size_t k = 0; k < symbols.size(); ++k) {
                                       const SymbolRecord& symbol = symbols[k];
                                       if (!usableSymbol(symbol, sourceCount, stringBytes, drawingBytes))
                                           return "corrupt symbol " + std::to_string(first + k) +
                                                  " (reference out of range)";
                                       if (symbol.kind == SymbolKind::Letters)
                                           model.lettersByName_.push_back(static_cast<std::uint32_t>(first + k));
                                   }
                                   return {};
                               }) &&
        sumTable<TermRecord>(chunks, sum, at.terms, termCount, fault,
                             [&, previous = std::string_view()](std::span<const TermRecord> terms,
                                                                std::size_t first) mutable -> std::string {
                                 for (std::size_t k = 0; k < terms.size(); ++k) {
                                     const TermRecord& term = terms[k];
                                     if (!inStrings(term.text, stringBytes) || term.firstPosting > postingCount ||
                                         postingCount - term.firstPosting < term.postingCount)
                                         return "corrupt term " + std::to_string(first + k) +
                                                " (reference out of range)";
                                     const std::string_view current(model.strings_.data() + term.text.offset,
                                                                    term.text.length);
                                     if (first + k > 0 && !(previous < current))
                                         return "corrupt word index (terms out of order)";
                                     previous = current;
                                 }
                                 return {};
                             }) &&
        sumTable<PostingRecord>(chunks, sum, at.postings, postingCount, fault,
                                [&](std::span<const PostingRecord> postings, std::size_t) -> std::string {
                                    return postingsUsable(postings, symbolCount)
                                               ? std::string()
                                               : "corrupt word index (posting out of range)";
                                }) &&
        sumTable<std::uint64_t>(chunks, sum, at.strings, (drawingsAt - at.strings) / 8, fault,
                                [](std::span<const std::uint64_t>, std::size_t) { return std::string(); });
    if (!read) {
        reason = "truncated (the index could not be read)";
        return std::nullopt;
    }
    if (sum.result() != checksum) {
        reason = "corrupt (index checksum mismatch)";
        return std::nullopt;
    }
    if (!fault.empty()) {
        reason = std::move(fault);
        return std::nullopt;
    }
    std::sort(model.lettersByName_.begin(), model.lettersByName_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return model.text(model.symbols_[a].name) < model.text(model.symbols_[b].name);
    });
    return model;
}

SourceInfo PartsModel::source(std::size_t i) const {
    return {text(sources_[i].name), text(sources_[i].licence)};
}

SymbolView PartsModel::symbol(std::size_t i) const {
    const SymbolRecord& record = symbols_[i];
    return {text(record.name),
            record.kind,
            (record.flags & kOutlineFlag) != 0,
            (record.flags & kGridFlag) != 0,
            record.source,
            drawings_.substr(record.drawingOffset, record.drawingLength),
            {record.frame[0], record.frame[1], record.frame[2]},
            record.inkLuminance / 255.0f,
            record.dominantPalette};
}

std::span<const PostingRecord> PartsModel::postings(std::string_view term) const {
    const auto found = std::lower_bound(terms_.begin(), terms_.end(), term,
                                        [&](const TermRecord& record, std::string_view wanted) {
                                            return text(record.text) < wanted;
                                        });
    if (found == terms_.end() || text(found->text) != term) return {};
    return postings_.subspan(found->firstPosting, found->postingCount);
}

std::optional<std::uint32_t> PartsModel::letters(std::string_view name) const {
    const auto found = std::lower_bound(lettersByName_.begin(), lettersByName_.end(), name,
                                        [&](std::uint32_t symbol, std::string_view wanted) {
                                            return text(symbols_[symbol].name) < wanted;
                                        });
    if (found == lettersByName_.end() || text(symbols_[*found].name) != name) return std::nullopt;
    return *found;
}

}  // namespace nano
