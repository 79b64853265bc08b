/*
 * Builds ICO files whose entries are PNG streams. EncodeIco fits the image into each size of
 * IcoSizes, centred on a transparent square and carrying the image's text. It then hands the set
 * to EncodeIcoEntries. That function checks and encodes each picture, then writes the
 * little-endian header, one directory entry per picture, and the PNG data in the same order.
 */
#include "IcoEncoder.h"

#include "PngStream.h"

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
    // Keeping the aspect ratio means a 200x100 image fitted to 64 becomes 64x32. It is drawn at y
    // = 16, leaving transparent bands above and below.
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // Source mode copies the scaled pixels, alpha included, rather than blending them onto the
    // transparent fill.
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
        for (const QString& key : image.textKeys())
            square.setText(key, image.text(key));
        pictures.append(square);
    }
    return EncodeIcoEntries(pictures);
}

QByteArray EncodeIcoEntries(const QList<QImage>& pictures)
{
    if (pictures.isEmpty())
        return {};
    QList<QByteArray> pngs;
    for (const QImage& picture : pictures) {
        const int size = picture.width();
        // A picture that is empty, wider than MaxIcoEntrySize or not square makes the whole result
        // empty.
        if (size < 1 || size > MaxIcoEntrySize || picture.height() != size)
            return {};
        pngs.append(EncodePngStream(picture.convertToFormat(QImage::Format_ARGB32), picture));
        if (pngs.constLast().isEmpty())
            return {};
    }

    QByteArray ico;
    appendLE16(ico, 0); // reserved
    appendLE16(ico, 1); // resource type: icon
    appendLE16(ico, quint16(pictures.size()));
    // The first PNG starts after the header and all directory entries: with three pictures, at 6 +
    // 16 * 3 = 54 bytes. Each later offset adds the previous PNG's size.
    quint32 offset = DirectoryHeaderSize + DirectoryEntrySize * quint32(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // The byte holds the width modulo MaxIcoEntrySize, so a width equal to that maximum is
        // written as 0.
        const char sizeByte = char(pictures[i].width() % MaxIcoEntrySize); // 0 stands for 256
        ico.append(sizeByte); // width
        ico.append(sizeByte); // height
        ico.append(char(0)); // no palette
        ico.append(char(0)); // reserved
        appendLE16(ico, 1);  // colour planes
        appendLE16(ico, 32); // bits per pixel
        appendLE32(ico, quint32(pngs[i].size()));
        appendLE32(ico, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico.append(png);
    return ico;
}
