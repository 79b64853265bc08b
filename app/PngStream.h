#ifndef VANTOREL_PNG_STREAM_H
#define VANTOREL_PNG_STREAM_H

#include <QByteArray>
#include <QImage>

// One PNG stream of `image` with alpha, carrying the text of `textSource` as
// text chunks. Empty when the encoder fails.
QByteArray EncodePngStream(QImage image, const QImage& textSource);

#endif
