#ifndef VANTOREL_RANDOM_SEED_H
#define VANTOREL_RANDOM_SEED_H

#include <QtGlobal>

inline constexpr qint64 MaxRandomSeed = 2147483646;

// Seeds the program's generator from a high-resolution clock; once per run.
void Randomize();
// A seed drawn uniformly from 0 to MaxRandomSeed inclusive. UI thread only.
qint64 RandomSeed();

#endif
