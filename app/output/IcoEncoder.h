#ifndef VANTOREL_ICO_ENCODER_H
#define VANTOREL_ICO_ENCODER_H

#include "PngStream.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <array>

// Square sizes stored in a saved icon, smallest first.
inline constexpr std::array<int, 6> IcoSizes{16, 24, 32, 48, 64, 128};

// The largest entry an ICO directory can describe.
inline constexpr int MaxIcoEntrySize = 256;

// An ICO file holding one 32-bit PNG entry for each of IcoSizes. An image that
// already has an entry's size is stored as it is; the others are scaled down
// with area averaging, keeping the aspect ratio, centred on transparency.
// Every entry carries the image's text as PNG text chunks.
// Returns an empty array for an empty image and when an entry cannot be encoded.
QByteArray EncodeIco(const QImage& image);

// An ICO file with one 32-bit PNG entry for each entry, in the given order.
// Returns an empty array for no entries, an empty stream, and a size outside
// 1 to 256.
QByteArray IcoOfPngEntries(const QList<TPngEntry>& entries);

#endif
