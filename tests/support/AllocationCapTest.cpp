#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// std::stable_sort takes its buffer with the nothrow new; that block must be
// one the capped delete can free (AddressSanitizer reports a mismatch otherwise).
TEST(AllocationCap, NothrowBlocksGoBackThroughTheCappedDelete)
{
    std::vector<int> values(4096);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int((i * 7919) % values.size());
    std::stable_sort(values.begin(), values.end());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    std::unique_ptr<char[]> block(new (std::nothrow) char[64]);
    EXPECT_NE(block, nullptr);
}

// Kept in a volatile so that the compiler cannot leave the allocation out.
char* volatile kept = nullptr;

TEST(AllocationCapDeathTest, AnAllocationOverTheCapEndsTheProgram)
{
    const size_t size = (size_t{256} << 20) + 1;
    EXPECT_DEATH({ kept = new char[size]; delete[] kept; }, "over the test limit of 256 MiB");
    EXPECT_DEATH({ kept = new (std::nothrow) char[size]; delete[] kept; }, "over the test limit of 256 MiB");
}
