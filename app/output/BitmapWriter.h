#ifndef VANTOREL_BITMAP_WRITER_H
#define VANTOREL_BITMAP_WRITER_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include "IconProvenance.h"

#include <QImage>
#include <QString>

// Saves the bitmap with the encoder that the file name's extension selects
// (compared without regard to case): JPEG for .jpg/.jpeg, BMP for .bmp, TIFF for
// .tif/.tiff, GIF for .gif, a multi-size icon for .ico, PNG with alpha for .png
// and .hdp. Alpha is kept by every writer that holds it (GIF as its transparent
// index); JPEG and BMP get the bitmap drawn over white. With a provenance, the
// PNG stream and every PNG entry of an icon carry it as text chunks. The file
// is replaced as ReplaceFileContents does: a failed save leaves what was there.
// Throws SDError "Saving bitmap failed (%s)." for another extension or a failing
// encoder, and "Cannot create file "%s". %s" when the file cannot be written
// (a write error, a full disk, a target that is not a regular file).
void SaveBitmapToFile(const QImage& bitmap, const QString& fileName, const IconProvenance* provenance = nullptr);

// Whether SaveBitmapToFile has an encoder for the file name's extension.
bool HasBitmapEncoder(const QString& fileName);

// Whether the text (without a dot, any case) is an extension SaveBitmapToFile has an encoder for.
bool IsBitmapExtension(const QString& extension);

#endif
