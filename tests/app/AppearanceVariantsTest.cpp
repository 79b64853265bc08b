// The dark and tinted variants of the app icon made from the engine's layers.

#include "AppearanceVariants.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2's contrast ratio, written out here.
double wcagLuminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double wcagContrast(QRgb a, QRgb b)
{
    const double la = wcagLuminance(a), lb = wcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QRgb DarkGround = qRgb(0x2a, 0x2a, 0x2a);
constexpr int Side = 8;

// Layers of 8 x 8: the symbol over columns 2 to 5 of rows 2 to 5, its right
// column half covered; the foreground's soft shadow, black at a third,
// under and right of it, where the monochrome layer has no ink.
struct Layers {
    QImage foreground{Side, Side, QImage::Format_ARGB32};
    QImage monochrome{Side, Side, QImage::Format_ARGB32};
};

Layers layersOf(QRgb ink)
{
    Layers layers;
    layers.foreground.fill(qRgba(0, 0, 0, 0));
    layers.monochrome.fill(qRgba(0, 0, 0, 0));
    for (int y = 2; y < 7; ++y)
        for (int x = 2; x < 7; ++x)
            layers.foreground.setPixel(x, y, qRgba(0, 0, 0, 85));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) {
            const int alpha = x == 5 ? 128 : 255;
            layers.foreground.setPixel(x, y, (ink & 0x00FFFFFF) | QRgb(alpha) << 24);
            layers.monochrome.setPixel(x, y, qRgba(255, 255, 255, alpha));
        }
    return layers;
}

} // namespace

class AppearanceVariantsTest : public QObject {
    Q_OBJECT

private slots:
    void darkVariantReadsOnADarkGround_data()
    {
        QTest::addColumn<QRgb>("ink");
        QTest::addColumn<bool>("kept");
        QTest::newRow("navy glyph") << qRgb(20, 30, 90) << false;
        QTest::newRow("black of an emoji") << qRgb(0, 0, 0) << false;
        QTest::newRow("dark red") << qRgb(110, 10, 10) << false;
        QTest::newRow("green that reads") << qRgb(20, 160, 90) << true;
        QTest::newRow("white") << qRgb(255, 255, 255) << true;
    }

    void darkVariantReadsOnADarkGround()
    {
        QFETCH(QRgb, ink);
        QFETCH(bool, kept);
        const Layers layers = layersOf(ink);
        const QImage dark = DarkVariant(layers.foreground, layers.monochrome);
        QCOMPARE(dark.size(), QSize(Side, Side));
        const QRgb drawn = dark.pixel(3, 3);
        QCOMPARE(qAlpha(drawn), 255);
        QVERIFY2(wcagContrast(drawn, DarkGround) >= 3.0, qPrintable(QColor(drawn).name()));
        if (kept) {
            QCOMPARE(drawn & 0x00FFFFFF, ink & 0x00FFFFFF);
        } else {
            // Lightened just far enough, not to white, its hue kept.
            QVERIFY(wcagContrast(drawn, DarkGround) < 3.3);
            const QColor before(ink), after(drawn);
            if (before.hsvSaturation() > 0)
                QVERIFY2(std::abs(before.hsvHue() - after.hsvHue()) <= 6, qPrintable(after.name()));
            else
                QCOMPARE(after.hsvSaturation(), 0);
        }
        // The half-covered edge keeps its coverage; the shadow is gone.
        QCOMPARE(qAlpha(dark.pixel(5, 3)), 128);
        QCOMPARE(dark.pixel(5, 3) & 0x00FFFFFF, drawn & 0x00FFFFFF);
        for (const QPoint shadow : {QPoint(6, 3), QPoint(3, 6), QPoint(6, 6)})
            QCOMPARE(qAlpha(dark.pixel(shadow)), 0);
    }

    void tintedVariantIsGreyScaleOnBlack()
    {
        // Two inks: a light orange and a navy that the dark variant lightens.
        Layers layers = layersOf(qRgb(240, 170, 60));
        for (int y = 2; y < 4; ++y)
            layers.foreground.setPixel(2, y, qRgb(20, 30, 90));
        const QImage tinted = TintedVariant(DarkVariant(layers.foreground, layers.monochrome));
        QVERIFY(!tinted.hasAlphaChannel());
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const QRgb pixel = tinted.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            }
        QCOMPARE(tinted.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(tinted.pixel(6, 6), qRgb(0, 0, 0)); // the shadow
        QCOMPARE(qRed(tinted.pixel(3, 3)), 255);     // the lightest ink
        const int navy = qRed(tinted.pixel(2, 2));
        QVERIFY2(navy < 255 && wcagContrast(tinted.pixel(2, 2), qRgb(0, 0, 0)) >= 3.0, qPrintable(QString::number(navy)));
        QVERIFY(std::abs(qRed(tinted.pixel(5, 3)) - 128) <= 1); // half the lightest over black
    }
};

QTEST_GUILESS_MAIN(AppearanceVariantsTest)
#include "AppearanceVariantsTest.moc"
