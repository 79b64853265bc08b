/*
 * Reads a model file lazily and checks each part before handing it out. open checks the header,
 * the section layout and the checksum of the page sums before anything else is read. After that,
 * loaded reads each page from the ModelBytes source on first use into one buffer and compares it
 * with its stored sum. It sets one bit per page that matched. record, text, drawing and postings
 * return pointers or views into that buffer only after loaded and the reference checks pass;
 * otherwise they return empty or placeholder values, and fail keeps the first fault for readFault.
 * Copies share Pages and MadeSymbols through shared pointers, so pages read and symbols added by
 * one copy serve all of them.
 */
#include "model/PartsModel.h"

#include "compose/Composition.h"
#include "model/DrawingCheck.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <iterator>
#include <mutex>

namespace nano {

namespace {

// A latent side is usable only if it is listed in kLatentSides, and the picture side must equal it
// times kPictureSidePerLatentSide exactly.
bool usableSides(std::uint32_t pictureSide, std::uint32_t latentSide) {
    return std::find(std::begin(kLatentSides), std::end(kLatentSides), latentSide) != std::end(kLatentSides) &&
           pictureSide == latentSide * kPictureSidePerLatentSide;
}

// isfinite rejects NaN and infinities in every coordinate, and the side must be strictly positive.
bool usableFrame(const float frame[3]) {
    return std::isfinite(frame[0]) && std::isfinite(frame[1]) && std::isfinite(frame[2]) && frame[2] > 0.0f;
}

// memcpy allows reads at any offset, including offsets that are not aligned for T.
template <typename T>
T readAt(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// These asserts hold records of every kind at multiples of 8 bytes. With the buffer held as 64-bit
// words, records laid back to back from a section start keep the alignment that record() and
// postings() rely on when they cast the bytes.
static_assert(alignof(SourceRecord) <= 8 && alignof(SymbolRecord) <= 8 && alignof(TermRecord) <= 8 &&
              alignof(PostingRecord) <= 8 && sizeof(SourceRecord) % 8 == 0 && sizeof(SymbolRecord) % 8 == 0 &&
              sizeof(TermRecord) % 8 == 0 && sizeof(PostingRecord) % 8 == 0);

// The sum is taken in 64 bits so it cannot wrap. Offset 0xFFFFFFFF with length 2 would wrap to 1
// in 32 bits, but here it correctly exceeds stringBytes.
bool inStrings(StringRef ref, std::uint64_t stringBytes) {
    return std::uint64_t{ref.offset} + ref.length <= stringBytes;
}

// Checks drawingOffset against drawingBytes before subtracting, so the remaining-length test
// cannot wrap. A drawing of zero length is refused, and any kind numbered past FaceGlyph is
// refused too.
bool usableSymbol(const SymbolRecord& symbol, std::uint32_t sourceCount, std::uint64_t stringBytes,
                  std::uint64_t drawingBytes) {
    return inStrings(symbol.name, stringBytes) && symbol.source < sourceCount &&
           static_cast<std::uint8_t>(symbol.kind) <= static_cast<std::uint8_t>(SymbolKind::FaceGlyph) &&
           symbol.drawingOffset <= drawingBytes && drawingBytes - symbol.drawingOffset >= symbol.drawingLength &&
           symbol.drawingLength != 0 && usableFrame(symbol.frame) &&
           (symbol.dominantPalette == kNoDominantPalette || symbol.dominantPalette < kPalettes.size());
}

// Uses the same compare-then-subtract order as usableSymbol. A term with zero postings at
// firstPosting == postingCount passes.
bool usableTerm(const TermRecord& term, std::uint64_t stringBytes, std::uint32_t postingCount) {
    return inStrings(term.text, stringBytes) && term.firstPosting <= postingCount &&
           postingCount - term.firstPosting >= term.postingCount;
}

// Whether every posting names one of symbolCount symbols with a strength in
// (0, 1]. The strength is judged by its bits, so that the loop has no branch and
// no float compare: a positive float's bits grow with it, and the bits of 0,
// negatives and NaNs all lie outside 1 .. those of 1.0.
bool postingsUsable(std::span<const PostingRecord> postings, std::uint32_t symbolCount) {
    // Worked cases for the bit test: 0.0f has bits 0, and 0 - 1 wraps to 0xFFFFFFFF, so it is a
    // fault. 1.0f has bits 0x3F800000, giving 0x3F7FFFFF, so it passes. Any negative float has the
    // sign bit set, so its bits minus 1 stay far above kOneBits.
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

// An empty SVG group is returned in place of a drawing that cannot be handed out. drawnSymbol
// relies on it being non-empty.
constexpr std::string_view kNoDrawing = "<g/>";

// What a symbol whose record cannot be read is drawn as.
const SymbolView kUnreadableSymbol{{}, SymbolKind::Mask, false, false, 0, kNoDrawing, {0.0f, 0.0f, 1.0f},
                                   0.0f, kNoDominantPalette};

constexpr const char* kPageSumsMismatch = "corrupt (page sums checksum mismatch)";
constexpr const char* kPageMismatch = "corrupt or changed since it was opened (page checksum mismatch)";
constexpr const char* kUnreadablePage = "changed since it was opened (a page can no longer be read)";
constexpr const char* kSourceFault = "corrupt source (name outside the strings)";
constexpr const char* kPostingFault = "corrupt word index (posting out of range)";

std::string symbolFault(std::size_t symbol) {
    return "corrupt symbol " + std::to_string(symbol) + " (reference out of range)";
}

std::string termFault(std::size_t term) { return "corrupt term " + std::to_string(term) + " (reference out of range)"; }

// Records per symbol whether drawingFault has passed or refused its drawing, so later reads skip
// the check or return kNoDrawing at once.
enum DrawingState : std::uint8_t { kUnchecked, kWithinSubset, kOutsideSubset };

}  // namespace

// Shared by every copy of a model. It holds the whole file's bytes at their own offsets, but only
// the header, the page sums and the pages whose bit in read is set are filled.
struct PartsModel::Pages {
    Pages(std::shared_ptr<const ModelBytes> from, std::size_t pages, std::size_t symbols)
        : source(std::move(from)),
          buffer(std::make_unique_for_overwrite<std::uint64_t[]>((source->size() + 7) / 8)),
          read((pages + 63) / 64),
          drawings(symbols) {}

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(buffer.get()); }

    std::shared_ptr<const ModelBytes> source;
    // The file's bytes, at their offsets; a page is filled when it is first read.
    std::unique_ptr<std::uint64_t[]> buffer;
    std::vector<std::atomic<std::uint64_t>> read;  // a bit for each page read that matched its sum
    std::vector<std::atomic<std::uint8_t>> drawings;  // a DrawingState for each symbol
    std::mutex lock;  // reading pages, and the fault
    std::atomic<bool> faulty{false};
    std::string fault;  // the first
    std::once_flag faceGlyphsFound;
    std::vector<std::uint32_t> faceGlyphs;
};

// Holds symbols added through addSymbol, after the file's own. byContent maps name, source and
// drawing to the index already given, so repeats are not stored twice.
struct PartsModel::MadeSymbols {
    std::mutex lock;
    std::deque<MadeSymbol> symbols;  // never moved: views of them stay valid
    std::map<std::tuple<std::string, std::uint16_t, std::string>, std::uint32_t> byContent;
};

std::optional<PartsModel> PartsModel::open(std::shared_ptr<const ModelBytes> bytes, std::string& reason) {
    const std::uint64_t size = bytes->size();
    // Zeroed and filled with at most kModelHeaderBytes, so a short file is judged on the bytes it
    // has.
    std::uint8_t header[kModelHeaderBytes] = {};
    const std::size_t headerBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, kModelHeaderBytes));
    if (!bytes->read(0, {header, headerBytes})) {
        reason = "cannot be read";
        return std::nullopt;
    }
    // The magic is checked before the length, so a short file that is not a model reports the
    // wrong magic rather than truncation.
    if (headerBytes < sizeof(kModelMagic) || std::memcmp(header, kModelMagic, sizeof(kModelMagic)) != 0) {
        reason = "not a nano model (wrong magic)";
        return std::nullopt;
    }
    if (headerBytes < kModelHeaderBytes) {
        reason = "truncated header";
        return std::nullopt;
    }
    const auto version = readAt<std::uint32_t>(header, 8);
    if (version != kModelVersion) {
        reason = "version " + std::to_string(version) + " is not supported (expected " +
                 std::to_string(kModelVersion) + ")";
        return std::nullopt;
    }
    PartsModel model;
    model.pictureSide_ = readAt<std::uint32_t>(header, 12);
    model.latentSide_ = readAt<std::uint32_t>(header, 16);
    model.background_ = readAt<std::uint32_t>(header, 20);
    model.sourceCount_ = readAt<std::uint32_t>(header, 28);
    model.symbolCount_ = readAt<std::uint32_t>(header, 32);
    model.termCount_ = readAt<std::uint32_t>(header, 36);
    model.postingCount_ = readAt<std::uint32_t>(header, 40);
    model.stringBytes_ = readAt<std::uint32_t>(header, 44);
    // The word at 24 must be zero and the background may use only the low 24 bits. The source
    // count must lie in 1..0xFFFF, since a symbol's source is held in 16 bits.
    if (!usableSides(model.pictureSide_, model.latentSide_) || readAt<std::uint32_t>(header, 24) != 0 ||
        (model.background_ >> 24) != 0 || model.sourceCount_ == 0 || model.sourceCount_ > 0xFFFF) {
        reason = "corrupt header (sizes out of range)";
        return std::nullopt;
    }

