#include "PngStream.h"

#include <QBuffer>

QByteArray EncodePngStream(QImage image, const QImage& textSource)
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

std::optional<QList<TPngEntry>> EncodeSquarePngEntries(const QList<QImage>& pictures)
{
    QList<TPngEntry> entries;
    for (const QImage& picture : pictures) {
        if (picture.isNull() || picture.width() != picture.height())
            return std::nullopt;
        QByteArray png = EncodePngStream(picture.convertToFormat(QImage::Format_ARGB32), picture);
        if (png.isEmpty())
            return std::nullopt;
        entries.append({picture.width(), std::move(png)});
    }
    return entries;
}
