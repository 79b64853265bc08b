#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace nano {

// A whole file mapped read-only; unmapped when destroyed.
class MappedFile {
public:
    // Null when the file cannot be opened or mapped (an empty file maps to no bytes).
    static std::shared_ptr<MappedFile> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace nano
