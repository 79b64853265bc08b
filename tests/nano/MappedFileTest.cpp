/*
 * Writes files of pseudo-random bytes, opens each with MappedFile::open, and deletes the file on
 * disk before using the mapping. It then calls readIn with a range of leading byte counts and
 * checks that bytes() still holds exactly what was written. The sizes and counts sit on, just
 * past, or beyond 2 MiB huge-page boundaries and the file end, and one file is smaller than a
 * single page.
 */
#include "model/MappedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace nano {
namespace {

namespace fs = std::filesystem;

// 2 << 20 = 2 MiB.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A file of size bytes that differ from place to place, so a misplaced byte shows.
std::vector<std::uint8_t> patternFile(const std::string& path, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // A fixed seed makes every run write the same bytes.
    std::mt19937 random(7);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes;
}

struct ReadIn {
    const char* name;
    std::size_t size;
    std::size_t leading;
};

class MappedFileReadIn : public ::testing::TestWithParam<ReadIn> {};

TEST_P(MappedFileReadIn, KeepsEveryByte) {
    // The process id keeps concurrent test processes from sharing one file.
    const auto path = (fs::temp_directory_path() / ("nano-mapped-" + std::to_string(getpid()))).string();
    const std::vector<std::uint8_t> expected = patternFile(path, GetParam().size);
    const auto file = MappedFile::open(path);
    // The name is removed right after opening, so the test relies on the mapping keeping the
    // contents reachable.
    fs::remove(path);
    ASSERT_TRUE(file);
    file->readIn(GetParam().leading);
    ASSERT_EQ(file->bytes().size(), expected.size());
    EXPECT_EQ(std::memcmp(file->bytes().data(), expected.data(), expected.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MappedFileReadIn,
    ::testing::Values(ReadIn{"Nothing", 3 * kHugePage + 123, 0},
                      ReadIn{"AHeader", 3 * kHugePage + 123, 64},
                      ReadIn{"OneHugePage", 3 * kHugePage + 123, kHugePage},
                      ReadIn{"PastAHugePage", 3 * kHugePage + 123, kHugePage + 1},
                      ReadIn{"AllButAPage", 5 * kHugePage + 4096, 5 * kHugePage},
                      ReadIn{"MoreThanTheFile", kHugePage + 5, 4 * kHugePage},
                      ReadIn{"SmallFile", 100, 64}),
    [](const ::testing::TestParamInfo<ReadIn>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
