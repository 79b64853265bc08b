/*
 * Maps a regular file read-only and keeps its descriptor open, so that bytes can be read through
 * the mapping or with pread. The shared pointer owns both the mapping and the descriptor until
 * destruction.
 */
#include "model/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nano {

std::shared_ptr<MappedFile> MappedFile::open(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    // Directories, pipes and devices are refused.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* data = nullptr;
    // An empty file is not mapped and keeps a null data pointer, since mmap refuses a length of
    // zero.
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (data == MAP_FAILED) {
            ::close(descriptor);
            return nullptr;
        }
    }
    return std::shared_ptr<MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(data), size, descriptor));
}

MappedFile::~MappedFile() {
    // Unmaps only what open mapped.
    if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    ::close(descriptor_);
}

bool MappedFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    for (std::size_t done = 0; done < into.size();) {
        // pread may return fewer bytes than asked, so the loop resumes at the first byte not yet
        // filled. Zero means end of file and gives false.
        const ssize_t got = ::pread(descriptor_, into.data() + done, into.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace nano
