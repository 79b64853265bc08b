#include "BackgroundTransparency.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

constexpr QRgb Background = qRgb(200, 200, 200);
constexpr QRgb Ring = qRgb(200, 40, 40);

QRgb blend(QRgb picture, QRgb background, double alpha)
{
    const auto mix = [&](int p, int b) { return int(std::lround(alpha * p + (1 - alpha) * b)); };
    return qRgb(mix(qRed(picture), qRed(background)), mix(qGreen(picture), qGreen(background)),
                mix(qBlue(picture), qBlue(background)));
}

// 16 x 16 over a flat grey: a ring (red, unless given another colour and
// another for its right side) around background-coloured pixels, a
// half-covered pixel beside its left side outside and inside, a black shadow
// fading out below it, and a picture on the border.
QImage ringFixture(QRgb ink = Ring, QRgb rightSide = Ring)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Background);
    for (int i = 4; i <= 11; ++i) {
        image.setPixel(i, 4, ink);
        image.setPixel(i, 11, ink);
        image.setPixel(4, i, ink);
        image.setPixel(11, i, rightSide);
        image.setPixel(i, 12, blend(qRgb(0, 0, 0), Background, 0.3));
        image.setPixel(i, 13, blend(qRgb(0, 0, 0), Background, 0.2));
        image.setPixel(i, 14, blend(qRgb(0, 0, 0), Background, 0.1));
    }
    image.setPixel(11, 11, qRgba(200, 40, 40, 100));
    image.setPixel(3, 7, blend(ink, Background, 0.5));
    image.setPixel(5, 7, blend(ink, Background, 0.5));
    for (const QPoint at : {QPoint(14, 2), QPoint(15, 2), QPoint(14, 3), QPoint(15, 3)})
        image.setPixel(at, ink);
    return image;
}

// 32 x 32: a red tile with a square of the background's colour knocked out of
// it, six pixels in from the tile's edge: a symbol, not a hole in a line.
QImage knockedOutTile()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Background);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(1, 1, 30, 30), QColor::fromRgb(Ring));
        painter.fillRect(QRect(7, 7, 18, 18), QColor::fromRgb(Background));
    }
    return image;
}

// The ring fixture with an even grey square in the middle, the ring's shadow
// below kept or not.
QImage greyInsideRing(bool shadow)
{
    QImage image = ringFixture();
    for (int y = 6; y <= 9; ++y)
        for (int x = 6; x <= 9; ++x)
            image.setPixel(x, y, qRgb(160, 160, 160));
    if (!shadow)
        for (int y = 12; y <= 14; ++y)
            for (int x = 4; x <= 11; ++x)
                image.setPixel(x, y, Background);
    return image;
}

bool near(QRgb a, QRgb b, int levels)
{
    return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels &&
           std::abs(qBlue(a) - qBlue(b)) <= levels && std::abs(qAlpha(a) - qAlpha(b)) <= levels;
}

QString rgba(QRgb c) { return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0')); }

} // namespace

class BackgroundTransparencyTest : public QObject {
    Q_OBJECT

private slots:
    void pixelsOfRingFixture_data();
    void pixelsOfRingFixture();
    void enclosedBackgroundClearsOnlyInsideOneColour_data();
    void enclosedBackgroundClearsOnlyInsideOneColour();
    void softPictureKeepsItsLookOverOriginalBackground();
    void noisyBackgroundClearsWholly();
    void tileReachingTheEdgesKeepsItsEdgesAndLosesItsCorners_data();
    void tileReachingTheEdgesKeepsItsEdgesAndLosesItsCorners();
    void backgroundBesideATileEdgeClears();
    void emptyBitmapStaysEmpty();
};

void BackgroundTransparencyTest::pixelsOfRingFixture_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("corner") << QPoint(0, 0) << qRgba(200, 200, 200, 0);
    QTest::newRow("ring") << QPoint(4, 7) << Ring;
    QTest::newRow("background enclosed by the one-colour ring") << QPoint(7, 7) << qRgba(200, 200, 200, 0);
    QTest::newRow("half-covered edge takes the ring's colour") << QPoint(3, 7) << qRgba(200, 40, 40, 128);
    QTest::newRow("half-covered edge inside the ring") << QPoint(5, 7) << qRgba(200, 40, 40, 128);
    QTest::newRow("shadow next to the ring") << QPoint(7, 12) << qRgba(0, 0, 0, 77);
    QTest::newRow("shadow fading") << QPoint(7, 13) << qRgba(0, 0, 0, 51);
    QTest::newRow("shadow faintest") << QPoint(7, 14) << qRgba(0, 0, 0, 26);
    QTest::newRow("picture on the border") << QPoint(15, 2) << Ring;
    QTest::newRow("own alpha kept") << QPoint(11, 11) << qRgba(200, 40, 40, 100);
}

void BackgroundTransparencyTest::pixelsOfRingFixture()
{
    QFETCH(QPoint, at);
    QFETCH(QRgb, expected);
    const QImage result = WithTransparentBackground(ringFixture());
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QCOMPARE(result.size(), QSize(16, 16));
    const QRgb got = result.pixel(at);
    QVERIFY2(near(got, expected, 2), qPrintable(rgba(got) + " instead of " + rgba(expected)));
}

