/*
 * Sets a text string as one SVG path. setText walks the code points, finds each glyph's path data
 * in the face and kerns it against the previous glyph by ink profile. It then appends the glyph
 * through movedPath, which shifts and slants each point and grows a shared InkBounds with
 * endpoints and curve extremes. The final bounds fix a square frame centred on the ink, sized so
 * the ink spans the keyline share. glyphPath pulls the path data out of a glyph's drawing markup.
 */
#include "text/TextSetter.h"

#include "draw/SvgText.h"
#include "text/GlyphPathReader.h"
#include "text/OpticalSpacing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace nano {

namespace {

using Point = PathPoint;

// The extremes of a quadratic or cubic curve on one axis, at the roots of its derivative in (0, 1).
void curveExtremes(const std::array<Point, 4>& p, int order, InkBounds& ink) {
    // Evaluates the quadratic (order 2) or cubic at t, returning both coordinates.
    const auto at = [&](double t) {
        const double s = 1 - t;
        if (order == 2)
            return Point{s * s * p[0].x + 2 * s * t * p[1].x + t * t * p[2].x,
                         s * s * p[0].y + 2 * s * t * p[1].y + t * t * p[2].y};
        return Point{s * s * s * p[0].x + 3 * s * s * t * p[1].x + 3 * s * t * t * p[2].x + t * t * t * p[3].x,
                     s * s * s * p[0].y + 3 * s * s * t * p[1].y + 3 * s * t * t * p[2].y + t * t * t * p[3].y};
    };
    for (int axis = 0; axis < 2; ++axis) {
        const auto v = [&](int k) { return axis == 0 ? p[k].x : p[k].y; };
        std::array<double, 2> roots{};
        int count = 0;
        if (order == 2) {
            // A quadratic's derivative is zero at t = (v0 - v1) / (v0 - 2 v1 + v2). A zero
            // denominator means the derivative never changes, so there is no interior extreme.
            const double denominator = v(0) - 2 * v(1) + v(2);
            if (denominator != 0) roots[count++] = (v(0) - v(1)) / denominator;
        } else {
            // a t² + b t + c is the cubic's derivative divided by 3. When a is near zero, the
            // single root of the linear remainder is used instead.
            const double a = -v(0) + 3 * v(1) - 3 * v(2) + v(3), b = 2 * (v(0) - 2 * v(1) + v(2)), c = v(1) - v(0);
            if (std::abs(a) < 1e-12) {
                if (b != 0) roots[count++] = -c / b;
            } else if (const double d = b * b - 4 * a * c; d >= 0) {
                roots[count++] = (-b + std::sqrt(d)) / (2 * a);
                roots[count++] = (-b - std::sqrt(d)) / (2 * a);
            }
        }
        for (int k = 0; k < count; ++k)
            if (roots[k] > 0 && roots[k] < 1) {
                const Point q = at(roots[k]);
                ink.add(q.x, q.y);
            }
    }
}

}  // namespace

