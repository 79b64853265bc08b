#ifndef VANTOREL_ICON_PREVIEW_H
#define VANTOREL_ICON_PREVIEW_H

#include "IconMasks.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QWidget>

// The icon at every size a desktop shows it, on a light and a dark ground,
// and under the platforms' masks. Each size shows the engine's own drawing
// at that size when it has one, otherwise the icon scaled to it.
class TIconPreview : public QWidget {
    Q_OBJECT
public:
    enum TGround { Light, Dark };

    explicit TIconPreview(QWidget* parent = nullptr);

    static QList<int> Sizes();
    static QColor GroundColor(TGround ground);

    // Shows `icon`, forgetting earlier drawings.
    void SetIcon(const QImage& icon);
    // The engine's drawing of the shown icon at its own size.
    void SetDrawing(const QImage& drawing);
    // What is shown at `size`.
    QImage Picture(int size) const;

    // Where the picture of `size` sits on `ground`, and where a mask's sample does.
    QRect PictureRect(TGround ground, int size) const;
    QRect MaskRect(TGround ground, TIconMask mask) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int GroundTop(TGround ground) const;
    int MaskRowTop() const;

    QImage FIcon;
    QMap<int, QImage> FDrawings;
    // Each size's picture, scaled once.
    mutable QMap<int, QImage> FPictures;
};

#endif
