#include "model/PartsModel.h"

#include "compose/Composition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <iterator>
#include <mutex>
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
           static_cast<std::uint8_t>(symbol.kind) <= static_cast<std::uint8_t>(SymbolKind::FaceGlyph) &&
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

bool usableTerm(const TermRecord& term, std::uint64_t stringBytes, std::uint32_t postingCount) {
    return inStrings(term.text, stringBytes) && term.firstPosting <= postingCount &&
           postingCount - term.firstPosting >= term.postingCount;
}

// Whether terms come in order of their texts, given a chunk of usable term
// records at a time. The texts of a chunk are read at once, like the index,
// when they lie within a chunk's size of each other (as a builder lays them
// out); otherwise where they lie.
class TermOrder {
public:
    TermOrder(std::span<const std::uint8_t> bytes, std::uint64_t stringsAt, std::string_view strings,
              const PartsModel::IndexReader& readIndex)
        : texts_(bytes, readIndex), stringsAt_(stringsAt), strings_(strings) {}

    // Whether terms are in order, after those given before.
    bool inOrder(std::span<const TermRecord> terms) {
        if (terms.empty()) return true;
        std::uint64_t from = strings_.size(), to = 0;
        for (const TermRecord& term : terms) {
            from = std::min<std::uint64_t>(from, term.text.offset);
            to = std::max<std::uint64_t>(to, std::uint64_t{term.text.offset} + term.text.length);
        }
        const char* texts = strings_.data();
        if (to - from <= kChunkBytes)
            if (const auto read = texts_.at(stringsAt_ + from, static_cast<std::size_t>(to - from)))
                texts = reinterpret_cast<const char*>(read->data()) - from;
        std::string_view previous = last_;
        for (const TermRecord& term : terms) {
            const std::string_view current(texts + term.text.offset, term.text.length);
            if (!first_ && !(previous < current)) return false;
            previous = current;
            first_ = false;
        }
        last_.assign(previous);
        return true;
    }

private:
    IndexChunks texts_;
    std::uint64_t stringsAt_;
    std::string_view strings_;
    std::string last_;  // the text of the last term given
    bool first_ = true;
};

// Sums the index page by page, given a piece at a time in order (every piece
// but the last a whole number of words), against the sums the file holds.
class PageSums {
public:
    PageSums(std::span<const std::uint64_t> expected, std::uint64_t indexBytes)
        : expected_(expected), indexBytes_(indexBytes) {}

    void add(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min<std::size_t>(size, kIndexPageBytes - inPage_);
            sum_.add(bytes, take);
            bytes += take;
            size -= take;
            inPage_ += take;
            summed_ += take;
            if (inPage_ == kIndexPageBytes || summed_ == indexBytes_) {
                matched_ = matched_ && page_ < expected_.size() && sum_.result() == expected_[page_];
                ++page_;
                sum_ = ModelChecksum();
                inPage_ = 0;
            }
        }
    }
    // Whether every page was given and matched its sum.
    bool matched() const { return matched_ && summed_ == indexBytes_ && page_ == expected_.size(); }

private:
    std::span<const std::uint64_t> expected_;
    std::uint64_t indexBytes_;
    ModelChecksum sum_;
    std::size_t inPage_ = 0;
    std::uint64_t summed_ = 0;
    std::size_t page_ = 0;
    bool matched_ = true;
};

// Sums the count records of a table at offset chunk by chunk, and hands each
// chunk's records (with the number of the first) to check until it returns a
// fault, kept in fault. False when a chunk could not be read.
template <typename T, typename Check>
bool sumTable(IndexChunks& chunks, PageSums& sums, std::uint64_t offset, std::uint64_t count, std::string& fault,
              Check check) {
    constexpr std::size_t kPerChunk = kChunkBytes / sizeof(T);
    for (std::uint64_t first = 0; first < count; first += kPerChunk) {
        const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(kPerChunk, count - first));
        const auto bytes = chunks.at(offset + first * sizeof(T), records * sizeof(T));
        if (!bytes) return false;
        sums.add(bytes->data(), bytes->size());
        if (fault.empty()) fault = check(std::span<const T>(reinterpret_cast<const T*>(bytes->data()), records), first);
    }
    return true;
}

