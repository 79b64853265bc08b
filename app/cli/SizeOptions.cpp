#include "SizeOptions.h"

#include "SDError.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

constexpr uint32_t MinUpscaleFactor = 2;
constexpr uint32_t MaxUpscaleFactor = 8;

} // namespace

int ParsePictureSize(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < MinPictureSize || size > MaxPictureSize)
        throw SDError(QStringLiteral("--size must be a whole number from %1 to %2").arg(MinPictureSize).arg(MaxPictureSize));
    return size;
}

uint32_t ParseUpscaleFactor(const QString& text)
{
    bool ok = false;
    const uint factor = text.toUInt(&ok);
    if (!ok || factor < MinUpscaleFactor || factor > MaxUpscaleFactor)
        throw SDError(
            QStringLiteral("--upscale must be a whole number from %1 to %2").arg(MinUpscaleFactor).arg(MaxUpscaleFactor));
    return factor;
}

void RequireReadablePicture(const QString& fileName)
{
    QImageReader reader(fileName);
    if (!reader.canRead())
        throw SDError(QStringLiteral("cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
}

bool IsSvgFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(u"svg", Qt::CaseInsensitive) == 0;
}