    const ModelSections at = modelSections(header);
    // The drawing length computed from the counts must match the one stored at 48. drawings is
    // compared with size before subtracting, so a huge offset cannot wrap the check.
    if (at.drawingBytes != readAt<std::uint64_t>(header, 48) || at.drawings > size ||
        size - at.drawings < at.drawingBytes) {
        reason = "truncated (the file is shorter than its sections)";
        return std::nullopt;
    }
    // The file must end exactly where the drawings end; trailing bytes are refused.
    if (size != at.end()) {
        reason = "corrupt (unexpected bytes after the drawings)";
        return std::nullopt;
    }
    model.at_ = at;
    const std::size_t pages = static_cast<std::size_t>(at.indexPages() + at.drawingPages());
    // Nothing but the header and the page sums is read here; every other page waits for loaded.
    model.pages_ = std::make_shared<Pages>(std::move(bytes), pages, model.symbolCount_);
    std::uint8_t* file = model.pages_->bytes();
    std::memcpy(file, header, kModelHeaderBytes);
    // The whole page-sums region, from pageSums up to drawings, is read now, since each later page
    // check looks up its sum there.
    if (!model.pages_->source->read(at.pageSums, {file + at.pageSums, at.drawings - at.pageSums})) {
        reason = "cannot be read";
        return std::nullopt;
    }
    // The page sums are trusted only after their own checksum matches the one at header offset 56.
    if (modelChecksum(file + at.pageSums, at.drawings - at.pageSums) != readAt<std::uint64_t>(header, 56)) {
        reason = kPageSumsMismatch;
        return std::nullopt;
    }
    // made_ is created only on success, so every returned model has both shared parts.
    model.made_ = std::make_shared<MadeSymbols>();
    return model;
}

