/*
 * Widget that shows a copy of a bitmap converted to ARGB32, scaled and centred over a
 * checkerboard.
 */
#include "ImageViewer.h"

#include <QPainter>
#include <QPixmap>

namespace {

QBrush checkerBrush()
{
    // The tile is 16 by 16 pixels: two dark 8-pixel squares on one diagonal over light grey, so
    // tiling it gives an 8-pixel checkerboard.
    constexpr int cell = 8;
    QPixmap tile(2 * cell, 2 * cell);
    tile.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter painter(&tile);
    const QColor dark(0xD8, 0xD8, 0xD8);
    painter.fillRect(0, 0, cell, cell, dark);
    painter.fillRect(cell, cell, cell, cell, dark);
    return QBrush(tile);
}

} // namespace

TImageViewer::TImageViewer(QWidget* parent)
    : QWidget(parent)
{
}

void TImageViewer::SetBitmap(const QImage& bitmap)
{
    FBitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    update();
}

void TImageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), checkerBrush());
    if (FBitmap.isNull())
        return;
    // A 100x100 bitmap is drawn at 112x112. In a 200-wide widget it starts at x = 44. A bitmap
    // larger than the widget gets a negative origin and is cropped evenly on both sides.
    const QSizeF shown = QSizeF(FBitmap.size()) * BitmapScale;
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FBitmap);
}
