#ifndef VANTOREL_SIZE_OPTIONS_H
#define VANTOREL_SIZE_OPTIONS_H

// The command line's picture size.

#include <QString>

inline constexpr int DefaultPictureSize = 128;
inline constexpr int MinPictureSize = 16;
inline constexpr int MaxPictureSize = 1024;

// --size N: a whole number from 16 to 1024. Throws SDError otherwise.
int ParsePictureSize(const QString& text);

#endif
