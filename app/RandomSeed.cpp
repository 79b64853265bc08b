/*
 * Keeps one 64-bit Mersenne Twister for the whole program. Randomize seeds it from clock ticks and
 * RandomSeed draws from it.
 */
#include "RandomSeed.h"

#include <chrono>
#include <random>

namespace {

std::mt19937_64& generator()
{
    // Until Randomize runs, it starts from the generator's default seed and gives the same
    // sequence every run.
    static std::mt19937_64 instance;
    return instance;
}

} // namespace

void Randomize()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    generator().seed(static_cast<std::mt19937_64::result_type>(ticks));
}

qint64 RandomSeed()
{
    std::uniform_int_distribution<qint64> range(0, MaxRandomSeed);
    return range(generator());
}
