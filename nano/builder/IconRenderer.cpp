/*
 * Rasterises one SVG or bitmap file into a square of opaque RGB bytes and rejects results that
 * barely differ from the background.
 */
#include "IconRenderer.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace nano::builder {

namespace {

constexpr double kMinimumCoverage = 0.03;

// Scales size to fit the square and centres it: 200x100 into 64 gives a 64x32 rectangle at (0,16).
// An empty size fills the whole square.
QRectF centredFit(QSizeF size, int side) {
    if (size.isEmpty()) return QRectF(0, 0, side, side);
    size.scale(side, side, Qt::KeepAspectRatio);
    return QRectF((side - size.width()) / 2.0, (side - size.height()) / 2.0, size.width(), size.height());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> renderIcon(const std::string& file, int side,
                                                    std::uint32_t background) {
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // The top byte is forced to 0xFF, so the background is always opaque whatever is passed in.
    const QColor backgroundColour(QRgb(0xFF000000u | background));
    canvas.fill(backgroundColour);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QString path = QString::fromStdString(file);
        if (path.endsWith(".svg")) {
            QSvgRenderer renderer(path);
            if (!renderer.isValid()) return std::nullopt;
            renderer.render(&painter, centredFit(renderer.viewBoxF().size(), side));
        } else {
            QImage picture(path);
            if (picture.isNull()) return std::nullopt;
            painter.drawImage(centredFit(picture.size(), side), picture);
        }
    }
    const QImage rgb = canvas.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 3);
    std::size_t covered = 0;
    // Coverage counts pixels whose colour differs from the background after rendering, so ink
    // drawn in the background colour counts as empty.
    const QRgb plain = backgroundColour.rgb();
    for (int y = 0; y < side; ++y) {
        const uchar* row = rgb.constScanLine(y);
        std::copy(row, row + side * 3, pixels.begin() + std::size_t(y) * side * 3);
        for (int x = 0; x < side; ++x)
            if (qRgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]) != plain) ++covered;
    }
    // At side 64 the floor is 0.03 × 4096 = 122.88, so at least 123 differing pixels are needed.
    if (covered < kMinimumCoverage * side * side) return std::nullopt;
    return pixels;
}

}  // namespace nano::builder
