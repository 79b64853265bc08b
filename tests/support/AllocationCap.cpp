// Linked into a test program, ends it on any single allocation above 256 MiB.
// A reader that trusts a hostile count then fails its test at once, instead
// of taking the machine's memory, passing because the memory happened to be
// there, or turning the refusal into an ordinary error by catching bad_alloc.

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargestAllocation = std::size_t{256} << 20;

void* allocate(std::size_t size) {
    if (size > kLargestAllocation) {
        std::fprintf(stderr, "allocation of %zu bytes is over the test limit of 256 MiB\n", size);
        std::abort();
    }
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms must come from here too, or their blocks would reach the
// replaced delete from another allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (const std::bad_alloc&) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (const std::bad_alloc&) { return nullptr; }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
