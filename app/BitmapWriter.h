#ifndef VANTOREL_BITMAP_WRITER_H
#define VANTOREL_BITMAP_WRITER_H

#include <QImage>
#include <QString>

// Saves the bitmap with the encoder that the file name's extension selects
// (compared without regard to case): JPEG for .jpg/.jpeg, BMP for .bmp, TIFF for
// .tif/.tiff, GIF for .gif, a multi-size icon for .ico, PNG with alpha for .png
// and .hdp. The file is replaced atomically: a failed save leaves what was there.
// Throws SDError "Cannot create file "%s". %s" when the file cannot be written,
// and "Saving bitmap failed (%s)." for another extension or a failing encoder.
void SaveBitmapToFile(const QImage& bitmap, const QString& fileName);

#endif
