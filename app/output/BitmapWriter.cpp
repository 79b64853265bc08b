/*
 * Picks an encoder from the file name's lower-cased extension and writes the encoded bytes through
 * ReplaceFileContents. Each encoder is a function from image to bytes: an empty result means the
 * encoding failed, and an empty function means the extension is unknown, which HasBitmapEncoder
 * and IsBitmapExtension both test. The JPEG and BMP encoders flatten the image over white first,
 * while TIFF and PNG go straight to Qt's image writer.
 */
#include "BitmapWriter.h"

#include "BackgroundTransparency.h"
#include "FileReplacement.h"
#include "GifEncoder.h"
#include "IcoEncoder.h"
#include "SDError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <functional>

namespace {

using Encoder = std::function<QByteArray(const QImage&)>;

// Encodes into an in-memory buffer with Qt's writer for the named format. The format pointer is
// captured, so it must outlive the returned function, which holds for the string literals passed
// below.
Encoder qtEncoder(const char* format)
{
    return [format](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // A failed write gives an empty array, which SaveBitmapToFile treats as an encoder
        // failure.
        if (!writer.write(image))
            return QByteArray();
        return bytes;
    };
}

// For writers without alpha: the picture as it looks over white.
Encoder overWhite(Encoder encode)
{
    return [encode = std::move(encode)](const QImage& image) { return encode(DrawnOver(image, qRgb(255, 255, 255))); };
}

// The extension must already be lower-case: "PNG" matches nothing here, so callers lower it first.
// An empty function means there is no encoder.
Encoder encoderForExtension(const QString& extension)
{
    if (extension == u"jpg" || extension == u"jpeg")
        return overWhite(qtEncoder("JPEG"));
    if (extension == u"bmp")
        return overWhite(qtEncoder("BMP"));
    if (extension == u"tif" || extension == u"tiff")
        return qtEncoder("TIFF");
    if (extension == u"gif")
        return EncodeGif;
    if (extension == u"ico")
        return EncodeIco;
    if (extension == u"png" || extension == u"hdp")
        return qtEncoder("PNG");
    return {};
}

SDError savingFailed(const QString& fileName)
{
    return SDError(QStringLiteral("Saving bitmap failed (%1).").arg(fileName));
}

Encoder encoderForFile(const QString& fileName)
{
    return encoderForExtension(QFileInfo(fileName).suffix().toLower());
}

} // namespace

bool HasBitmapEncoder(const QString& fileName)
{
    return bool(encoderForFile(fileName));
}

bool IsBitmapExtension(const QString& extension)
{
    return bool(encoderForExtension(extension.toLower()));
}

void SaveBitmapToFile(const QImage& bitmap, const QString& fileName, const IconProvenance* provenance)
{
    const Encoder encode = encoderForFile(fileName);
    if (!encode)
        throw savingFailed(fileName);

    // The provenance goes onto a copy, so the caller's const bitmap is left as it is.
    QImage tagged = bitmap;
    if (provenance)
        AttachProvenance(tagged, *provenance);
    const QByteArray encoded = encode(tagged);
    // An empty encoding is refused before the file is touched, so the old file stays.
    if (encoded.isEmpty())
        throw savingFailed(fileName);
    ReplaceFileContents(fileName, encoded);
}
