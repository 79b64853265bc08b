#include "IcoEncoder.h"

#include <QBuffer>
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
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return square;
}

QByteArray encodePng(QImage image, const QImage& textSource)
{
    for (const QString& key : textSource.textKeys())
        image.setText(key, textSource.text(key));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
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
    std::array<QByteArray, IcoSizes.size()> pngs;
    for (size_t i = 0; i < IcoSizes.size(); ++i) {
        pngs[i] = encodePng(squareOfSize(image, IcoSizes[i]), image);
        if (pngs[i].isEmpty())
            return {};
    }

    QByteArray ico;
    appendLE16(ico, 0); // reserved
    appendLE16(ico, 1); // resource type: icon
    appendLE16(ico, quint16(IcoSizes.size()));
    quint32 offset = DirectoryHeaderSize + DirectoryEntrySize * quint32(IcoSizes.size());
    for (size_t i = 0; i < IcoSizes.size(); ++i) {
        ico.append(char(IcoSizes[i])); // width and height; all sizes are below 256
        ico.append(char(IcoSizes[i]));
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
