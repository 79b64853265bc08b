#include "model/ModelFormat.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace nano {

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
    sections.symbols = sections.sources + count(28) * sizeof(SourceRecord);
    sections.terms = sections.symbols + count(32) * sizeof(SymbolRecord);
    sections.postings = sections.terms + count(36) * sizeof(TermRecord);
    sections.strings = sections.postings + count(40) * sizeof(PostingRecord);
    sections.pageSums = sections.strings + (count(44) + 7) / 8 * 8;
    sections.drawings = sections.pageSums + sections.indexPages() * sizeof(std::uint64_t);
    return sections;
}

std::uint64_t indexPageSum(const std::uint8_t* index, std::uint64_t indexBytes, std::uint64_t page) {
    const std::uint64_t from = page * kIndexPageBytes;
    return modelChecksum(index + from, std::min<std::uint64_t>(kIndexPageBytes, indexBytes - from));
}

void signIndex(std::uint8_t* file) {
    const ModelSections at = modelSections(file);
    for (std::uint64_t page = 0; page < at.indexPages(); ++page) {
        const std::uint64_t sum = indexPageSum(file + kModelHeaderBytes, at.pageSums - kModelHeaderBytes, page);
        std::memcpy(file + at.pageSums + page * sizeof sum, &sum, sizeof sum);
    }
    const std::uint64_t sum = modelChecksum(file + at.pageSums, at.drawings - at.pageSums);
    std::memcpy(file + 56, &sum, sizeof sum);
}

namespace {
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
}

void ModelChecksum::add(const std::uint8_t* bytes, std::size_t size) {
    // The lanes are kept in locals: stores to members could alias the bytes read.
    std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    std::uint64_t next = words_;
    const std::size_t words = size / 8;
    std::size_t w = 0;
    const auto addWord = [&](std::uint64_t word) {
        lanes[next % 4] = (lanes[next % 4] ^ word) * kMultiplier;
        ++next;
    };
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
        lanes[next % 4] = (lanes[next % 4] ^ tail) * kMultiplier;
    }
    std::copy(std::begin(lanes), std::end(lanes), std::begin(lanes_));
    words_ = next;
    size_ += size;
}

std::uint64_t ModelChecksum::result() const {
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
