#include "model/MappedFile.h"

#include "model/WorkAside.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nano {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

// Whether memory that asks for huge pages gets them; without them, memory read
// into page by page costs more than the file's own mapping.
bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(setting, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

// size bytes of the file mapped at a multiple of kHugePage, so that a leading
// part can be replaced by huge pages.
void* mapAligned(int descriptor, std::size_t size) {
    const std::size_t reserved = size + kHugePage;
    auto* area = static_cast<std::uint8_t*>(::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (area == MAP_FAILED) return MAP_FAILED;
    const auto address = reinterpret_cast<std::uintptr_t>(area);
    auto* aligned = reinterpret_cast<std::uint8_t*>(roundedUp(address, kHugePage));
    void* data = ::mmap(aligned, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, descriptor, 0);
    if (data == MAP_FAILED) {
        ::munmap(area, reserved);
        return MAP_FAILED;
    }
    const std::size_t mappedEnd = roundedUp(size, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    if (aligned > area) ::munmap(area, aligned - area);
    if (aligned + mappedEnd < area + reserved) ::munmap(aligned + mappedEnd, area + reserved - (aligned + mappedEnd));
    return data;
}

bool readRange(int descriptor, std::uint8_t* into, std::size_t from, std::size_t to) {
    while (from < to) {
        const ssize_t got = ::pread(descriptor, into + from, to - from, static_cast<off_t>(from));
        if (got <= 0) return false;
        from += static_cast<std::size_t>(got);
    }
    return true;
}

// Reads the first size bytes of the file, the second half on a thread of its
// own: most of the time goes to clearing and filling the new pages, which two
// cores do in about half the time.
bool readAll(int descriptor, std::uint8_t* into, std::size_t size) {
    const std::size_t half = roundedUp(size / 2, kHugePage);
    if (half >= size) return readRange(descriptor, into, 0, size);
    bool secondRead = false;
    bool firstRead = false;
    {
        const std::jthread second = startAside([&] { secondRead = readRange(descriptor, into, half, size); });
        firstRead = readRange(descriptor, into, 0, half);
    }
    return firstRead && secondRead;
}

}  // namespace

std::shared_ptr<MappedFile> MappedFile::open(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* data = nullptr;
    if (size > 0) {
        data = mapAligned(descriptor, size);
        if (data == MAP_FAILED) {
            ::close(descriptor);
            return nullptr;
        }
    }
    return std::shared_ptr<MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(data), size, descriptor));
}

MappedFile::~MappedFile() {
    if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    ::close(descriptor_);
}

void MappedFile::readIn(std::size_t leading) {
    const std::size_t length = std::min(size_, roundedUp(leading, kHugePage));
    if (length == 0 || !hugePagesOnRequest()) return;
    auto* data = const_cast<std::uint8_t*>(data_);
    if (::mmap(data, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
        return;
    ::madvise(data, length, MADV_HUGEPAGE);
    if (readAll(descriptor_, data, length) && ::mprotect(data, length, PROT_READ) == 0) return;
    if (::mmap(data, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, descriptor_, 0) != MAP_FAILED) return;
    // Neither read nor mapped: zeros, which no reader takes for a file.
    std::memset(data, 0, length);
    ::mprotect(data, length, PROT_READ);
}

}  // namespace nano
