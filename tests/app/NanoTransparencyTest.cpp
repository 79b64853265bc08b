// nano's icon layer against the exact alpha of the same composition drawn over
// two backgrounds: nothing inside the picture loses alpha, and rims and
// shadows keep theirs, in the holes of a glyph without a tile too, at the
// small sizes where the tile fills the picture as at the large ones.

#include "NanoAlpha.h"

#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// The composition's symbol: the model's first of a kind, or one by name.
struct Symbol {
    // Defaults pick the model's first mask symbol: a null name means take the first of the kind,
    // and outline is read only when a name is given to symbolNamed.
    nano::SymbolKind kind = nano::SymbolKind::Mask;
    const char* name = nullptr;
    bool outline = false;
};

} // namespace

// Registering both types lets QTest store them in data columns and QFETCH hands them back by
// value.
Q_DECLARE_METATYPE(nano::Composition)
Q_DECLARE_METATYPE(Symbol)

namespace {

// Glyph takes the first mask symbol and Emoji the first colour symbol; rows that need one symbol
// in particular build a named Symbol instead.
constexpr Symbol Glyph{};
constexpr Symbol Emoji{nano::SymbolKind::Colour};

// A pixel that is fully opaque in the truth counts as cut when the layer's alpha falls below 250,
// and the test allows no cut pixel at all.
constexpr int OpaqueEnough = 250;
// For a partly covered truth pixel, the layer may be up to 40 of 255 alpha levels away. For
// example, truth 120 against layer 160 passes, but against 165 the difference is 45 and the pixel
// counts as off.
constexpr int ToleratedLevels = 40;
// Rims and shadows whose alpha may be further off than that, in percent.
constexpr int MostRimPixelsOffPercent = 1;

// Builds a composition with no symbol, which the test sets later. The palette lookup is
// dereferenced without a check, so every row passes a word that paletteOfWord accepts.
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
    // Created once in initTestCase and shared by all rows.
    std::unique_ptr<NanoAlpha> nano;
};

void NanoTransparencyTest::initTestCase()
{
    // When the model file is absent, QSKIP in initTestCase skips the whole test case, so no row
    // runs without a loaded model.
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
    // One composition and its symbol; the sizes are crossed in below.
    struct Row {
        const char* name;
        nano::Composition icon;
        Symbol symbol;
    };
    // The rows cover light and dark tones, flat and gradient fills, every tile shape including
    // none, and both shadow treatments. The last two name symbols with holes and counters, where a
    // glyph without a tile has to keep its transparent inside.
    const Row rows[] = {
        {"pale gradient tile, long shadow",
         composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Light, Treatment::LongShadow, "blue"), Glyph},
        {"pale tile, long shadow",
         composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::LongShadow, "pink"), Glyph},
        {"pale tile, soft shadow",
         composition(TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::SoftShadow, "gray"), Glyph},
        {"pale gradient circle, soft shadow",
         composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "green"), Glyph},
        {"dark gradient tile, long shadow",
         composition(TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "teal"), Glyph},
        {"glyph without a tile, long shadow",
         composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "orange"), Glyph},
        {"emoji on a pale gradient circle, soft shadow",
         composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "yellow"), Emoji},
        {"white gradient tile, long shadow",
         composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::LongShadow, "white"), Glyph},
        {"white tile, long shadow",
         composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "white"), Glyph},
        {"pale white circle, soft shadow",
         composition(TileShape::Circle, TileFill::Gradient, Tone::Light, Treatment::SoftShadow, "white"), Glyph},
        {"emoji on a dark gradient tile, soft shadow",
         composition(TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::SoftShadow, "purple"), Emoji},
        {"emoji on a dark tile",
         composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, "black"), Emoji},
        {"long shadow to the edge of a pale tile",
         composition(TileShape::RoundedSquare, TileFill::Flat, Tone::Light, Treatment::LongShadow, "green"), Glyph},
        {"outline glyph without a tile, its holes",
         composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "red"),
         Symbol{nano::SymbolKind::Mask, "lock", true}},
        {"letter without a tile, its counters",
         composition(TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow, "indigo"),
         Symbol{nano::SymbolKind::Mask, "alpha-b", false}},
    };
    QTest::addColumn<nano::Composition>("icon");
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<int>("side");
    // The 15 rows at 16, 32 and 128 pixels give 45 data rows, each named like "pale tile, long
    // shadow at 16".
    for (const int side : {16, 32, 128})
        for (const Row& row : rows)
            QTest::addRow("%s at %d", row.name, side) << row.icon << row.symbol << side;
}

void NanoTransparencyTest::keepsTheInsideAndTheRims()
{
    QFETCH(nano::Composition, icon);
    QFETCH(Symbol, symbol);
    QFETCH(int, side);
    // The symbol is resolved here and not in the data function, because resolving it needs the
    // model loaded in initTestCase.
    icon.symbol = symbol.name ? nano->symbolNamed(symbol.kind, symbol.name, symbol.outline)
                              : nano->firstSymbol(symbol.kind);
    // compose yields the reference alpha in its truth image, and iconLayer is the output under
    // test. Both are read at the same coordinates.
    const NanoAlpha::Icon truth = nano->compose(icon, side);
    const QImage result = nano->iconLayer(icon, side);

    // cut counts opaque truth pixels the layer weakened, partial counts truth pixels with alpha
    // strictly between 0 and 255, and off counts those partial ones outside the tolerance.
    int cut = 0;
    int partial = 0;
    int off = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const int truthAlpha = qAlpha(truth.truth.pixel(x, y));
            const int alpha = qAlpha(result.pixel(x, y));
            // The comparison adds 0 or 1.
            cut += truthAlpha == 255 && alpha < OpaqueEnough;
            if (truthAlpha > 0 && truthAlpha < 255) {
                ++partial;
                off += std::abs(alpha - truthAlpha) > ToleratedLevels;
            }
        }
    // Even one interior pixel below OpaqueEnough fails the row.
    QCOMPARE(cut, 0);
    // Cross-multiplying avoids a division. With 2000 partial pixels, up to 20 may be off. With no
    // partial pixels, off is also zero and the check passes.
    QVERIFY2(off * 100 <= partial * MostRimPixelsOffPercent,
             qPrintable(QStringLiteral("%1 of %2 partly covered pixels off").arg(off).arg(partial)));
}

// Builds the application object and runs initTestCase, then every data row of the test slot.
QTEST_MAIN(NanoTransparencyTest)
#include "NanoTransparencyTest.moc"