std::optional<PartsModel> PartsModel::parse(std::span<const std::uint8_t> bytes, std::string& reason) {
    // Works on a copy of the bytes, so the caller's span need not outlive the model.
    auto model = open(ModelBytes::copyOf(bytes), reason);
    if (!model) return std::nullopt;
    if (std::string fault = model->checkWhole(); !fault.empty()) {
        reason = std::move(fault);
        return std::nullopt;
    }
    return model;
}

// Only the first reason is kept. The flag is set even when a reason was already held, so readFault
// can skip the lock whenever nothing failed.
void PartsModel::fail(std::string reason) const {
    const std::lock_guard lock(pages_->lock);
    if (pages_->fault.empty()) pages_->fault = std::move(reason);
    pages_->faulty.store(true, std::memory_order_release);
}

std::string PartsModel::readFault() const {
    if (!pages_->faulty.load(std::memory_order_acquire)) return {};
    const std::lock_guard lock(pages_->lock);
    return pages_->fault;
}

// An offset at or past drawings counts pages from the drawings section, after the index pages; any
// other offset counts from the end of the header. For example, 8 bytes starting 4 bytes before the
// end of the first page of a section span pages 0 and 1 of that section, and both must match.
bool PartsModel::loaded(std::uint64_t offset, std::size_t size) const {
    if (size == 0) return true;
    const bool drawing = offset >= at_.drawings;
    const std::uint64_t base = drawing ? at_.drawings : kModelHeaderBytes;
    const std::uint64_t end = drawing ? at_.end() : at_.pageSums;
    const std::uint64_t firstPage = drawing ? at_.indexPages() : 0;
    Pages& pages = *pages_;
    for (std::uint64_t page = (offset - base) / kPageBytes; page <= (offset + size - 1 - base) / kPageBytes; ++page) {
        const std::uint64_t number = firstPage + page;
        std::atomic<std::uint64_t>& word = pages.read[number / 64];
        const std::uint64_t bit = std::uint64_t{1} << (number % 64);
        // This acquire load pairs with the release fetch_or below, so a set bit guarantees the
        // page's bytes are visible without the lock.
        if (word.load(std::memory_order_acquire) & bit) continue;
        std::unique_lock lock(pages.lock);
        // The bit is checked again under the lock because another thread may have read the page
        // while this one waited.
        if (word.load(std::memory_order_relaxed) & bit) continue;
        const std::uint64_t from = base + page * kPageBytes;
        // The last page of a section is shorter, clipped to the section end.
        const std::span<std::uint8_t> into(pages.bytes() + from, std::min<std::uint64_t>(kPageBytes, end - from));
        const char* fault = nullptr;
        if (!pages.source->read(from, into))
            fault = kUnreadablePage;
        else if (modelChecksum(into.data(), into.size()) !=
                 readAt<std::uint64_t>(pages.bytes(), at_.pageSums + number * sizeof(std::uint64_t)))
            fault = kPageMismatch;
        // On a fault the page's bit stays clear, so a later call reads and checks that page again
        // instead of trusting it.
        if (fault) {
            if (pages.fault.empty()) pages.fault = fault;
            pages.faulty.store(true, std::memory_order_release);
            return false;
        }
        word.fetch_or(bit, std::memory_order_release);
    }
    return true;
}

