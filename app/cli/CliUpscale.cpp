/*
 * Enlarges a picture file with the engine's upscaler and writes the result. UpscalePicture first
 * checks that the upscaler file exists and, from the file's header, how large the result would be,
 * all before decoding. It then hands the picture to enlarged, which sends an opaque picture to the
 * engine once. A picture with any transparency goes twice, as premultiplied colour and as alpha in
 * grey, and joined puts the two results back together. The source's text entries are copied onto
 * the result before it is saved.
 */
#include "CliUpscale.h"

#include "BackgroundTransparency.h"
#include "BitmapWriter.h"
#include "BlockingGenerator.h"
#include "IconGenerationSettings.h"
#include "SDError.h"
#include "StepProgress.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

// The engine refuses larger results; an 8-fold enlargement of a 1024 pixel
// picture would take half a minute and more than a gigabyte.
constexpr qint64 MostUpscaledSide = 4096;

// True only when every pixel has alpha 255. Rows are read as QRgb values, so the picture must
// already be 32-bit ARGB, and the scan stops at the first row holding a transparent pixel.
bool isOpaque(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
            return false;
    }
    return true;
}

// Each pixel's alpha is copied into all three channels, so alpha 128 becomes the grey (128, 128,
// 128) that the three-channel engine can enlarge.
QImage alphaAsGrey(const QImage& picture)
{
    QImage grey(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            to[x] = qRgb(qAlpha(from[x]), qAlpha(from[x]), qAlpha(from[x]));
    }
    return grey;
}

// Colour premultiplied by alpha, and the alpha, back into one picture.
QImage joined(const QImage& premultipliedColour, const QImage& alpha)
{
    QImage picture(premultipliedColour.size(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* colour = reinterpret_cast<const QRgb*>(premultipliedColour.constScanLine(y));
        const QRgb* grey = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha is taken from the green channel alone of the enlarged grey.
            const int a = qGreen(grey[x]);
            // Undoes the premultiplication. With a = 128, a colour channel of 64 becomes 64 * 255
            // / 128 = 127. A colour above its alpha would pass 255, hence the cap, and a fully
            // transparent pixel gets black.
            const auto unpremultiplied = [a](int c) { return a == 0 ? 0 : std::min(255, c * 255 / a); };
            to[x] = qRgba(unpremultiplied(qRed(colour[x])), unpremultiplied(qGreen(colour[x])),
                          unpremultiplied(qBlue(colour[x])), a);
        }
    }
    return picture;
}

// The engine is handed three channels, so a picture with transparency is
// enlarged twice: its colour premultiplied by alpha (so that the filter does
// not pull in the colour of invisible pixels), and its alpha as grey.
QImage enlarged(TBlockingGenerator& generator, const QImage& input, uint32_t factor)
{
    // ARGB32 so that isOpaque and alphaAsGrey can read rows as QRgb.
    const QImage picture = input.convertToFormat(QImage::Format_ARGB32);
    if (isOpaque(picture))
        return generator.Upscale(picture, UpscalerModelPath(), factor);
    // Drawing over black multiplies each channel by its alpha, which gives the premultiplied
    // colour.
    const QImage colour = generator.Upscale(DrawnOver(picture, qRgb(0, 0, 0)), UpscalerModelPath(), factor);
    const QImage alpha = generator.Upscale(alphaAsGrey(picture), UpscalerModelPath(), factor);
    // Both results are brought to RGB32 so that joined can read their rows as QRgb.
    return joined(colour.convertToFormat(QImage::Format_RGB32), alpha.convertToFormat(QImage::Format_RGB32));
}

} // namespace

void UpscalePicture(TBlockingGenerator& generator, const TUpscaleOrder& order)
{
    if (!QFileInfo(UpscalerModelPath()).isFile())
        throw SDError(QStringLiteral("Upscaler file does not exist: %1").arg(UpscalerModelPath()));
    QImageReader reader(order.input);
    const QSize size = reader.size();
    // Checked from the header before decoding. With factor 4 a 1024 x 768 picture gives 4096 and
    // passes; factor 5 gives 5120 and throws. The product is formed in qint64.
    if (std::max<qint64>(size.width(), size.height()) * order.factor > MostUpscaledSide)
        throw SDError(QStringLiteral("--upscale %1 of a %2 x %3 picture would be %4 x %5 pixels; the result may be at "
                                     "most %6 pixels a side")
                          .arg(order.factor)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(qint64(size.width()) * order.factor)
                          .arg(qint64(size.height()) * order.factor)
                          .arg(MostUpscaledSide));
    const QImage input = reader.read();
    if (input.isNull())
        throw SDError(QStringLiteral("cannot read the picture \"%1\": %2").arg(order.input, reader.errorString()));

    QImage result = enlarged(generator, input, order.factor);
    // The enlarged result takes the source's text entries, such as the record of how it was made.
    for (const QString& key : input.textKeys())
        result.setText(key, input.text(key));
    SaveBitmapToFile(result, order.output);
    PrintTo(stdout,
            QStringLiteral("wrote %1 (%2 x %3)\n")
                .arg(order.outputName, QString::number(result.width()), QString::number(result.height())));
}
