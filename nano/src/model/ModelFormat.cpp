/*
 * Works out where each section of a model file starts from the counts in its header, and seals a
 * finished file. signPages computes a checksum for each page of the index and the drawings, stores
 * them in the page-sum table, and then writes a checksum of that table into the header.
 * ModelChecksum is the underlying four-lane sum; it can take bytes in pieces and gives the same
 * result as modelChecksum over the whole run.
 */
#include "model/ModelFormat.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace nano {

// Records and header fields are memcpy'd or read in place, which matches the file only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "model files are read in place");

ModelSections modelSections(const std::uint8_t* header) {
    const auto count = [&](std::size_t at) {
        std::uint32_t value;
        std::memcpy(&value, header + at, sizeof value);
        return std::uint64_t{value};
    };
    // Every count is at most 2^32 records of at most 40 bytes, so the sums cannot overflow.
    ModelSections sections{};
    sections.sources = kModelHeaderBytes;
    // Example: S = 2 and N = 3 give symbols at 64 + 2 * 16 = 96 and terms at 96 + 3 * 40 = 216.
    sections.symbols = sections.sources + count(28) * sizeof(SourceRecord);
    sections.terms = sections.symbols + count(32) * sizeof(SymbolRecord);
    sections.postings = sections.terms + count(36) * sizeof(TermRecord);
    sections.strings = sections.postings + count(40) * sizeof(PostingRecord);
    // String bytes are padded to 8, so 13 bytes take 16.
    sections.pageSums = sections.strings + (count(44) + 7) / 8 * 8;
    std::memcpy(&sections.drawingBytes, header + 48, sizeof sections.drawingBytes);
    // At most 2^61 drawing bytes keep the sums below from overflowing; a larger
    // count is refused as a file shorter than its sections.
    sections.drawingBytes = std::min<std::uint64_t>(sections.drawingBytes, std::uint64_t{1} << 61);
    // One u64 per page. For example, 5000 bytes of index make 2 pages and 4096 drawing bytes make
    // 1, so drawings start 24 bytes after pageSums.
    sections.drawings = sections.pageSums + (sections.indexPages() + sections.drawingPages()) * sizeof(std::uint64_t);
    return sections;
}

void signPages(std::uint8_t* file) {
    const ModelSections at = modelSections(file);
    std::uint8_t* sums = file + at.pageSums;
    // Writes one sum per page in file order, the last page possibly shorter; a region of size 0
    // adds none.
    const auto signRegion = [&](std::uint64_t from, std::uint64_t size) {
        for (std::uint64_t page = 0; page * kPageBytes < size; ++page) {
            const std::uint64_t sum =
                modelChecksum(file + from + page * kPageBytes, std::min<std::uint64_t>(kPageBytes, size - page * kPageBytes));
            std::memcpy(sums, &sum, sizeof sum);
            sums += sizeof sum;
        }
    };
    signRegion(kModelHeaderBytes, at.pageSums - kModelHeaderBytes);
    signRegion(at.drawings, at.drawingBytes);
    // Run after both regions are signed, because it covers the sums just written.
    const std::uint64_t sum = modelChecksum(file + at.pageSums, at.drawings - at.pageSums);
    std::memcpy(file + 56, &sum, sizeof sum);
}

namespace {
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
}

void ModelChecksum::add(const std::uint8_t* bytes, std::size_t size) {
    // The lanes are kept in locals: stores to members could alias the bytes read.
    std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    // The global word index carries across calls, so each word lands in the same lane however the
    // bytes are split into pieces.
    std::uint64_t next = words_;
    const std::size_t words = size / 8;
    std::size_t w = 0;
    const auto addWord = [&](std::uint64_t word) {
        lanes[next % 4] = (lanes[next % 4] ^ word) * kMultiplier;
        ++next;
    };
    // Brings the word index up to lane 0. For example, after 5 earlier words, a 10-word piece goes
    // 3 words here, one block of 4 and 3 after.
    for (; w < words && next % 4 != 0; ++w) {
        std::uint64_t word;
        std::memcpy(&word, bytes + w * 8, 8);
        addWord(word);
    }
    for (; w + 4 <= words; w += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes + (w + lane) * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * kMultiplier;
        }
        next += 4;
    }
    for (; w < words; ++w) {
        std::uint64_t word;
        std::memcpy(&word, bytes + w * 8, 8);
        addWord(word);
    }
    if (size % 8 != 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + words * 8, size % 8);
        // The zero-padded tail does not advance the word index, which is why only the last piece
        // may end part-way through a word.
        lanes[next % 4] = (lanes[next % 4] ^ tail) * kMultiplier;
    }
    std::copy(std::begin(lanes), std::end(lanes), std::begin(lanes_));
    words_ = next;
    size_ += size;
}

std::uint64_t ModelChecksum::result() const {
    // Seeding with the total byte count makes a zero-padded tail differ from a real zero byte. For
    // example, 3 bytes and the same 3 plus one zero byte give different results.
    std::uint64_t result = size_;
    for (std::uint64_t lane : lanes_) result = ((result ^ lane) * kMultiplier) ^ (lane >> 29);
    return result;
}

std::uint64_t modelChecksum(const std::uint8_t* bytes, std::size_t size) {
    ModelChecksum checksum;
    checksum.add(bytes, size);
    return checksum.result();
}

}  // namespace nano