template <typename T>
const T* PartsModel::record(std::uint64_t offset) const {
    // The pointer aims into the shared buffer and stays valid as long as some copy of the model
    // holds pages_.
    return loaded(offset, sizeof(T)) ? reinterpret_cast<const T*>(pages_->bytes() + offset) : nullptr;
}

std::string_view PartsModel::text(StringRef ref) const {
    // A reference outside the strings gives an empty view without recording a fault; the callers
    // decide whether that is one. A valid empty string also gives an empty view.
    if (!inStrings(ref, stringBytes_) || !loaded(at_.strings + ref.offset, ref.length)) return {};
    return {reinterpret_cast<const char*>(pages_->bytes() + at_.strings + ref.offset), ref.length};
}

SourceInfo PartsModel::source(std::size_t i) const {
    const auto* record = this->record<SourceRecord>(at_.sources + i * sizeof(SourceRecord));
    if (!record) return {};
    // Bad references are recorded as a fault, and text then returns empty views for them.
    if (!inStrings(record->name, stringBytes_) || !inStrings(record->licence, stringBytes_)) fail(kSourceFault);
    return {text(record->name), text(record->licence)};
}

SymbolView PartsModel::symbol(std::size_t i) const {
    // Indexes at or past the file's count name made symbols. The view points into the deque
    // element, which push_back never moves. Made symbols carry their drawing, and they are never
    // on the grid, have zero luminance and no dominant palette.
    if (i >= symbolCount_) {
        MadeSymbols& made = *made_;
        const std::lock_guard lock(made.lock);
        if (i - symbolCount_ >= made.symbols.size()) return kUnreadableSymbol;
        const MadeSymbol& symbol = made.symbols[i - symbolCount_];
        return {symbol.name, symbol.kind, symbol.outline, false, symbol.source, symbol.drawing, symbol.frame, 0.0f,
                kNoDominantPalette};
    }
    const auto* record = this->record<SymbolRecord>(at_.symbols + i * sizeof(SymbolRecord));
    if (!record) return kUnreadableSymbol;
    if (!usableSymbol(*record, sourceCount_, stringBytes_, at_.drawingBytes)) {
        fail(symbolFault(i));
        return kUnreadableSymbol;
    }
    // The drawing is left empty here. drawnSymbol fills it in, so listing symbols does not load
    // drawing pages.
    return {text(record->name),
            record->kind,
            (record->flags & kOutlineFlag) != 0,
            (record->flags & kGridFlag) != 0,
            record->source,
            {},
            {record->frame[0], record->frame[1], record->frame[2]},
            record->inkLuminance / 255.0f,
            record->dominantPalette};
}

