#ifndef VANTOREL_ICNS_ENCODER_H
#define VANTOREL_ICNS_ENCODER_H

#include "PngStream.h"

#include <QByteArray>
#include <QList>

#include <array>

// The pixel sizes of a complete macOS icon: 16 to 512 points at 1x and 2x.
inline constexpr std::array<int, 7> IcnsSizes{16, 32, 64, 128, 256, 512, 1024};

// An ICNS file with a table of contents and one PNG entry for every entry
// type whose pixel size an entry has (32 px serves both 32 pt and 16 pt @2x).
// Every entry must have one of IcnsSizes, each size at most once. Returns an
// empty array for no entries, another size or a repeated one, and an empty
// stream.
QByteArray IcnsOfPngEntries(const QList<TPngEntry>& entries);

#endif
