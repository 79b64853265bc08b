/*
 * Lays out and paints a fixed-size preview of one icon on a light and a dark ground. Places come
 * from PictureRect and MaskRect, which sizeHint, paintEvent and callers share, so the layout
 * constants move all of them together. Picture takes, per logical size, the engine's drawing from
 * SetDrawing, else a scaled copy of FIcon cached on first use; SetIcon clears both maps.
 */
#include "IconPreview.h"

#include <QPainter>

// Each ground holds three columns: the largest size; the next size above a
// row of the small ones; the masks one above another. Light and dark stand
// side by side, so that the whole panel is one picture high.
namespace {

constexpr int Margin = 8;
constexpr int Gap = 12;
constexpr int RowGap = 4;
constexpr int MaskSize = 72;
constexpr int LargeSize = 256;
constexpr int MediumSize = 128;
const QList<int> SmallSizes{16, 24, 32, 48, 64};

int smallRowWidth()
{
    int width = 0;
    for (const int size : SmallSizes)
        width += size + Gap;
    // Takes off the last gap: 16 + 24 + 32 + 48 + 64 plus four gaps of 12 is 232.
    return width - Gap;
}

} // namespace

TIconPreview::TIconPreview(QWidget* parent)
    : QWidget(parent)
{
    // Fixed at the hint computed with the font metrics of this moment.
    setFixedSize(sizeHint());
}

QList<int> TIconPreview::Sizes()
{
    // Order matters: DrawingSizes and SetDrawing match the two lists by index.
    return SmallSizes + QList<int>{MediumSize, LargeSize};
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

int TIconPreview::DevicePixels(int size) const { return qRound(size * devicePixelRatio()); }

QList<int> TIconPreview::DrawingSizes() const
{
    QList<int> sizes;
    for (const int size : Sizes())
        sizes.append(DevicePixels(size));
    return sizes;
}

void TIconPreview::SetDrawing(const QImage& drawing)
{
    // Finds the logical size by the drawing's width: at a ratio of 2 a 64-pixel drawing is size
    // 32; a drawing that is not square or matches no size is ignored.
    const qsizetype index = DrawingSizes().indexOf(drawing.width());
    if (drawing.width() != drawing.height() || index < 0)
        return;
    const int size = Sizes().at(index);
    QImage picture = drawing.convertToFormat(QImage::Format_ARGB32);
    picture.setDevicePixelRatio(devicePixelRatio());
    FDrawings.insert(size, picture);
    // Drops the scaled copy, which Picture no longer reaches for this size.
    FPictures.remove(size);
    update();
}

QImage TIconPreview::Picture(int size) const
{
    if (FDrawings.contains(size))
        return FDrawings.value(size);
    // With no icon, a size without a drawing shows nothing and nothing is cached.
    if (FIcon.isNull())
        return {};
    auto cached = FPictures.find(size);
    if (cached == FPictures.end()) {
        const int pixels = DevicePixels(size);
        // IgnoreAspectRatio stretches a non-square icon to the square.
        QImage picture = FIcon.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
        picture.setDevicePixelRatio(devicePixelRatio());
        cached = FPictures.insert(size, picture);
    }
    return *cached;
}

int TIconPreview::LabelHeight() const { return fontMetrics().height(); }

int TIconPreview::MaskColumnWidth() const
{
    int width = MaskSize;
    for (const TIconMask mask : IconMasks())
        width = std::max(width, fontMetrics().horizontalAdvance(IconMaskName(mask)));
    return width;
}

int TIconPreview::GroundWidth() const
{
    return Margin + LargeSize + Gap + smallRowWidth() + Gap + MaskColumnWidth() + Margin;
}

int TIconPreview::GroundLeft(TGround ground) const { return ground == Light ? 0 : GroundWidth(); }

QRect TIconPreview::PictureRect(TGround ground, int size) const
{
    const int left = GroundLeft(ground) + Margin;
    if (size == LargeSize)
        return QRect(left, Margin, size, size);
    const int column = left + LargeSize + Gap;
    if (size == MediumSize)
        return QRect(column, Margin, size, size);
    int x = column;
    // x moves past each smaller size before `size`; a size not in the list lands past the whole
    // row.
    for (const int other : SmallSizes) {
        if (other == size)
            break;
        x += other + Gap;
    }
    // The small pictures share one bottom line under the medium picture and its label: with a
    // 16-pixel label, 8 + 128 + 16 + 4 + 64 = 220, so the 16 one spans rows 204 to 219.
    const int bottom = Margin + MediumSize + LabelHeight() + RowGap + SmallSizes.constLast();
    return QRect(x, bottom - size, size, size);
}

QRect TIconPreview::MaskRect(TGround ground, TIconMask mask) const
{
    const int column = GroundLeft(ground) + Margin + LargeSize + Gap + smallRowWidth() + Gap;
    // Centres the 72-pixel sample in a column as wide as the longest mask name.
    const int left = column + (MaskColumnWidth() - MaskSize) / 2;
    const int row = int(IconMasks().indexOf(mask));
    return QRect(left, Margin + row * (MaskSize + LabelHeight() + RowGap), MaskSize, MaskSize);
}

QSize TIconPreview::sizeHint() const
{
    const QRect lastMask = MaskRect(Dark, IconMasks().constLast());
    // Height reaches whichever is lower, the large picture or the last mask, then adds its label
    // and the margin; bottom() is inclusive, hence the +1.
    const int height = std::max(Margin + LargeSize, lastMask.bottom() + 1) + LabelHeight() + Margin;
    return QSize(2 * GroundWidth(), height);
}

void TIconPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Masks cut the icon as the platform gets it, drawn at their size.
    const QImage masked = Picture(LargeSize);
    for (const TGround ground : {Light, Dark}) {
        painter.fillRect(QRect(GroundLeft(ground), 0, GroundWidth(), height()), GroundColor(ground));
        painter.setPen(ground == Light ? QColor(Qt::black) : QColor(Qt::white));
        const auto label = [&](const QRect& place, const QString& text) {
            // A label is at least its picture's width plus one gap, centred under it, so a long
            // mask name may spread past its column.
            const int width = std::max(place.width() + Gap, fontMetrics().horizontalAdvance(text));
            painter.drawText(QRect(place.center().x() - width / 2, place.bottom() + 1, width, LabelHeight()),
                             Qt::AlignCenter, text);
        };
        for (const int size : Sizes()) {
            const QRect place = PictureRect(ground, size);
            painter.drawImage(place, Picture(size));
            label(place, QString::number(size));
        }
        for (const TIconMask mask : IconMasks()) {
            const QRect place = MaskRect(ground, mask);
            if (!masked.isNull()) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setClipPath(IconMaskPath(mask, place));
                painter.drawImage(place, masked);
                painter.restore();
            }
            label(place, IconMaskName(mask));
        }
    }
}