// What a symbol whose record cannot be read is drawn as.
const SymbolView kUnreadableSymbol{{}, SymbolKind::Mask, false, false, 0, "<g/>", {0.0f, 0.0f, 1.0f},
                                   0.0f, kNoDominantPalette};

// The faults found in the index, named alike by the whole check and by the checks as it is read.
constexpr const char* kSumMismatch = "corrupt (index checksum mismatch)";
constexpr const char* kSourceFault = "corrupt source (name outside the strings)";
constexpr const char* kPostingFault = "corrupt word index (posting out of range)";

std::string symbolFault(std::size_t symbol) {
    return "corrupt symbol " + std::to_string(symbol) + " (reference out of range)";
}

std::string termFault(std::size_t term) { return "corrupt term " + std::to_string(term) + " (reference out of range)"; }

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

struct PartsModel::Checks {
    explicit Checks(std::size_t pages) : checked((pages + 63) / 64) {
        for (auto& word : checked) word.store(0, std::memory_order_relaxed);
    }

    std::vector<std::atomic<std::uint64_t>> checked;  // a bit for each index page that matched its sum
    std::atomic<bool> faulty{false};
    std::mutex faultLock;
    std::string fault;  // the first
    std::once_flag faceGlyphsFound;
    std::vector<std::uint32_t> faceGlyphs;
};

struct PartsModel::MadeSymbols {
    std::mutex lock;
    std::deque<MadeSymbol> symbols;  // never moved: views of them stay valid
    std::map<std::tuple<std::string, std::uint16_t, std::string>, std::uint32_t> byContent;
};

std::optional<PartsModel> PartsModel::laidOut(std::span<const std::uint8_t> bytes, std::string& reason) {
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
    const auto stringBytes = readAt<std::uint32_t>(bytes, 44);
    const auto drawingBytes = readAt<std::uint64_t>(bytes, 48);
    if (!usableSides(model.pictureSide_, model.latentSide_) || reserved != 0 || (model.background_ >> 24) != 0 ||
        sourceCount == 0 || sourceCount > 0xFFFF) {
        reason = "corrupt header (sizes out of range)";
        return std::nullopt;
    }

    const ModelSections at = modelSections(bytes.data());
    if (at.drawings > bytes.size() || bytes.size() - at.drawings < drawingBytes) {
        reason = "truncated (the file is shorter than its sections)";
        return std::nullopt;
    }
    if (bytes.size() - at.drawings != drawingBytes) {
        reason = "corrupt (unexpected bytes after the drawings)";
        return std::nullopt;
    }
    model.pageSums_ = recordsAt<std::uint64_t>(bytes, at.pageSums, static_cast<std::uint32_t>(at.indexPages()));
    if (modelChecksum(bytes.data() + at.pageSums, at.drawings - at.pageSums) != readAt<std::uint64_t>(bytes, 56)) {
        reason = kSumMismatch;
        return std::nullopt;
    }
    model.sources_ = recordsAt<SourceRecord>(bytes, at.sources, sourceCount);
    model.symbols_ = recordsAt<SymbolRecord>(bytes, at.symbols, readAt<std::uint32_t>(bytes, 32));
    model.terms_ = recordsAt<TermRecord>(bytes, at.terms, readAt<std::uint32_t>(bytes, 36));
    model.postings_ = recordsAt<PostingRecord>(bytes, at.postings, readAt<std::uint32_t>(bytes, 40));
    model.strings_ = std::string_view(reinterpret_cast<const char*>(bytes.data() + at.strings), stringBytes);
    model.index_ = bytes.subspan(kModelHeaderBytes, at.pageSums - kModelHeaderBytes);
    model.drawings_ = std::string_view(reinterpret_cast<const char*>(bytes.data() + at.drawings), drawingBytes);
    model.checks_ = std::make_shared<Checks>(model.pageSums_.size());
    model.made_ = std::make_shared<MadeSymbols>();
    return model;
}

