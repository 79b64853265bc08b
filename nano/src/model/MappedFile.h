#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace nano {

// A whole file mapped read-only, and kept open so that parts of it can also be
// read without the mapping; unmapped and closed when destroyed.
class MappedFile {
public:
    // Null when the file cannot be opened or mapped (an empty file maps to no bytes).
    static std::shared_ptr<MappedFile> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Fills into with the file's bytes at offset, read from the file: bytes read
    // once need no page of the mapping set up for them. False when they cannot be read.
    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    MappedFile(const std::uint8_t* data, std::size_t size, int descriptor)
        : data_(data), size_(size), descriptor_(descriptor) {}

    const std::uint8_t* data_;
    std::size_t size_;
    int descriptor_;
};

}  // namespace nano
