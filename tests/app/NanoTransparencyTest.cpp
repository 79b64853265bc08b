// The background transparency on nano's icons, against their exact alpha:
// nothing inside the picture loses alpha, and rims and shadows keep theirs,
// in the holes of a glyph without a tile too.

#include "BackgroundTransparency.h"
#include "NanoAlpha.h"

#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// The composition's symbol: the model's first of a kind, or one by name.
struct Symbol {
    nano::SymbolKind kind = nano::SymbolKind::Mask;
    const char* name = nullptr;
    bool outline = false;
};

} // namespace

Q_DECLARE_METATYPE(nano::Composition)
Q_DECLARE_METATYPE(Symbol)

namespace {

constexpr Symbol Glyph{};
constexpr Symbol Emoji{nano::SymbolKind::Colour};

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
    std::unique_ptr<NanoAlpha> nano;
};

void NanoTransparencyTest::initTestCase()
{
    if (!QFile::exists(QStringLiteral(VANTOREL_MODEL_FILE)))
        QSKIP("no model built");
    nano = std::make_unique<NanoAlpha>(VANTOREL_MODEL_FILE);
}

void NanoTransparencyTest::keepsTheInsideAndTheRims_data()
{
    using nano::TileFill;
    using nano::TileShape;
    using nano::Tone;
    using nano::Treatment;
    QTest::addColumn<nano::Composition>("icon");
    QTest::addColumn<Symbol>("symbol");
    QTest::newRow("pale gradient tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Light, Treatment::LongShadow, "blue") << Glyph;
    QTest::newRow("pale tile, long shadow")
        << composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::LongShadow, "pink") << Glyph;
    QTest::newRow("pale tile, soft shadow")
        << composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::SoftShadow, "gray") << Glyph;
    QTest::newRow("pale gradient circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "green") << Glyph;
    QTest::newRow("dark gradient tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "teal") << Glyph;
    QTest::newRow("glyph without a tile, long shadow")
        << composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "orange") << Glyph;
    QTest::newRow("emoji on a pale gradient circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "yellow") << Emoji;
    QTest::newRow("white gradient tile, long shadow")
        << composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "white") << Glyph;
    QTest::newRow("white tile, long shadow")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "white") << Glyph;
    QTest::newRow("pale white circle, soft shadow")
        << composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "white") << Glyph;
    QTest::newRow("emoji on a dark gradient tile, soft shadow")
        << composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::SoftShadow, "purple") << Emoji;
    QTest::newRow("emoji on a dark tile")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, "black") << Emoji;
    QTest::newRow("long shadow to the edge of a pale tile")
        << composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Light, Treatment::LongShadow, "green") << Glyph;
    QTest::newRow("outline glyph without a tile, its holes")
        << composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "red")
        << Symbol{nano::SymbolKind::Mask, "lock", true};
    QTest::newRow("letter without a tile, its counters")
        << composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "indigo")
        << Symbol{nano::SymbolKind::Letters, "B", false};
}

void NanoTransparencyTest::keepsTheInsideAndTheRims()
{
    QFETCH(nano::Composition, icon);
    QFETCH(Symbol, symbol);
    icon.symbol = symbol.name ? nano->symbolNamed(symbol.kind, symbol.name, symbol.outline)
                              : nano->firstSymbol(symbol.kind);
    const NanoAlpha::Icon truth = nano->compose(icon, 128);
    const QImage result = WithTransparentBackground(truth.picture);

    int cut = 0;
    int partial = 0;
    int off = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const int truthAlpha = qAlpha(truth.truth.pixel(x, y));
            const int alpha = qAlpha(result.pixel(x, y));
            cut += truthAlpha == 255 && alpha < OpaqueEnough;
            if (truthAlpha > 0 && truthAlpha < 255) {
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
