#include "model/PartsModel.h"

#include "compose/Composition.h"
#include "model/WorkAside.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

// An index this large is checked on two threads (a model's is about 11 MB);
// a small one is not worth starting a thread for.
constexpr std::size_t kIndexBytesWorthAThread = std::size_t{1} << 20;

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

}  // namespace

std::optional<PartsModel> PartsModel::parse(std::span<const std::uint8_t> bytes, std::string& reason) {
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % kTableAlignment == 0) return parseAligned(bytes, reason);
    auto copy = std::make_shared<std::vector<std::uint64_t>>((bytes.size() + 7) / 8);
    if (!bytes.empty()) std::memcpy(copy->data(), bytes.data(), bytes.size());
    auto model = parseAligned({reinterpret_cast<const std::uint8_t*>(copy->data()), bytes.size()}, reason);
    if (model) model->alignedCopy_ = std::move(copy);
    return model;
}

std::optional<PartsModel> PartsModel::parseAligned(std::span<const std::uint8_t> bytes, std::string& reason) {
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

    // Every reference is checked against its section's size, so the tables can
    // be checked while the index is still being summed: the sum and the
    // postings on a second thread when the index is large.
    const std::span<const std::uint8_t> index = bytes.subspan(kModelHeaderBytes, drawingsAt - kModelHeaderBytes);
    std::uint64_t sum = 0;
    bool postingsUsable = false;
    std::string tablesFault;
    {
        const auto sumAndPostings = [&] {
            sum = modelChecksum(index.data(), index.size());
            postingsUsable = model.postingsUsable();
        };
        std::jthread aside;
        if (index.size() >= kIndexBytesWorthAThread)
            aside = startAside(sumAndPostings);
        else
            sumAndPostings();
        tablesFault = model.checkTables();
    }
    if (sum != checksum) {
        reason = "corrupt (index checksum mismatch)";
        return std::nullopt;
    }
    if (!tablesFault.empty()) {
        reason = std::move(tablesFault);
        return std::nullopt;
    }
    if (!postingsUsable) {
        reason = "corrupt word index (posting out of range)";
        return std::nullopt;
    }
    return model;
}

std::string PartsModel::checkTables() {
    const std::uint64_t stringBytes = strings_.size();
    const std::uint64_t drawingBytes = drawings_.size();
    for (const auto& source : sources_)
        if (!inStrings(source.name, stringBytes) || !inStrings(source.licence, stringBytes))
            return "corrupt source (name outside the strings)";
    for (std::uint32_t i = 0; i < symbols_.size(); ++i) {
        const SymbolRecord& symbol = symbols_[i];
        if (!inStrings(symbol.name, stringBytes) || symbol.source >= sources_.size() ||
            static_cast<std::uint8_t>(symbol.kind) > static_cast<std::uint8_t>(SymbolKind::Letters) ||
            symbol.drawingOffset > drawingBytes || drawingBytes - symbol.drawingOffset < symbol.drawingLength ||
            symbol.drawingLength == 0 || !usableFrame(symbol.frame) ||
            (symbol.dominantPalette != kNoDominantPalette && symbol.dominantPalette >= kPalettes.size()))
            return "corrupt symbol " + std::to_string(i) + " (reference out of range)";
        if (symbol.kind == SymbolKind::Letters) lettersByName_.push_back(i);
    }
    std::string_view previous;
    for (std::uint32_t t = 0; t < terms_.size(); ++t) {
        const TermRecord& term = terms_[t];
        if (!inStrings(term.text, stringBytes) || term.firstPosting > postings_.size() ||
            postings_.size() - term.firstPosting < term.postingCount)
            return "corrupt term " + std::to_string(t) + " (reference out of range)";
        const std::string_view current(strings_.data() + term.text.offset, term.text.length);
        if (t > 0 && !(previous < current)) return "corrupt word index (terms out of order)";
        previous = current;
    }
    std::sort(lettersByName_.begin(), lettersByName_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return text(symbols_[a].name) < text(symbols_[b].name);
    });
    return {};
}

bool PartsModel::postingsUsable() const {
    // Without a branch per posting, so that the loop is vectorised.
    const std::size_t symbolCount = symbols_.size();
    bool usable = true;
    for (const auto& posting : postings_)
        usable &= (posting.symbol < symbolCount) & (posting.strength > 0.0f) & (posting.strength <= 1.0f);
    return usable;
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
