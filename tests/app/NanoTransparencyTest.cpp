// The background transparency on nano's icons, against their exact alpha:
// nothing inside the picture loses alpha, and rims and shadows outside the
// picture's holes keep theirs.

#include "BackgroundTransparency.h"
#include "NanoCoverage.h"

#include <QtTest>

#include <cstdlib>
#include <memory>

Q_DECLARE_METATYPE(nano::Composition)

namespace {

constexpr int OpaqueEnough = 250;
constexpr int ToleratedLevels = 40;
// Rims and shadows whose alpha may be further off than that, in percent.
constexpr int MostRimPixelsOffPercent = 2;

nano::Composition composition(nano::TileShape shape, nano::TileFill fill, nano::Tone tone, nano::Treatment treatment,
                              const char* palette)
{
    nano::Composition c;
    c.shape = shape;
    c.fill = fill;
    c.tone = tone;
    c.treatment = treatment;
    c.palette = *nano::paletteOfWord(palette);
    return c;
}

} // namespace

class NanoTransparencyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsTheInsideAndTheRims_data();
    void keepsTheInsideAndTheRims();

private:
    std::unique_ptr<NanoCoverage> nano;
};

void NanoTransparencyTest::initTestCase()
{
    if (!QFile::exists(QStringLiteral(VANTOREL_MODEL_FILE)))
        QSKIP("no model built");
    nano = std::make_unique<NanoCoverage>(VANTOREL_MODEL_FILE);
}

void NanoTransparencyTest::keepsTheInsideAndTheRims_data()
{
    using nano::TileFill;
    using nano::TileShape;
    using nano::Tone;
    using nano::Treatment;
    QTest::addColumn<nano::Composition>("icon");
    QTest::addColumn<bool>("emoji");
    QTest::newRow("pale gradient tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Light, Treatment::LongShadow, "blue") << false;
    QTest::newRow("pale tile, long shadow")
        << composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::LongShadow, "pink") << false;
    QTest::newRow("pale tile, soft shadow")
        << composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::SoftShadow, "gray") << false;
    QTest::newRow("pale gradient circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "green") << false;
    QTest::newRow("dark gradient tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "teal") << false;
    QTest::newRow("glyph without a tile, long shadow")
        << composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "orange") << false;
    QTest::newRow("emoji on a pale gradient circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "yellow") << true;
    QTest::newRow("white gradient tile, long shadow")
        << composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "white") << false;
    QTest::newRow("white tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "white") << false;
    QTest::newRow("pale white circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "white") << false;
    QTest::newRow("emoji on a dark gradient tile, soft shadow")
        << composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::SoftShadow, "purple") << true;
    QTest::newRow("emoji on a dark tile")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, "black") << true;
    QTest::newRow("long shadow to the edge of a pale tile")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Light, Treatment::LongShadow, "green") << false;
}

void NanoTransparencyTest::keepsTheInsideAndTheRims()
{
    QFETCH(nano::Composition, icon);
    QFETCH(bool, emoji);
    icon.symbol = nano->firstSymbol(emoji ? nano::SymbolKind::Colour : nano::SymbolKind::Mask);
    const NanoCoverage::Icon truth = nano->compose(icon);
    const QImage result = WithTransparentBackground(truth.picture);

    const std::vector<bool> outside = NanoCoverage::outsideHoles(truth.truth);
    int cut = 0;
    int partial = 0;
    int off = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const int truthAlpha = qAlpha(truth.truth.pixel(x, y));
            const int alpha = qAlpha(result.pixel(x, y));
            cut += truthAlpha == 255 && alpha < OpaqueEnough;
            if (truthAlpha > 0 && truthAlpha < 255 && outside[size_t(y) * result.width() + x]) {
                ++partial;
                off += std::abs(alpha - truthAlpha) > ToleratedLevels;
            }
        }
    QCOMPARE(cut, 0);
    QVERIFY2(off * 100 <= partial * MostRimPixelsOffPercent,
             qPrintable(QStringLiteral("%1 of %2 partly covered pixels off").arg(off).arg(partial)));
}

QTEST_MAIN(NanoTransparencyTest)
#include "NanoTransparencyTest.moc"
