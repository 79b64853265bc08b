#ifndef VANTOREL_GIF_ENCODER_H
#define VANTOREL_GIF_ENCODER_H

#include <QByteArray>
#include <QImage>

// A single-frame GIF of the image: colours reduced to a 255-entry palette by
// median cut, pixels under half opacity written as the transparent index.
// Returns an empty array when the image cannot be encoded.
QByteArray EncodeGif(const QImage& image);

#endif
