#include "draw/ContourTracer.h"

#include "draw/SvgText.h"

#include <cmath>
#include <map>

namespace nano {

namespace {

struct Point {
    double x, y;
};

class Marcher {
public:
    Marcher(const std::vector<float>& field, int side, float level) : field_(field), side_(side), level_(level) {}

    float value(int i, int j) const {
        if (i < 0 || j < 0 || i >= side_ || j >= side_) return 0.0f;
        return field_[std::size_t(j) * side_ + i];
    }
    bool inside(int i, int j) const { return value(i, j) > level_; }

    // Crossings are keyed by their edge: the horizontal one from sample (i, j)
    // to (i + 1, j), or the vertical one from (i, j) to (i, j + 1).
    long long horizontal(int i, int j) const { return key(i, j) * 2; }
    long long vertical(int i, int j) const { return key(i, j) * 2 + 1; }

    Point crossing(long long edge) const {
        const long long cell = edge / 2;
        const int i = static_cast<int>(cell % (side_ + 2)) - 1, j = static_cast<int>(cell / (side_ + 2)) - 1;
        const bool across = edge % 2 == 0;
        const float from = value(i, j), to = across ? value(i + 1, j) : value(i, j + 1);
        const double t = to == from ? 0.5 : (level_ - from) / double(to - from);
        return across ? Point{i + 0.5 + t, j + 0.5} : Point{i + 0.5, j + 0.5 + t};
    }

    // Each segment runs from where the boundary enters the region to where it
    // leaves it, going clockwise round the cell, so outlines close up.
    std::map<long long, long long> segments() const {
        std::map<long long, long long> next;
        for (int j = -1; j < side_; ++j)
            for (int i = -1; i < side_; ++i) {
                const bool a = inside(i, j), b = inside(i + 1, j), c = inside(i + 1, j + 1), d = inside(i, j + 1);
                if (a == b && b == c && c == d) continue;
                const long long top = horizontal(i, j), right = vertical(i + 1, j), bottom = horizontal(i, j + 1),
                                left = vertical(i, j);
                // Clockwise: top (a to b), right (b to c), bottom (c to d), left (d to a).
                const bool corners[4] = {a, b, c, d};
                const long long edges[4] = {top, right, bottom, left};
                long long entries[2], exits[2];
                int entryCount = 0, exitCount = 0;
                for (int e = 0; e < 4; ++e) {
                    const bool from = corners[e], to = corners[(e + 1) % 4];
                    if (from && !to) exits[exitCount++] = edges[e];
                    if (!from && to) entries[entryCount++] = edges[e];
                }
                if (entryCount == 1) {
                    next[entries[0]] = exits[0];
                    continue;
                }
                // A saddle: joined through the centre when its average is inside.
                const double centre = (value(i, j) + value(i + 1, j) + value(i + 1, j + 1) + value(i, j + 1)) / 4.0;
                const bool joined = centre > level_;
                if (a) {  // a and c inside: entries right and left, exits top and bottom
                    next[right] = joined ? top : bottom;
                    next[left] = joined ? bottom : top;
                } else {  // b and d inside: entries top and bottom, exits right and left
                    next[top] = joined ? left : right;
                    next[bottom] = joined ? right : left;
                }
            }
        return next;
    }

private:
    long long key(int i, int j) const { return (long long)(j + 1) * (side_ + 2) + (i + 1); }

    const std::vector<float>& field_;
    int side_;
    float level_;
};

// Distance of p from the line through a and b.
double offLine(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

}  // namespace

std::string contourPath(const std::vector<float>& field, int side, float level, double scale) {
    constexpr double kTolerance = 0.1;  // field pixels a dropped point may lie off the outline
    const Marcher marcher(field, side, level);
    auto next = marcher.segments();
    std::string path;
    while (!next.empty()) {
        const long long start = next.begin()->first;
        std::vector<Point> outline;
        for (long long edge = start;;) {
            outline.push_back(marcher.crossing(edge));
            const auto found = next.find(edge);
            if (found == next.end()) break;
            edge = found->second;
            next.erase(found);
            if (edge == start) break;
        }
        std::vector<Point> kept;
        for (std::size_t k = 0; k < outline.size(); ++k) {
            const Point& following = outline[(k + 1) % outline.size()];
            if (!kept.empty() && k + 1 < outline.size() && offLine(outline[k], kept.back(), following) < kTolerance)
                continue;
            kept.push_back(outline[k]);
        }
        if (kept.size() < 3) continue;
        for (std::size_t k = 0; k < kept.size(); ++k)
            path += svgFormat(k == 0 ? "M{} {}" : "L{} {}", {kept[k].x * scale, kept[k].y * scale});
        path += "Z";
    }
    return path;
}

}  // namespace nano