// Only a mark of one colour, other than the background's hue, shows the
// background through its holes, and its own shadow there; in a picture of
// more colours, or in black, a part of the background's colour may be its
// own, as a grey may be in a mark that casts no shadow, and so is a symbol
// knocked out of a tile, further in than a line is wide.
void BackgroundTransparencyTest::enclosedBackgroundClearsOnlyInsideOneColour_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("enclosedAlpha");
    QTest::newRow("red ring") << ringFixture() << 0;
    QTest::newRow("ring of red and blue") << ringFixture(Ring, qRgb(40, 40, 200)) << 255;
    QTest::newRow("black ring") << ringFixture(qRgb(0, 0, 0), qRgb(0, 0, 0)) << 255;
    QTest::newRow("shadow in the hole of a ring casting one") << greyInsideRing(true) << 51;
    QTest::newRow("grey in the hole of a ring casting none") << greyInsideRing(false) << 255;
    QTest::newRow("symbol knocked out of a one-colour tile") << knockedOutTile() << 255;
}

void BackgroundTransparencyTest::enclosedBackgroundClearsOnlyInsideOneColour()
{
    QFETCH(QImage, picture);
    QFETCH(int, enclosedAlpha);
    const QImage result = WithTransparentBackground(picture);
    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(result.pixel(7, 7)), enclosedAlpha);
    QCOMPARE(result.pixel(4, 7), picture.pixel(4, 7));
}

// An anti-aliased disc with a soft shadow: the corners clear, the middle stays,
// the rim and the shadow keep partial alpha, and the whole drawn over the
// background it was made on is the original picture again (up to the few
// levels of noise that count as background).
void BackgroundTransparencyTest::softPictureKeepsItsLookOverOriginalBackground()
{
    constexpr QRgb flat = qRgb(240, 240, 240);
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(flat);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QRadialGradient shadow(QPointF(26, 27), 18);
        shadow.setColorAt(0.6, QColor(0, 0, 0, 70));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        painter.setBrush(shadow);
        painter.drawEllipse(QPointF(26, 27), 18, 18);
        painter.setBrush(QColor(70, 130, 200));
        painter.drawEllipse(QPointF(24, 24), 12.3, 12.3);
    }
    const QImage result = WithTransparentBackground(picture);

    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(result.pixel(47, 47)), 0);
    QCOMPARE(result.pixel(24, 24), picture.pixel(24, 24));
    int partial = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (qAlpha(result.pixel(x, y)) > 0 && qAlpha(result.pixel(x, y)) < 255)
                ++partial;
    QVERIFY2(partial > 100, qPrintable(QString::number(partial)));

    const QImage again = DrawnOver(result, flat);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            QVERIFY2(near(again.pixel(x, y), picture.pixel(x, y), 3),
                     qPrintable(QStringLiteral("%1,%2: %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(rgba(again.pixel(x, y)), rgba(picture.pixel(x, y)))));
}

// A generated picture's background is not quite flat: noise of a few levels
// all over it, inside the ring too, still clears completely, and the ring
// stays.
void BackgroundTransparencyTest::noisyBackgroundClearsWholly()
{
    QImage picture = ringFixture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == Background) {
                const int wobble = (x * 7 + y * 13) % 11 - 5;
                picture.setPixel(x, y, qRgb(200 + wobble, 200 - wobble, 200 + wobble / 2));
            }
    const QImage result = WithTransparentBackground(picture);
    for (const QPoint at : {QPoint(0, 0), QPoint(15, 15), QPoint(2, 9), QPoint(14, 5), QPoint(9, 1), QPoint(7, 7)})
        QCOMPARE(qAlpha(result.pixel(at)), 0);
    QCOMPARE(result.pixel(4, 7), Ring);
}

void BackgroundTransparencyTest::tileReachingTheEdgesKeepsItsEdgesAndLosesItsCorners_data()
{
    QTest::addColumn<QColor>("tile");
    QTest::newRow("orange") << QColor(249, 168, 37);
    QTest::newRow("white, 12 levels from the background") << QColor(252, 252, 252);
}

// A small icon whose rounded tile fills the picture up to its edges: the
// background shows only in the corners, so most of the border is the tile.
void BackgroundTransparencyTest::tileReachingTheEdgesKeepsItsEdgesAndLosesItsCorners()
{
    QFETCH(QColor, tile);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile);
        painter.drawRoundedRect(QRectF(0, 0, 16, 16), 5, 5);
        painter.setBrush(QColor(120, 80, 20));
        painter.drawRect(QRectF(5, 5, 6, 6));
    }

    const QImage result = WithTransparentBackground(image);

    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(result.pixel(15, 15)), 0);
    for (const QPoint at : {QPoint(8, 0), QPoint(0, 8), QPoint(15, 8), QPoint(8, 15), QPoint(8, 8)})
        QVERIFY2(result.pixel(at) == image.pixel(at), qPrintable(QStringLiteral("(%1, %2) is %3")
                                                                  .arg(at.x()).arg(at.y()).arg(rgba(result.pixel(at)))));
}

// A disc with a white square inside whose corners come within two pixels of
// its edge: the background beside the disc's dark edge, with the light square
// further in, is no gradient through the background's colour.
void BackgroundTransparencyTest::backgroundBesideATileEdgeClears()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 90));
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(7, 7, 18, 18));
    }

    const QImage result = WithTransparentBackground(image);

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (std::hypot(x + 0.5 - 16, y + 0.5 - 16) > 15)
                QVERIFY2(qAlpha(result.pixel(x, y)) == 0,
                         qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(rgba(result.pixel(x, y)))));
}

void BackgroundTransparencyTest::emptyBitmapStaysEmpty() { QVERIFY(WithTransparentBackground(QImage()).isNull()); }

QTEST_MAIN(BackgroundTransparencyTest)
#include "BackgroundTransparencyTest.moc"
