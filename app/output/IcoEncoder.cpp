/*
 * Builds Windows ICO files whose entries are PNG streams. EncodeIco scales the image to each of
 * IcoSizes, copies its text onto each square and has the squares encoded to PNG. IcoOfPngEntries
 * then writes the little-endian header and directory, followed by the streams in the same order.
 */
#include "IcoEncoder.h"

#include <QPainter>
#include <QtEndian>

namespace {

constexpr int DirectoryHeaderSize = 6;
constexpr int DirectoryEntrySize = 16;

QImage squareOfSize(const QImage& image, int size)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    if (source.width() == size && source.height() == size)
        return source;
    // Scaled to fit, keeping the aspect ratio: a 200 x 100 image at size 32 becomes 32 x 16 and is
    // drawn at y = 8.
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // Copies the scaled pixels, alpha included, instead of blending them with the transparent
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return square;
}

void appendLE16(QByteArray& out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void appendLE32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

} // namespace

QByteArray EncodeIco(const QImage& image)
{
    if (image.isNull())
        return {};
    QList<QImage> pictures;
    for (const int size : IcoSizes) {
        QImage square = squareOfSize(image, size);
        // Text is copied by key because the scaled squares are new images without the source's
        // text.
        for (const QString& key : image.textKeys())
            square.setText(key, image.text(key));
        pictures.append(square);
    }
    const auto entries = EncodeSquarePngEntries(pictures);
    return entries ? IcoOfPngEntries(*entries) : QByteArray();
}

QByteArray IcoOfPngEntries(const QList<TPngEntry>& entries)
{
    if (entries.isEmpty())
        return {};
    for (const TPngEntry& entry : entries)
        if (entry.size < 1 || entry.size > MaxIcoEntrySize || entry.png.isEmpty())
            return {};

    QByteArray ico;
    appendLE16(ico, 0); // reserved
    appendLE16(ico, 1); // resource type: icon
    appendLE16(ico, quint16(entries.size()));
    // The first stream starts after the 6-byte header and one 16-byte entry for each stream; with
    // three entries that is offset 54.
    quint32 offset = DirectoryHeaderSize + DirectoryEntrySize * quint32(entries.size());
    for (const TPngEntry& entry : entries) {
        // A size byte holds only 0 to 255, so 256 % 256 = 0 records 256, while any smaller size is
        // stored as it is.
        const char sizeByte = char(entry.size % MaxIcoEntrySize); // 0 stands for 256
        ico.append(sizeByte); // width
        ico.append(sizeByte); // height
        ico.append(char(0)); // no palette
        ico.append(char(0)); // reserved
        appendLE16(ico, 1);  // colour planes
        appendLE16(ico, 32); // bits per pixel
        appendLE32(ico, quint32(entry.png.size()));
        appendLE32(ico, offset);
        offset += quint32(entry.png.size());
    }
    for (const TPngEntry& entry : entries)
        ico.append(entry.png);
    return ico;
}
