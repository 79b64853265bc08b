#include "IconPreview.h"

#include <QPainter>

namespace {

constexpr int Margin = 8;
constexpr int Gap = 12;
constexpr int MaskSize = 96;

int largest(const QList<int>& sizes) { return sizes.constLast(); }

} // namespace

TIconPreview::TIconPreview(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

QList<int> TIconPreview::Sizes()
{
    return {16, 24, 32, 48, 64, 128, 256};
}

QColor TIconPreview::GroundColor(TGround ground)
{
    return ground == Light ? QColor(0xF5, 0xF5, 0xF5) : QColor(0x20, 0x20, 0x20);
}

void TIconPreview::SetIcon(const QImage& icon)
{
    FIcon = icon.convertToFormat(QImage::Format_ARGB32);
    FDrawings.clear();
    FPictures.clear();
    update();
}

void TIconPreview::SetDrawing(const QImage& drawing)
{
    if (drawing.width() != drawing.height() || !Sizes().contains(drawing.width()))
        return;
    FDrawings.insert(drawing.width(), drawing.convertToFormat(QImage::Format_ARGB32));
    FPictures.remove(drawing.width());
    update();
}

QImage TIconPreview::Picture(int size) const
{
    if (FDrawings.contains(size))
        return FDrawings.value(size);
    if (FIcon.isNull())
        return {};
    auto cached = FPictures.find(size);
    if (cached == FPictures.end())
        cached = FPictures.insert(size, FIcon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                            .convertToFormat(QImage::Format_ARGB32));
    return *cached;
}

int TIconPreview::GroundTop(TGround ground) const
{
    const int band = largest(Sizes()) + 2 * Margin + fontMetrics().height();
    return ground == Light ? 0 : band;
}

int TIconPreview::MaskRowTop() const { return GroundTop(Dark) * 2; }

QRect TIconPreview::PictureRect(TGround ground, int size) const
{
    int left = Margin;
    for (const int other : Sizes()) {
        if (other == size)
            break;
        left += other + Gap;
    }
    const int bottom = GroundTop(ground) + Margin + largest(Sizes());
    return QRect(left, bottom - size, size, size);
}

QRect TIconPreview::MaskRect(TGround ground, TIconMask mask) const
{
    const int index = int(IconMasks().indexOf(mask)) + (ground == Dark ? int(IconMasks().size()) : 0);
    return QRect(Margin + index * (MaskSize + Gap), MaskRowTop() + Margin, MaskSize, MaskSize);
}

QSize TIconPreview::sizeHint() const
{
    const QRect lastSize = PictureRect(Dark, largest(Sizes()));
    const QRect lastMask = MaskRect(Dark, IconMasks().constLast());
    return QSize(std::max(lastSize.right(), lastMask.right()) + Margin + 1,
                 lastMask.bottom() + Margin + fontMetrics().height() + 1);
}

void TIconPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int maskBand = MaskRect(Light, TIconMask::Circle).height() + 2 * Margin + fontMetrics().height();
    for (const TGround ground : {Light, Dark}) {
        const QColor colour = GroundColor(ground);
        const QColor ink = ground == Light ? QColor(Qt::black) : QColor(Qt::white);
        painter.fillRect(QRect(0, GroundTop(ground), width(), GroundTop(Dark)), colour);
        for (const int size : Sizes()) {
            const QRect place = PictureRect(ground, size);
            painter.drawImage(place, Picture(size));
            painter.setPen(ink);
            painter.drawText(QRect(place.left() - Gap / 2, place.bottom() + 1, size + Gap, fontMetrics().height()),
                             Qt::AlignCenter, QString::number(size));
        }
        const int split = MaskRect(Dark, IconMasks().constFirst()).left() - Gap / 2;
        painter.fillRect(ground == Light ? QRect(0, MaskRowTop(), split, maskBand)
                                         : QRect(split, MaskRowTop(), width() - split, maskBand),
                         colour);
    }
    // Masks cut the icon as the platform gets it, drawn at their size.
    const QImage masked = Picture(largest(Sizes()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TGround ground : {Light, Dark}) {
        for (const TIconMask mask : IconMasks()) {
            const QRect place = MaskRect(ground, mask);
            if (!masked.isNull()) {
                painter.save();
                painter.setClipPath(IconMaskPath(mask, place));
                painter.drawImage(place, masked);
                painter.restore();
            }
            painter.setPen(ground == Light ? QColor(Qt::black) : QColor(Qt::white));
            painter.drawText(QRect(place.left() - Gap / 2, place.bottom() + 1, place.width() + Gap,
                                   fontMetrics().height()),
                             Qt::AlignCenter, IconMaskName(mask));
        }
    }
}