std::string PartsModel::checkIndex(std::span<const std::uint8_t> bytes, const IndexReader& readIndex,
                                   std::vector<std::uint32_t>& faceGlyphs) const {
    const ModelSections at = modelSections(bytes.data());
    const auto sourceCount = static_cast<std::uint32_t>(sources_.size());
    const auto symbolCount = static_cast<std::uint32_t>(symbols_.size());
    const auto postingCount = static_cast<std::uint32_t>(postings_.size());
    const std::uint64_t stringBytes = strings_.size();
    const std::uint64_t drawingBytes = drawings_.size();
    IndexChunks chunks(bytes, readIndex);
    TermOrder order(bytes, at.strings, strings_, readIndex);
    PageSums sums(pageSums_, index_.size());
    // The first fault in the tables; the rest is still summed, as a sum mismatch is reported first.
    std::string fault;
    const bool read =
        sumTable<SourceRecord>(chunks, sums, at.sources, sourceCount, fault,
                               [&](std::span<const SourceRecord> sources, std::size_t) -> std::string {
                                   for (const auto& source : sources)
                                       if (!inStrings(source.name, stringBytes) ||
                                           !inStrings(source.licence, stringBytes))
                                           return kSourceFault;
                                   return {};
                               }) &&
        sumTable<SymbolRecord>(chunks, sums, at.symbols, symbolCount, fault,
                               [&](std::span<const SymbolRecord> symbols, std::size_t first) -> std::string {
                                   for (std::size_t k = 0; k < symbols.size(); ++k) {
                                       const SymbolRecord& symbol = symbols[k];
                                       if (!usableSymbol(symbol, sourceCount, stringBytes, drawingBytes))
                                           return symbolFault(first + k);
                                       if (symbol.kind == SymbolKind::FaceGlyph)
                                           faceGlyphs.push_back(static_cast<std::uint32_t>(first + k));
                                   }
                                   return {};
                               }) &&
        sumTable<TermRecord>(chunks, sums, at.terms, terms_.size(), fault,
                             [&](std::span<const TermRecord> terms, std::size_t first) -> std::string {
                                 std::size_t usable = 0;
                                 while (usable < terms.size() && usableTerm(terms[usable], stringBytes, postingCount))
                                     ++usable;
                                 if (!order.inOrder(terms.first(usable)))
                                     return "corrupt word index (terms out of order)";
                                 if (usable < terms.size())
                                     return termFault(first + usable);
                                 return {};
                             }) &&
        sumTable<PostingRecord>(chunks, sums, at.postings, postingCount, fault,
                                [&](std::span<const PostingRecord> postings, std::size_t) -> std::string {
                                    return postingsUsable(postings, symbolCount) ? std::string() : kPostingFault;
                                }) &&
        sumTable<std::uint64_t>(chunks, sums, at.strings, (at.pageSums - at.strings) / 8, fault,
                                [](std::span<const std::uint64_t>, std::size_t) { return std::string(); });
    if (!read) return "truncated (the index could not be read)";
    if (!sums.matched()) return kSumMismatch;
    return fault;
}

std::optional<PartsModel> PartsModel::parseAligned(std::span<const std::uint8_t> bytes, std::string& reason,
                                                   const IndexReader& readIndex) {
    auto model = laidOut(bytes, reason);
    if (!model) return std::nullopt;
    std::vector<std::uint32_t> faceGlyphs;
    if (std::string fault = model->checkIndex(bytes, readIndex, faceGlyphs); !fault.empty()) {
        reason = std::move(fault);
        return std::nullopt;
    }
    Checks& checks = *model->checks_;
    for (auto& word : checks.checked) word.store(~std::uint64_t{0}, std::memory_order_relaxed);
    std::call_once(checks.faceGlyphsFound, [&] { checks.faceGlyphs = std::move(faceGlyphs); });
    return model;
}

std::optional<PartsModel> PartsModel::open(std::span<const std::uint8_t> bytes, std::string& reason) {
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % kTableAlignment != 0) return parse(bytes, reason);
    return laidOut(bytes, reason);
}

std::string PartsModel::indexFault() const {
    if (!checks_->faulty.load(std::memory_order_acquire)) return {};
    const std::lock_guard lock(checks_->faultLock);
    return checks_->fault;
}

void PartsModel::fail(std::string reason) const {
    const std::lock_guard lock(checks_->faultLock);
    if (checks_->fault.empty()) checks_->fault = std::move(reason);
    checks_->faulty.store(true, std::memory_order_release);
}

