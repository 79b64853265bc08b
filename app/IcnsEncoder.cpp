/*
 * Packs square PNG pictures into an icns container. Each picture is encoded once per side length.
 * Then every entry type whose pixel size matches that length gets one header in the table of
 * contents and one block holding the PNG, in EntryTypes order. Lengths are big-endian and count
 * the eight-byte header. A picture that is not square, not in IcnsSizes, repeats a size or fails
 * to encode makes the result empty, as does an empty list.
 */
#include "IcnsEncoder.h"

#include "PngStream.h"

#include <QMap>
#include <QtEndian>

#include <algorithm>

namespace {

struct EntryType {
    const char* code;
    int pixels;
};

// PNG-holding entry types in the order macOS's own tools write them.
constexpr std::array<EntryType, 10> EntryTypes{{
    {"icp4", 16},
    {"ic11", 32},
    {"icp5", 32},
    {"ic12", 64},
    {"ic07", 128},
    {"ic13", 256},
    {"ic08", 256},
    {"ic14", 512},
    {"ic09", 512},
    {"ic10", 1024},
}};

constexpr quint32 BlockHeaderSize = 8;

void appendBlockHeader(QByteArray& out, const char* code, quint32 length)
{
    out.append(code, 4);
    const quint32 be = qToBigEndian(length);
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}

bool isIcnsSize(const QImage& picture)
{
    return picture.width() == picture.height() &&
           std::find(IcnsSizes.begin(), IcnsSizes.end(), picture.width()) != IcnsSizes.end();
}

} // namespace

QByteArray EncodeIcns(const QList<QImage>& pictures)
{
    QMap<int, QByteArray> pngBySize;
    for (const QImage& picture : pictures) {
        // A repeated size is refused rather than letting one picture silently replace the other in
        // the map.
        if (!isIcnsSize(picture) || pngBySize.contains(picture.width()))
            return {};
        const QByteArray png = EncodePngStream(picture.convertToFormat(QImage::Format_ARGB32), picture);
        if (png.isEmpty())
            return {};
        pngBySize.insert(picture.width(), png);
    }
    if (pngBySize.isEmpty())
        return {};

    QByteArray toc;
    QByteArray entries;
    for (const EntryType& type : EntryTypes) {
        const auto png = pngBySize.constFind(type.pixels);
        if (png == pngBySize.cend())
            continue;
        // Example: a 1000-byte PNG gives a block length of 1008. A 256 picture matches both ic13
        // and ic08, so its PNG is written twice.
        const quint32 length = BlockHeaderSize + quint32(png->size());
        appendBlockHeader(toc, type.code, length);
        appendBlockHeader(entries, type.code, length);
        entries.append(*png);
    }
    QByteArray icns;
    // With two entries the TOC block is 8 + 16 = 24 bytes. The icns length adds its own 8 bytes
    // and every entry block.
    const quint32 tocLength = BlockHeaderSize + quint32(toc.size());
    appendBlockHeader(icns, "icns", BlockHeaderSize + tocLength + quint32(entries.size()));
    appendBlockHeader(icns, "TOC ", tocLength);
    icns.append(toc);
    icns.append(entries);
    return icns;
}
