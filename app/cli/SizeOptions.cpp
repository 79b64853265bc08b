/*
 * Parses --size, accepting only a whole number from MinPictureSize to MaxPictureSize.
 */
#include "SizeOptions.h"

#include "SDError.h"

int ParsePictureSize(const QString& text)
{
    bool ok = false;
    // toInt fails on text that is no whole number or does not fit in an int, which the range check
    // alone could not catch.
    const int size = text.toInt(&ok);
    if (!ok || size < MinPictureSize || size > MaxPictureSize)
        throw SDError(QStringLiteral("--size must be a whole number from %1 to %2").arg(MinPictureSize).arg(MaxPictureSize));
    return size;
}