SymbolView PartsModel::drawnSymbol(std::size_t i) const {
    SymbolView view = symbol(i);
    // Only a file symbol read successfully has an empty drawing at this point: kUnreadableSymbol
    // already holds kNoDrawing, and made symbols hold their own.
    if (view.drawing.empty() && i < symbolCount_) {
        const auto* record = this->record<SymbolRecord>(at_.symbols + i * sizeof(SymbolRecord));
        view.drawing = drawing(i, *record);
    }
    return view;
}

std::string_view PartsModel::drawing(std::size_t i, const SymbolRecord& record) const {
    std::atomic<std::uint8_t>& state = pages_->drawings[i];
    // A drawing already refused is not read again. A page mismatch, by contrast, leaves the state
    // unchecked, so a later call retries the page.
    if (state.load(std::memory_order_acquire) == kOutsideSubset) return kNoDrawing;
    const std::uint64_t offset = at_.drawings + record.drawingOffset;
    if (!loaded(offset, record.drawingLength)) return kNoDrawing;
    const std::string_view drawing(reinterpret_cast<const char*>(pages_->bytes() + offset), record.drawingLength);
    // Two threads may both find the state unchecked and both run drawingFault. The outcome they
    // store is the same either way.
    if (state.load(std::memory_order_acquire) == kUnchecked) {
        if (const std::string fault = drawingFault(drawing); !fault.empty()) {
            state.store(kOutsideSubset, std::memory_order_release);
            fail("corrupt symbol " + std::to_string(i) + " (drawing: " + fault + ")");
            return kNoDrawing;
        }
        state.store(kWithinSubset, std::memory_order_release);
    }
    return drawing;
}

std::string_view PartsModel::term(std::size_t i) const {
    const auto* record = this->record<TermRecord>(at_.terms + i * sizeof(TermRecord));
    return record ? text(record->text) : std::string_view();
}

