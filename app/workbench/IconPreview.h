#ifndef VANTOREL_ICON_PREVIEW_H
#define VANTOREL_ICON_PREVIEW_H

#include "IconMasks.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QWidget>

// The icon at every size a desktop shows it, on a light and a dark ground
// side by side, and under the platforms' masks. Each size shows the engine's
// own drawing at that size when it has one, otherwise the icon scaled to it;
// either in device pixels, so that it is as sharp at a device pixel ratio
// of 2 as at 1.
class TIconPreview : public QWidget {
    Q_OBJECT
public:
    enum TGround { Light, Dark };

    explicit TIconPreview(QWidget* parent = nullptr);

    static QList<int> Sizes();
    static QColor GroundColor(TGround ground);

    // Shows `icon`, forgetting earlier drawings.
    void SetIcon(const QImage& icon);
    // The sizes in device pixels the engine draws for Sizes(), in their order.
    QList<int> DrawingSizes() const;
    // The engine's drawing of the shown icon at one of DrawingSizes().
    void SetDrawing(const QImage& drawing);
    // What is shown at `size`: its device pixels, with the device pixel ratio set.
    QImage Picture(int size) const;

    // Where the picture of `size` sits on `ground`, and where a mask's sample does.
    QRect PictureRect(TGround ground, int size) const;
    QRect MaskRect(TGround ground, TIconMask mask) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int DevicePixels(int size) const;
    int GroundLeft(TGround ground) const;
    int GroundWidth() const;
    int MaskColumnWidth() const;
    int LabelHeight() const;

    QImage FIcon;
    QMap<int, QImage> FDrawings;
    // Each size's picture, scaled once.
    mutable QMap<int, QImage> FPictures;
};

#endif