bool PartsModel::readable(const void* at, std::size_t size) const {
    if (size == 0) return true;
    const auto from = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - index_.data());
    for (std::size_t page = from / kIndexPageBytes; page <= (from + size - 1) / kIndexPageBytes; ++page) {
        std::atomic<std::uint64_t>& word = checks_->checked[page / 64];
        const std::uint64_t bit = std::uint64_t{1} << (page % 64);
        if (word.load(std::memory_order_relaxed) & bit) continue;
        if (indexPageSum(index_.data(), index_.size(), page) != pageSums_[page]) {
            fail(kSumMismatch);
            return false;
        }
        word.fetch_or(bit, std::memory_order_relaxed);
    }
    return true;
}

std::string_view PartsModel::text(StringRef ref) const {
    if (!inStrings(ref, strings_.size())) return {};
    const std::string_view text = strings_.substr(ref.offset, ref.length);
    return readable(text.data(), text.size()) ? text : std::string_view();
}

SourceInfo PartsModel::source(std::size_t i) const {
    const SourceRecord& record = sources_[i];
    if (!readable(&record, sizeof record)) return {};
    if (!inStrings(record.name, strings_.size()) || !inStrings(record.licence, strings_.size()))
        fail(kSourceFault);
    return {text(record.name), text(record.licence)};
}

SymbolView PartsModel::symbol(std::size_t i) const {
    if (i >= symbols_.size()) {
        MadeSymbols& made = *made_;
        const std::lock_guard lock(made.lock);
        if (i - symbols_.size() >= made.symbols.size()) return kUnreadableSymbol;
        const MadeSymbol& symbol = made.symbols[i - symbols_.size()];
        return {symbol.name, symbol.kind, false, false, symbol.source, symbol.drawing, symbol.frame, 0.0f,
                kNoDominantPalette};
    }
    const SymbolRecord& record = symbols_[i];
    if (!readable(&record, sizeof record)) return kUnreadableSymbol;
    if (!usableSymbol(record, static_cast<std::uint32_t>(sources_.size()), strings_.size(), drawings_.size())) {
        fail(symbolFault(i));
        return kUnreadableSymbol;
    }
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

std::string_view PartsModel::term(std::size_t i) const {
    return readable(&terms_[i], sizeof(TermRecord)) ? text(terms_[i].text) : std::string_view();
}

std::span<const PostingRecord> PartsModel::postings(std::string_view term) const {
    const auto found = std::lower_bound(terms_.begin(), terms_.end(), term,
                                        [&](const TermRecord& record, std::string_view wanted) {
                                            return readable(&record, sizeof record) && text(record.text) < wanted;
                                        });
    if (found == terms_.end() || !readable(&*found, sizeof(TermRecord)) || text(found->text) != term) return {};
    if (!usableTerm(*found, strings_.size(), static_cast<std::uint32_t>(postings_.size()))) {
        fail(termFault(static_cast<std::size_t>(found - terms_.begin())));
        return {};
    }
    const auto named = postings_.subspan(found->firstPosting, found->postingCount);
    if (!readable(named.data(), named.size_bytes())) return {};
    if (!postingsUsable(named, static_cast<std::uint32_t>(symbols_.size()))) {
        fail(kPostingFault);
        return {};
    }
    return named;
}

const std::vector<std::uint32_t>& PartsModel::faceGlyphs() const {
    Checks& checks = *checks_;
    std::call_once(checks.faceGlyphsFound, [&] {
        for (std::size_t i = 0; i < symbols_.size(); ++i)
            if (symbol(i).kind == SymbolKind::FaceGlyph) checks.faceGlyphs.push_back(static_cast<std::uint32_t>(i));
    });
    return checks.faceGlyphs;
}

std::uint32_t PartsModel::addSymbol(MadeSymbol symbol) const {
    MadeSymbols& made = *made_;
    const std::lock_guard lock(made.lock);
    auto key = std::make_tuple(symbol.name, symbol.source, symbol.drawing);
    if (const auto found = made.byContent.find(key); found != made.byContent.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(symbols_.size() + made.symbols.size());
    made.symbols.push_back(std::move(symbol));
    made.byContent.emplace(std::move(key), index);
    return index;
}

}  // namespace nano
