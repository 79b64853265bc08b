#ifndef VANTOREL_IMAGE_VIEWER_H
#define VANTOREL_IMAGE_VIEWER_H

#include <QImage>
#include <QWidget>

// Shows its own copy of a bitmap, centred at a fixed scale over a checkered
// background.
class TImageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double BitmapScale = 1.12;

    explicit TImageViewer(QWidget* parent = nullptr);

    const QImage& Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FBitmap;
};

#endif
