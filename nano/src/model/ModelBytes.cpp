/*
 * Offers a model's bytes behind one read interface, either from an open file or from a private
 * copy in memory. openFile keeps the descriptor and records the size once, and each read is a
 * positioned pread. copyOf copies the caller's bytes, so the source buffer may be freed
 * afterwards.
 */
#include "model/ModelBytes.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nano {

namespace {

class FileBytes final : public ModelBytes {
public:
    // Takes ownership of the descriptor and closes it on destruction.
    FileBytes(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~FileBytes() override { ::close(descriptor_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint64_t size() const override { return size_; }

    // Loops because pread can return short counts. A return of 0 (end of file, for example when
    // the file has shrunk) or an error gives false.
    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        for (std::size_t done = 0; done < into.size();) {
            const ssize_t got = ::pread(descriptor_, into.data() + done, into.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int descriptor_;
    std::uint64_t size_;
};

class MemoryBytes final : public ModelBytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::uint64_t size() const override { return bytes_.size(); }

    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        // Ordered so that no subtraction underflows. For example, with 10 bytes, offset 8 and a
        // span of 4, 10 - 8 = 2 < 4, so the read is refused.
        if (offset > bytes_.size() || bytes_.size() - offset < into.size()) return false;
        // Skipped for an empty span, whose data pointer may be null.
        if (!into.empty()) std::memcpy(into.data(), bytes_.data() + offset, into.size());
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::shared_ptr<const ModelBytes> ModelBytes::openFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    // The size is fixed here; later reads do not check it again.
    return std::make_shared<FileBytes>(descriptor, static_cast<std::uint64_t>(status.st_size));
}

std::shared_ptr<const ModelBytes> ModelBytes::copyOf(std::span<const std::uint8_t> bytes) {
    return std::make_shared<MemoryBytes>(bytes);
}

}  // namespace nano
