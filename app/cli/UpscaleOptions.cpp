/*
 * Checks the --upscale factor and that the input file is a picture Qt can read; each failure
 * becomes an SDError.
 */
#include "UpscaleOptions.h"

#include "SDError.h"

#include <QImageReader>

namespace {

constexpr uint32_t MinUpscaleFactor = 2;
constexpr uint32_t MaxUpscaleFactor = 8;

} // namespace

uint32_t ParseUpscaleFactor(const QString& text)
{
    bool ok = false;
    // toUInt fails on a negative number, so "-2" is refused like any text that is not a whole
    // number.
    const uint factor = text.toUInt(&ok);
    if (!ok || factor < MinUpscaleFactor || factor > MaxUpscaleFactor)
        throw SDError(
            QStringLiteral("--upscale must be a whole number from %1 to %2").arg(MinUpscaleFactor).arg(MaxUpscaleFactor));
    return factor;
}

void RequireReadablePicture(const QString& fileName)
{
    QImageReader reader(fileName);
    // canRead checks the format and the start of the data, not the whole picture, so a damaged
    // file can still fail when it is read.
    if (!reader.canRead())
        throw SDError(QStringLiteral("cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
}
