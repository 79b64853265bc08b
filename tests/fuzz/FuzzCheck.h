#pragma once

#include <cstdio>
#include <cstdlib>

// Ends a fuzz run with the broken expectation, so libFuzzer keeps the input.
inline void fuzzCheck(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
