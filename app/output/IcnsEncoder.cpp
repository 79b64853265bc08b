/*
 * Assembles an ICNS file from ready PNG streams. The entries are checked and indexed by pixel
 * size. Then each entry type of EntryTypes whose size is present gets a block, in that table's
 * order, and a table of contents repeats the same block headers. Sizes with two entry types (32,
 * 256 and 512) store their PNG twice.
 */
#include "IcnsEncoder.h"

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

// Every ICNS block starts with a four-character code and a big-endian length that counts these 8
// header bytes.
void appendBlockHeader(QByteArray& out, const char* code, quint32 length)
{
    out.append(code, 4);
    const quint32 be = qToBigEndian(length);
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}

bool isIcnsSize(int size)
{
    return std::find(IcnsSizes.begin(), IcnsSizes.end(), size) != IcnsSizes.end();
}

} // namespace

QByteArray IcnsOfPngEntries(const QList<TPngEntry>& entries)
{
    QMap<int, QByteArray> pngBySize;
    for (const TPngEntry& entry : entries) {
        if (!isIcnsSize(entry.size) || pngBySize.contains(entry.size) || entry.png.isEmpty())
            return {};
        pngBySize.insert(entry.size, entry.png);
    }
    if (pngBySize.isEmpty())
        return {};

    QByteArray toc;
    QByteArray blocks;
    for (const EntryType& type : EntryTypes) {
        const auto png = pngBySize.constFind(type.pixels);
        if (png == pngBySize.cend())
            continue;
        const quint32 length = BlockHeaderSize + quint32(png->size());
        appendBlockHeader(toc, type.code, length);
        appendBlockHeader(blocks, type.code, length);
        blocks.append(*png);
    }
    QByteArray icns;
    const quint32 tocLength = BlockHeaderSize + quint32(toc.size());
    // The total counts its own header, the TOC block and every block; for one 100-byte 16 px PNG
    // that is 8 + 16 + 108 = 132.
    appendBlockHeader(icns, "icns", BlockHeaderSize + tocLength + quint32(blocks.size()));
    appendBlockHeader(icns, "TOC ", tocLength);
    icns.append(toc);
    icns.append(blocks);
    return icns;
}
