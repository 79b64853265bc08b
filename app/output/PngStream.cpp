#include "PngStream.h"

#include <QBuffer>

namespace {

// Qt's PNG writer takes quality q as zlib level (100 - q) * 9 / 91: 60 is
// level 3, which encodes an icon in about half the time of the default level
// 6, for about 1.4 times the bytes.
constexpr int PngQuality = 60;

} // namespace

QByteArray EncodePngStream(QImage image, const QImage& textSource)
{
    for (const QString& key : textSource.textKeys())
        image.setText(key, textSource.text(key));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", PngQuality))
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
