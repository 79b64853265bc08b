#ifndef VANTOREL_PNG_STREAM_H
#define VANTOREL_PNG_STREAM_H

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// One square picture of an icon container, encoded.
struct TPngEntry {
    int size = 0;
    QByteArray png;
};

// One PNG stream of `image` with alpha, carrying the text of `textSource` as
// text chunks. Empty when the encoder fails.
QByteArray EncodePngStream(QImage image, const QImage& textSource);

// Each picture as a PNG entry carrying its own text; nothing when a picture is
// empty or not square, or cannot be encoded.
std::optional<QList<TPngEntry>> EncodeSquarePngEntries(const QList<QImage>& pictures);

#endif