// A lower-bound search over the terms, which the writer stores in ascending order. Each probe
// loads only the page of that term. Searching "d" among "a", "c", "e": middle 1 gives "c" < "d" so
// low = 2, then middle 2 gives "e" so high = 2, and "e" != "d" returns empty.
std::span<const PostingRecord> PartsModel::postings(std::string_view term) const {
    std::size_t low = 0, high = termCount_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const auto* record = this->record<TermRecord>(at_.terms + middle * sizeof(TermRecord));
        if (!record) return {};
        if (text(record->text) < term)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == termCount_) return {};
    const auto* found = record<TermRecord>(at_.terms + low * sizeof(TermRecord));
    if (!found || text(found->text) != term) return {};
    // The reference checks run only for the term found, since the search itself needs just its
    // text.
    if (!usableTerm(*found, stringBytes_, postingCount_)) {
        fail(termFault(low));
        return {};
    }
    const std::uint64_t offset = at_.postings + std::uint64_t{found->firstPosting} * sizeof(PostingRecord);
    if (!loaded(offset, found->postingCount * sizeof(PostingRecord))) return {};
    const std::span<const PostingRecord> named(reinterpret_cast<const PostingRecord*>(pages_->bytes() + offset),
                                               found->postingCount);
    // The postings are checked on every call, because unlike drawings no result is kept for them.
    if (!postingsUsable(named, symbolCount_)) {
        fail(kPostingFault);
        return {};
    }
    return named;
}

std::string PartsModel::checkWhole() const {
    // Loads and checks every index and drawing page first. Once that succeeds, the record pointers
    // below cannot come back null.
    if (!loaded(kModelHeaderBytes, at_.pageSums - kModelHeaderBytes) || !loaded(at_.drawings, at_.drawingBytes))
        return readFault();
    // These calls are made only for the faults they record; their results are discarded.
    for (std::size_t i = 0; i < sourceCount_; ++i) source(i);
    for (std::size_t i = 0; i < symbolCount_; ++i) drawnSymbol(i);
    std::string_view previous;
    // The loop stops at the first fault, so the one returned is the earliest found. The strict <
    // also refuses duplicate terms.
    for (std::size_t i = 0; i < termCount_ && readFault().empty(); ++i) {
        const auto* record = this->record<TermRecord>(at_.terms + i * sizeof(TermRecord));
        if (!usableTerm(*record, stringBytes_, postingCount_)) {
            fail(termFault(i));
        } else {
            const std::string_view current = text(record->text);
            if (i > 0 && !(previous < current)) fail("corrupt word index (terms out of order)");
            previous = current;
        }
    }
    // The postings are checked as one block here, since all their pages were loaded at the top.
    const std::span<const PostingRecord> postings(reinterpret_cast<const PostingRecord*>(pages_->bytes() + at_.postings),
                                                  postingCount_);
    if (!postingsUsable(postings, symbolCount_)) fail(kPostingFault);
    return readFault();
}

const std::vector<std::uint32_t>& PartsModel::faceGlyphs() const {
    Pages& pages = *pages_;
    // The list is built once per shared Pages, so all copies get the same one. Unreadable symbols
    // come back as Mask and are left out.
    std::call_once(pages.faceGlyphsFound, [&] {
        for (std::size_t i = 0; i < symbolCount_; ++i)
            if (symbol(i).kind == SymbolKind::FaceGlyph) pages.faceGlyphs.push_back(static_cast<std::uint32_t>(i));
    });
    return pages.faceGlyphs;
}

std::uint32_t PartsModel::addSymbol(MadeSymbol symbol) const {
    MadeSymbols& made = *made_;
    const std::lock_guard lock(made.lock);
    // Only the name, source and drawing form the key. A later symbol that matches on all three
    // gets the first one's index, and its own kind, frame and outline are dropped.
    auto key = std::make_tuple(symbol.name, symbol.source, symbol.drawing);
    if (const auto found = made.byContent.find(key); found != made.byContent.end()) return found->second;
    // Made symbols are numbered after the file's own. With 100 file symbols, the first made symbol
    // gets index 100.
    const auto index = static_cast<std::uint32_t>(symbolCount_ + made.symbols.size());
    made.symbols.push_back(std::move(symbol));
    made.byContent.emplace(std::move(key), index);
    return index;
}

}  // namespace nano
