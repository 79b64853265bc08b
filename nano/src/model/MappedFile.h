#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace nano {

// A whole file in memory, read-only: mapped, so that pages are read when first
// used, except for a leading part that is read in at once (see readIn).
// Released when destroyed.
class MappedFile {
public:
    // Null when the file cannot be opened or mapped (an empty file maps to no bytes).
    static std::shared_ptr<MappedFile> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Reads at least the first `leading` bytes into memory backed by huge pages,
    // in place of their mapping: for bytes that are all read right away, the
    // page-by-page mapping (a fault and a page table entry per 4 KiB) costs more
    // than reading them. Keeps the mapping where the system has no huge pages
    // or the read fails; the bytes stay the same either way.
    void readIn(std::size_t leading);

private:
    MappedFile(const std::uint8_t* data, std::size_t size, int descriptor)
        : data_(data), size_(size), descriptor_(descriptor) {}

    const std::uint8_t* data_;
    std::size_t size_;
    int descriptor_;
};

}  // namespace nano
