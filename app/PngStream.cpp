/*
 * Copies the text entries of textSource onto the image and saves it as PNG into memory. Empty
 * bytes are returned if saving fails.
 */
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
