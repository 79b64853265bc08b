#include "style/DesignColours.h"

#include "compose/CompositionColours.h"

#include <algorithm>

namespace nano {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
// Inks keep this much above the least contrast, so that rounding to bytes never takes them under it.
constexpr double kMargin = 0.1;

double leastContrast(Rgb ink, const Rgb (&under)[2]) {
    return std::min(contrastRatio(ink, under[0]), contrastRatio(ink, under[1]));
}

// The preferred ink, or the least change of it towards black or white
// (whichever reads better on what lies under it) that reads.
Rgb readable(Rgb preferred, const Rgb (&under)[2]) {
    if (leastContrast(preferred, under) >= kLeastGlyphContrast + kMargin) return preferred;
    const Rgb towards = leastContrast(kBlack, under) >= leastContrast(kWhite, under) ? kBlack : kWhite;
    for (int step = 1; step <= 20; ++step) {
        const Rgb changed = mix(preferred, towards, step * 0.05f);
        if (leastContrast(changed, under) >= kLeastGlyphContrast + kMargin) return changed;
    }
    return towards;
}

// The palette's own colour: a pale palette's is its ink.
Rgb hueOf(const Composition& composition) {
    const Palette& palette = kPalettes[composition.palette];
    const bool pale = 0.3f * palette.base.r + 0.59f * palette.base.g + 0.11f * palette.base.b > 200.0f;
    return pale ? palette.onBase : palette.base;
}

// The hue at value (its brightest channel) of full value.
Rgb atValue(Rgb hue, float value) {
    const float brightest = std::max({hue.r, hue.g, hue.b, 1.0f});
    const float scale = value * 255.0f / brightest;
    return {std::min(255.0f, hue.r * scale), std::min(255.0f, hue.g * scale), std::min(255.0f, hue.b * scale)};
}

// The colour darkened just enough for ink to read on it.
Rgb darkenedUnder(Rgb ink, Rgb colour) {
    for (int step = 0; step <= 20; ++step) {
        const Rgb darker = mix(colour, kBlack, step * 0.05f);
        if (contrastRatio(ink, darker) >= kLeastGlyphContrast + kMargin) return darker;
    }
    return kBlack;
}

void setUnder(DesignColours& colours, Rgb a, Rgb b) {
    colours.under[0] = a;
    colours.under[1] = b;
}

}  // namespace

Rgb paperLayerColour(const Composition& composition, int layer) {
    const Rgb hue = hueOf(composition);
    // From the darkest, the tile, each layer a step lighter.
    return mix(mix(hue, kBlack, 0.36f), mix(hue, kWhite, 0.12f), float(layer) / (kPaperLayers - 1));
}

DesignColours designColours(const Composition& composition, std::uint32_t background) {
    const Rgb hue = hueOf(composition);
    const CompositionColours plain = coloursOf(composition, background);
    DesignColours colours{};
    colours.tileTopLeft = plain.tileTopLeft;
    colours.tileBottomRight = plain.tileBottomRight;
    setUnder(colours, plain.tileTopLeft, plain.tileBottomRight);
    colours.glyph = plain.glyph;
    colours.shade = mix(hue, kBlack, 0.45f);
    colours.light = kWhite;
    switch (composition.design) {
    case DesignStyle::None:
    case DesignStyle::PixelArt:
        break;
    case DesignStyle::Neon:
        colours.tileTopLeft = atValue(hue, 0.16f);
        colours.tileBottomRight = atValue(hue, 0.10f);
        setUnder(colours, colours.tileTopLeft, colours.tileBottomRight);
        colours.light = atValue(hue, 1.0f);
        colours.glyph = readable(mix(colours.light, kWhite, 0.45f), colours.under);
        break;
    case DesignStyle::Glossy:
        colours.tileTopLeft = mix(hue, kWhite, 0.22f);
        colours.tileBottomRight = mix(hue, kBlack, 0.25f);
        setUnder(colours, colours.tileTopLeft, colours.tileBottomRight);
        colours.glyph = readable(kWhite, colours.under);
        colours.shade = mix(hue, kBlack, 0.55f);
        break;
    case DesignStyle::Isometric: {
        // The block's top face and the background around it.
        const Rgb top = mix(hue, kWhite, 0.72f);
        colours.tileTopLeft = colours.tileBottomRight = top;
        setUnder(colours, top, backgroundColour(background));
        colours.glyph = readable(hue, colours.under);
        colours.shade = mix(colours.glyph, kBlack, 0.4f);
        colours.light = hue;
        break;
    }
    case DesignStyle::HandDrawn:
        colours.tileTopLeft = colours.tileBottomRight = mix(hue, kWhite, 0.86f);
        setUnder(colours, colours.tileTopLeft, colours.tileBottomRight);
        colours.glyph = readable(mix(hue, kBlack, 0.3f), colours.under);
        colours.shade = colours.glyph;
        break;
    case DesignStyle::Duotone:
        colours.tileTopLeft = colours.tileBottomRight = mix(hue, kWhite, 0.84f);
        setUnder(colours, colours.tileTopLeft, colours.tileBottomRight);
        colours.glyph = readable(mix(hue, kBlack, 0.2f), colours.under);
        colours.shade = mix(hue, kWhite, 0.45f);
        break;
    case DesignStyle::Glass:
        // A tile darker than the palette, the palette's own colour behind the plate, the plate over both.
        colours.tileTopLeft = mix(hue, kBlack, 0.15f);
        colours.tileBottomRight = mix(hue, kBlack, 0.45f);
        colours.shade = hue;
        colours.light = kWhite;
        setUnder(colours, mix(hue, kWhite, kGlassOpacity), mix(colours.tileBottomRight, kWhite, kGlassOpacity));
        colours.glyph = readable(kWhite, colours.under);
        break;
    case DesignStyle::PaperCut: {
        colours.tileTopLeft = colours.tileBottomRight = paperLayerColour(composition, 0);
        const Rgb innermost = paperLayerColour(composition, kPaperLayers - 1);
        setUnder(colours, innermost, innermost);
        colours.glyph = readable(kWhite, colours.under);
        break;
    }
    case DesignStyle::Sticker:
        // The white cut reads on the tile, darkened where it would not; the glyph lies on the cut.
        colours.tileTopLeft = darkenedUnder(kWhite, colours.tileTopLeft);
        colours.tileBottomRight = darkenedUnder(kWhite, colours.tileBottomRight);
        setUnder(colours, kWhite, kWhite);
        colours.glyph = readable(hue, colours.under);
        break;
    }
    return colours;
}

std::pair<Rgb, Rgb> tileEnds(const Composition& composition, std::uint32_t background) {
    if (composition.design == DesignStyle::None) {
        const CompositionColours colours = coloursOf(composition, background);
        return {colours.tileTopLeft, colours.tileBottomRight};
    }
    const DesignColours colours = designColours(composition, background);
    return {colours.tileTopLeft, colours.tileBottomRight};
}

bool designOutline(double inkLuminance, const Rgb (&under)[2], Rgb& colour) {
    const double ink = std::min(contrastRatio(inkLuminance, relativeLuminance(under[0])),
                                contrastRatio(inkLuminance, relativeLuminance(under[1])));
    if (ink >= kLeastGlyphContrast) return false;
    // The one further from the ink, unless it does not read on what lies under it.
    const Rgb further = contrastRatio(inkLuminance, 0.0) >= contrastRatio(inkLuminance, 1.0) ? kBlack : kWhite;
    const Rgb other = further.r == 0 ? kWhite : kBlack;
    colour = leastContrast(further, under) >= kLeastGlyphContrast ? further : other;
    return true;
}

}  // namespace nano