void InkBounds::add(double x, double y) {
    // The first point sets all four edges, so the zero defaults never enter a comparison.
    if (empty) {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

std::optional<std::string> movedPath(std::string_view data, double dx, double slant, InkBounds& ink) {
    std::string moved;
    Point current{0, 0};
    GlyphPathReader reader(data);
    while (const auto read = reader.next()) {
        if (read->command == 'Z') {
            moved += 'Z';
            continue;
        }
        const int points = read->points;
        std::array<Point, 4> p{current};
        std::copy_n(read->to.begin(), points, p.begin() + 1);
        moved += read->command;
        for (int k = 1; k <= points; ++k) {
            // Slant works in font units with y down: a point at y = -700 (700 above the baseline)
            // with slant 0.21 moves right by 147, then by dx.
            p[k].x += dx - slant * p[k].y;
            // The first point follows the command letter directly and later ones are
            // space-separated, the form GlyphPathReader reads back.
            moved += (k == 1 ? "" : " ") + svgNumber(p[k].x) + " " + svgNumber(p[k].y);
        }
        // Extremes are found on the already moved points, so the bounds are those of the slanted
        // outline.
        if (points > 1) curveExtremes(p, points, ink);
        current = p[points];
        ink.add(current.x, current.y);
    }
    if (reader.failed()) return std::nullopt;
    return moved;
}

std::optional<std::string_view> glyphPath(std::string_view drawing) {
    constexpr std::string_view kPathStart = "d=\"";
    // Takes the first d=" in the drawing, so the path data must be the first attribute of that
    // form.
    const std::size_t start = drawing.find(kPathStart);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = drawing.find('"', start + kPathStart.size());
    if (end == std::string_view::npos) return std::nullopt;
    return drawing.substr(start + kPathStart.size(), end - start - kPathStart.size());
}

std::optional<PartsModel::MadeSymbol> setText(std::string_view text, const TypeFace& face, const PartsModel& model,
                                              TextLook look) {
    std::string path;
    InkBounds ink;
    double pen = 0;
    const double slant = look.slanted ? kObliqueSlant : 0.0;
    std::optional<std::pair<InkProfile, double>> previous;  // the glyph before and its advance
    for (const char32_t character : codePoints(text)) {
        // A space advances the pen by a word space and drops the previous glyph, so no kern is
        // measured across words.
        if (character == U' ') {
            pen += kWordSpace * face.unitsPerEm;
            previous.reset();
            continue;
        }
        const auto found = face.glyphs.find(character);
        if (found == face.glyphs.end()) return std::nullopt;
        const SymbolView glyph = model.drawnSymbol(found->second);
        const auto data = glyphPath(glyph.drawing);
        if (!data) return std::nullopt;
        // A stemGap of 0 marks a face set without kerning (monospaced, or without an H), so no
        // profile is built for it.
        if (face.stemGap > 0) {
            InkProfile profile = inkProfile(*data, face.unitsPerEm);
            if (previous)
                pen += opticalKern(previous->first, previous->second, profile, face.stemGap, face.unitsPerEm);
            // The advance stored is the glyph's frame side, the same value that moves the pen
            // below.
            previous.emplace(std::move(profile), glyph.frame.side);
        }
        // By now the pen includes this glyph's kern, so its points shift by the kerned position.
        const auto moved = movedPath(*data, pen, slant, ink);
        if (!moved) return std::nullopt;
        path += *moved;
        pen += glyph.frame.side;
    }
    // Text with no ink, or ink that is flat in either direction (spaces alone, a bare line),
    // yields nothing.
    if (ink.empty || ink.right <= ink.left || ink.bottom <= ink.top) return std::nullopt;
    // With ink height 500 and capital height 700, the height becomes max(500, 0.85 * 700) = 595.
    const double height = std::max(ink.bottom - ink.top, kCapitalShare * face.capitalHeight);
    double extent = std::max(ink.right - ink.left, height);
    // A stroke of kOutlineShare of the frame, half of it outside the outline.
    const double stroke = look.outlined ? extent * kOutlineShare / (kTextKeylineShare - kOutlineShare) : 0.0;
    extent += stroke;
    const double side = extent / kTextKeylineShare;
    const double centreX = (ink.left + ink.right) / 2, centreY = (ink.top + ink.bottom) / 2;
    const std::string paint = look.outlined ? "fill=\"none\" stroke=\"currentColor\" stroke-linejoin=\"round\" stroke-width=\"" +
                                                  svgNumber(stroke) + "\""
                                            : "fill=\"currentColor\"";
    // The frame is the square of side `side` centred on the ink, given by its top-left corner and
    // side.
    PartsModel::MadeSymbol made{std::string(text), SymbolKind::Letters, face.source,
                                "<path " + paint + " d=\"" + path + "\"/>",
                                {static_cast<float>(centreX - side / 2), static_cast<float>(centreY - side / 2),
                                 static_cast<float>(side)}};
    made.outline = look.outlined;
    return made;
}

}  // namespace nano
