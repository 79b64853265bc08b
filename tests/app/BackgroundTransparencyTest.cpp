// The background guess used for engines that cannot hand over their own alpha.

#include "BackgroundTransparency.h"

#include <QtTest>

#include <cmath>

namespace {

// The flat grey that the fixture wobbles around and that the half-covered pixel is blended with.
constexpr QRgb Background = qRgb(200, 200, 200);
constexpr QRgb Ink = qRgb(200, 40, 40);

// Mixes two opaque colours per channel with rounding; alpha 0.5 of Ink over Background gives (200,
// 120, 120).
QRgb blend(QRgb picture, QRgb background, double alpha)
{
    const auto mix = [&](int p, int b) { return int(std::lround(alpha * p + (1 - alpha) * b)); };
    return qRgb(mix(qRed(picture), qRed(background)), mix(qGreen(picture), qGreen(background)),
                mix(qBlue(picture), qBlue(background)));
}

// 16 x 16 over a flat grey, with a wobble of a few levels in the grey: a ring
// of ink around background-coloured pixels, a half-covered pixel outside its
// left side, a pixel of its own alpha, and ink on the border.
QImage ringFixture()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The wobble runs from -5 to 5; at (0, 0) it is -5, giving (195, 205, 198), and at (9,
            // 1) it is 5, giving (205, 195, 202).
            const int wobble = (x * 7 + y * 13) % 11 - 5;
            image.setPixel(x, y, qRgb(200 + wobble, 200 - wobble, 200 + wobble / 2));
        }
    // The ring's sides lie on rows and columns 4 and 11, enclosing background-coloured pixels at 5
    // to 10.
    for (int i = 4; i <= 11; ++i) {
        image.setPixel(i, 4, Ink);
        image.setPixel(i, 11, Ink);
        image.setPixel(4, i, Ink);
        image.setPixel(11, i, Ink);
    }
    // Half ink over grey just outside the ring's left side, expected back as ink at alpha about
    // 128.
    image.setPixel(3, 7, blend(Ink, Background, 0.5));
    // A pixel that already carries alpha 100 on the ring, which the result must keep.
    image.setPixel(11, 8, qRgba(200, 40, 40, 100));
    // Four ink pixels touching the right border, which must stay opaque although they lie on the
    // edge.
    for (const QPoint at : {QPoint(14, 2), QPoint(15, 2), QPoint(14, 3), QPoint(15, 3)})
        image.setPixel(at, Ink);
    return image;
}

} // namespace

class BackgroundTransparencyTest : public QObject {
    Q_OBJECT

private slots:
    void pixelsOfRingFixture_data();
    void pixelsOfRingFixture();
    void backgroundColourIsTheBordersMedian();
    void emptyBitmapStaysEmpty();
};

void BackgroundTransparencyTest::pixelsOfRingFixture_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QRgb>("colour");
    // A colour of 0 in a row means only alpha is checked, as the test below skips the colour
    // comparison for it.
    QTest::newRow("corner") << QPoint(0, 0) << 0 << QRgb(0);
    QTest::newRow("background within its wobble") << QPoint(9, 1) << 0 << QRgb(0);
    QTest::newRow("ring") << QPoint(4, 7) << 255 << Ink;
    // The enclosed grey keeps full alpha, so only background reachable from the border may be
    // cleared.
    QTest::newRow("background enclosed by the ring stays") << QPoint(7, 7) << 255 << QRgb(0);
    QTest::newRow("half-covered edge takes the ink's colour") << QPoint(3, 7) << 128 << Ink;
    QTest::newRow("ink on the border") << QPoint(15, 2) << 255 << Ink;
    QTest::newRow("own alpha kept") << QPoint(11, 8) << 100 << Ink;
}

void BackgroundTransparencyTest::pixelsOfRingFixture()
{
    QFETCH(QPoint, at);
    QFETCH(int, alpha);
    QFETCH(QRgb, colour);
    const QImage result = WithTransparentBackground(ringFixture());
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    const QRgb pixel = result.pixel(at);
    // Alpha may differ by 2 and each channel by 3, room for rounding in the unblending.
    QVERIFY2(std::abs(qAlpha(pixel) - alpha) <= 2, qPrintable(QString::number(qAlpha(pixel))));
    if (colour)
        QVERIFY2(std::abs(qRed(pixel) - qRed(colour)) <= 3 && std::abs(qGreen(pixel) - qGreen(colour)) <= 3 &&
                     std::abs(qBlue(pixel) - qBlue(colour)) <= 3,
                 qPrintable(QString::number(pixel, 16)));
}

void BackgroundTransparencyTest::backgroundColourIsTheBordersMedian()
{
    // Two odd corners among the 28 border pixels cannot move the median away from the fill colour.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(0, 0, qRgb(250, 0, 0));
    image.setPixel(7, 7, qRgb(0, 250, 0));
    QCOMPARE(BackgroundColourOf(image), qRgb(10, 20, 30));
}

void BackgroundTransparencyTest::emptyBitmapStaysEmpty() { QVERIFY(WithTransparentBackground(QImage()).isNull()); }

QTEST_MAIN(BackgroundTransparencyTest)
#include "BackgroundTransparencyTest.moc"
