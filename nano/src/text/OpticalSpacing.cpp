/*
 * Builds a glyph's ink profile by walking its path data. Lines go straight to ProfileBuilder, and
 * curves are flattened into kStepsPerCurve straight pieces first. Each piece widens the left and
 * right extremes of the bands it crosses. narrowestGap then compares two profiles band by band,
 * and opticalKern turns the excess of that gap over a reference into a kern that is zero or
 * negative.
 */
#include "text/OpticalSpacing.h"

#include "text/GlyphPathReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace nano {

namespace {

// With y down, kTop lies an em above the baseline. The range spans 4/3 em, so each of the 48 bands
// is 1/36 em tall.
constexpr double kTop = -1.0, kBottom = 1.0 / 3.0;  // the bands' range, in ems from the baseline
constexpr int kStepsPerCurve = 12;

using Point = PathPoint;

class ProfileBuilder {
public:
    explicit ProfileBuilder(double unitsPerEm) : em_(unitsPerEm) {
        // Starting left at +infinity and right at -infinity leaves left > right on any band no ink
        // reaches, which is the empty mark narrowestGap checks.
        profile_.left.fill(std::numeric_limits<double>::infinity());
        profile_.right.fill(-std::numeric_limits<double>::infinity());
    }

    // A straight piece of outline: each band it crosses takes the x where it crosses the band's middle,
    // and its ends mark the bands they lie on.
    void line(Point a, Point b) {
        mark(a);
        mark(b);
        const double bandHeight = (kBottom - kTop) * em_ / kInkBands;
        const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        // A band takes a crossing only when its middle lies within the piece's height. A
        // horizontal piece (high == low) contributes only its ends through mark, which also avoids
        // dividing by zero.
        for (int band = std::max(0, bandOf(low)); band <= std::min(kInkBands - 1, bandOf(high)); ++band) {
            const double y = kTop * em_ + (band + 0.5) * bandHeight;
            if (y < low || y > high || high == low) continue;
            add(band, a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
        }
    }

    InkProfile profile() const { return profile_; }

private:
    int bandOf(double y) const {
        // The baseline, y = 0, gives (0 + 1) / (4/3) * 48 = 36, so band 36 starts at the baseline.
        return static_cast<int>(std::floor((y / em_ - kTop) / (kBottom - kTop) * kInkBands));
    }
    void mark(Point p) {
        const int band = bandOf(p.y);
        if (band >= 0 && band < kInkBands) add(band, p.x);
    }
    void add(int band, double x) {
        profile_.left[band] = std::min(profile_.left[band], x);
        profile_.right[band] = std::max(profile_.right[band], x);
    }

    double em_;
    InkProfile profile_;
};

}  // namespace

InkProfile inkProfile(std::string_view data, double unitsPerEm) {
    ProfileBuilder builder(unitsPerEm);
    Point current{0, 0}, start{0, 0};
    GlyphPathReader reader(data);
    while (const auto read = reader.next()) {
        const char command = read->command;
        if (command == 'Z') {
            // Z draws the closing edge back to the contour's M point, so that edge counts as ink
            // too.
            builder.line(current, start);
            current = start;
            continue;
        }
        const int points = read->points;
        // p[0] is the current point and p[1..points] are the command's points, so a curve's
        // control points sit in order.
        std::array<Point, 4> p{current};
        std::copy_n(read->to.begin(), points, p.begin() + 1);
        if (command == 'M') {
            start = p[1];
        } else if (command == 'L') {
            builder.line(current, p[1]);
        } else {
            Point previous = current;
            for (int step = 1; step <= kStepsPerCurve; ++step) {
                const double t = double(step) / kStepsPerCurve, s = 1 - t;
                // Two points make a quadratic Bézier and three a cubic. t runs from 1/12 to 1, so
                // the first piece starts at the current point.
                const Point q = points == 2 ? Point{s * s * p[0].x + 2 * s * t * p[1].x + t * t * p[2].x,
                                                    s * s * p[0].y + 2 * s * t * p[1].y + t * t * p[2].y}
                                            : Point{s * s * s * p[0].x + 3 * s * s * t * p[1].x +
                                                        3 * s * t * t * p[2].x + t * t * t * p[3].x,
                                                    s * s * s * p[0].y + 3 * s * s * t * p[1].y +
                                                        3 * s * t * t * p[2].y + t * t * t * p[3].y};
                builder.line(previous, q);
                previous = q;
            }
        }
        // The command's last point becomes the current point; for M this is p[1].
        current = p[points];
    }
    return builder.profile();
}

double narrowestGap(const InkProfile& left, double leftAdvance, const InkProfile& right) {
    double gap = std::numeric_limits<double>::infinity();
    for (int band = 0; band < kInkBands; ++band)
        if (left.left[band] <= left.right[band] && right.left[band] <= right.right[band])
            gap = std::min(gap, leftAdvance - left.right[band] + right.left[band]);
    return gap;
}

double opticalKern(const InkProfile& left, double leftAdvance, const InkProfile& right, double reference,
                   double unitsPerEm) {
    const double gap = narrowestGap(left, leftAdvance, right);
    if (!std::isfinite(gap) || gap <= reference) return 0.0;
    // With reference 100 and units per em 1000, a gap of 180 gives -40. A gap of 400 would give
    // -150 but is capped at 0.12 * 1000, giving -120.
    return -std::min((gap - reference) / 2, kMostKern * unitsPerEm);
}

}  // namespace nano
