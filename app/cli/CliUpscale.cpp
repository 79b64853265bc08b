#include "CliUpscale.h"

#include "BitmapWriter.h"
#include "BlockingGenerator.h"
#include "IconGenerationSettings.h"
#include "SDError.h"
#include "StepProgress.h"

#include <QFileInfo>
#include <QImageReader>

void UpscalePicture(TBlockingGenerator& generator, const TUpscaleOrder& order)
{
    if (!QFileInfo(UpscalerModelPath()).isFile())
        throw SDError(QStringLiteral("Upscaler file does not exist: %1").arg(UpscalerModelPath()));
    QImageReader reader(order.input);
    const QImage input = reader.read();
    if (input.isNull())
        throw SDError(QStringLiteral("cannot read the picture \"%1\": %2").arg(order.input, reader.errorString()));

    QImage enlarged = generator.Upscale(input.convertToFormat(QImage::Format_ARGB32), UpscalerModelPath(), order.factor);
    for (const QString& key : input.textKeys())
        enlarged.setText(key, input.text(key));
    SaveBitmapToFile(enlarged, order.output);
    PrintTo(stdout,
            QStringLiteral("wrote %1 (%2 x %3)\n").arg(order.output).arg(enlarged.width()).arg(enlarged.height()));
}
