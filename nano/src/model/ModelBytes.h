#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace nano {

// Where a model's bytes are read from: an open file, read with pread (never
// mapped, so a file rewritten or cut short while it is open makes a read fail
// or give other bytes, never a fault), or a copy in memory.
class ModelBytes {
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::shared_ptr<const ModelBytes> openFile(const std::string& path);
    static std::shared_ptr<const ModelBytes> copyOf(std::span<const std::uint8_t> bytes);

    virtual ~ModelBytes() = default;
    // The size when it was opened.
    virtual std::uint64_t size() const = 0;
    // Fills into with the bytes at offset; false when they cannot all be read.
    virtual bool read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

}  // namespace nano
