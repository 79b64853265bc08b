/*
 * Turns SVG basic shapes into integer polygons for Clipper, and polygons back into path data. Each
 * shape is parsed into a CurveBuilder, which stores every segment as a cubic, arcs and lines
 * included. shapeOutline maps each subpath through ctm, flattens it and scales it into a Polyline.
 * filledArea, strokedArea and intersection work on those integers, and polygonPathData writes the
 * result in an element's own coordinates.
 */
#include "svg/Outlines.h"

#include <QByteArray>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nano::builder {

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Reads the numbers and one-letter flags of SVG attribute syntax.
class NumberScanner {
public:
    explicit NumberScanner(const QString& text) : text_(text.toLatin1()) {}

    void skipSeparators() {
        while (at_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[at_])) || text_[at_] == ','))
            ++at_;
    }
    bool atNumber() {
        skipSeparators();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    bool atEnd() {
        skipSeparators();
        return at_ >= text_.size();
    }
    char next() { return text_[at_++]; }
    char peek() { return at_ < text_.size() ? text_[at_] : '\0'; }

    // Reads one number and stops at a second dot or a sign, so "0.5.5" gives 0.5 then .5 and "1-2"
    // gives 1 then -2. An 'e' counts only when a digit or a sign follows it.
    double number() {
        skipSeparators();
        const qsizetype start = at_;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
        bool dot = false;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '.' && !dot) {
                dot = true;
                ++at_;
            } else if ((c == 'e' || c == 'E') && at_ + 1 < text_.size() &&
                       (std::isdigit(static_cast<unsigned char>(text_[at_ + 1])) || text_[at_ + 1] == '-' ||
                        text_[at_ + 1] == '+')) {
                at_ += 2;
                while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
                break;
            } else {
                break;
            }
        }
        // Text that is not a number, as when the scanner is already at the end, reads as 0.
        return text_.mid(start, at_ - start).toDouble();
    }
    // An arc's flags may be written without separators ("a5 5 0 011 1").
    bool flag() {
        skipSeparators();
        // Any character other than '1' reads as false and is still consumed.
        return at_ < text_.size() && text_[at_++] == '1';
    }

private:
    QByteArray text_;
    qsizetype at_ = 0;
};

// A subpath as cubic segments from its start (lines are cubics with their ends as controls).
struct CurveSubpath {
    QPointF start;
    std::vector<std::array<QPointF, 3>> cubics;
    bool closed = false;
};

class CurveBuilder {
public:
    void moveTo(QPointF p) {
        // A subpath with no segments is dropped, so "M1 1 M2 2 L3 3" keeps only the second move.
        if (!current_.cubics.empty()) subpaths.push_back(current_);
        current_ = CurveSubpath{p, {}, false};
        point_ = p;
    }
    void lineTo(QPointF p) { cubicTo(point_, p, p); }
    void cubicTo(QPointF c1, QPointF c2, QPointF p) {
        current_.cubics.push_back({c1, c2, p});
        point_ = p;
    }
    // A closed subpath is kept even when it has no segments, and drawing after it starts again
    // from its start point.
    void close() {
        current_.closed = true;
        const QPointF start = current_.start;
        subpaths.push_back(current_);
        current_ = CurveSubpath{start, {}, false};
        point_ = start;
    }
    // Must run before subpaths is read, or the last open subpath is lost.
    void finish() {
        if (!current_.cubics.empty()) subpaths.push_back(current_);
        current_ = {};
    }
    QPointF point() const { return point_; }

    // An elliptical arc around centre, from angle start through sweep (radians), in cubics of at most a quarter turn.
    void arc(QPointF centre, double rx, double ry, double rotation, double start, double sweep) {
        // Example: a full turn gives 4 pieces, and exactly a quarter turn gives 1; the 1e-9 stops
        // rounding noise from making it 2.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
        const double step = sweep / pieces;
        // The control distance for a cubic matching an arc of this step, about 0.5523 of the
        // radius for a quarter turn.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const double cosR = std::cos(rotation), sinR = std::sin(rotation);
        const auto on = [&](double x, double y) {
            return QPointF(centre.x() + x * cosR - y * sinR, centre.y() + x * sinR + y * cosR);
        };
        for (int i = 0; i < pieces; ++i) {
            const double a = start + i * step, b = a + step;
            const QPointF c1 = on(rx * (std::cos(a) - k * std::sin(a)), ry * (std::sin(a) + k * std::cos(a)));
            const QPointF c2 = on(rx * (std::cos(b) + k * std::sin(b)), ry * (std::sin(b) - k * std::cos(b)));
            cubicTo(c1, c2, on(rx * std::cos(b), ry * std::sin(b)));
        }
    }

    // The SVG arc command from the current point to p.
    void svgArc(double rx, double ry, double rotationDegrees, bool large, bool sweep, QPointF p) {
        const QPointF from = point_;
        rx = std::abs(rx);
        ry = std::abs(ry);
        // A zero radius, or an arc back to its own start, becomes a straight line.
        if (rx == 0 || ry == 0 || from == p) {
            lineTo(p);
            return;
        }
        const double phi = rotationDegrees * std::numbers::pi / 180;
        const double cosP = std::cos(phi), sinP = std::sin(phi);
        const double dx = (from.x() - p.x()) / 2, dy = (from.y() - p.y()) / 2;
        const double x1 = cosP * dx + sinP * dy, y1 = -sinP * dx + cosP * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to reach p are scaled up until they just do: rx = ry = 1 from (0,0) to
        // (4,0) gives lambda 4 and radii 2, a half circle.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Clamped at zero because, after that scaling, the quotient can come out slightly
        // negative.
        double root = std::sqrt(std::max(0.0, numerator / denominator));
        if (large == sweep) root = -root;
        const double cx1 = root * rx * y1 / ry, cy1 = -root * ry * x1 / rx;
        const QPointF centre(cosP * cx1 - sinP * cy1 + (from.x() + p.x()) / 2,
                             sinP * cx1 + cosP * cy1 + (from.y() + p.y()) / 2);
        const auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double start = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        // The sign of the sweep follows the sweep flag: positive angles when the flag is set,
        // negative when it is not.
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        arc(centre, rx, ry, phi, start, delta);
        // Set to p exactly because the last cubic's end is only computed, so the next relative
        // command measures from p.
        point_ = p;
    }

    std::vector<CurveSubpath> subpaths;

private:
    CurveSubpath current_;
    QPointF point_;
};

void readPathData(const QString& data, CurveBuilder& curves) {
    NumberScanner scanner(data);
    char command = 0;
    QPointF lastControl;  // the reflection point of S and T
    char lastCommand = 0;
    // A token that is not a number is a command letter, and numbers after it repeat that command.
    // After M or m, though, the numbers mean L or l, and numbers with no command yet, or after Z,
    // stop the reading.
    while (!scanner.atEnd()) {
        if (!scanner.atNumber()) {
            command = scanner.next();
        } else if (command == 'M') {
            command = 'L';
        } else if (command == 'm') {
            command = 'l';
        } else if (command == 0 || command == 'Z' || command == 'z') {
            return;
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        // Taken before any coordinate is read, so every point of one relative segment, its
        // controls included, is offset from where that segment starts.
        const QPointF origin = relative ? curves.point() : QPointF();
        const auto point = [&] {
            const double x = scanner.number();
            const double y = scanner.number();
            return QPointF(x, y) + origin;
        };
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // S and T reflect the previous control only after a command of their own kind; otherwise
        // their first control is the current point.
        const bool smoothAfterCubic = lastCommand == 'C' || lastCommand == 'S';
        const bool smoothAfterQuad = lastCommand == 'Q' || lastCommand == 'T';
        switch (upper) {
        case 'M': curves.moveTo(point()); break;
        case 'L': curves.lineTo(point()); break;
        case 'H': curves.lineTo({scanner.number() + origin.x(), curves.point().y()}); break;
        case 'V': curves.lineTo({curves.point().x(), scanner.number() + origin.y()}); break;
        case 'C': {
            const QPointF c1 = point(), c2 = point(), p = point();
            curves.cubicTo(c1, c2, p);
            lastControl = c2;
            break;
        }
        case 'S': {
            // Example: a current point of (10,0) and a last control of (8,2) give a first control
            // of (12,-2).
            const QPointF c1 = smoothAfterCubic ? 2 * curves.point() - lastControl : curves.point();
            const QPointF c2 = point(), p = point();
            curves.cubicTo(c1, c2, p);
            lastControl = c2;
            break;
        }
        case 'Q':
        case 'T': {
            const QPointF from = curves.point();
            const QPointF q = upper == 'Q' ? point() : smoothAfterQuad ? 2 * from - lastControl : from;
            const QPointF p = point();
            // A quadratic written as the equal cubic: each control lies two thirds of the way from
            // an end towards q.
            curves.cubicTo(from + 2.0 / 3 * (q - from), p + 2.0 / 3 * (q - p), p);
            lastControl = q;
            break;
        }
        case 'A': {
            const double rx = scanner.number(), ry = scanner.number(), rotation = scanner.number();
            // Flags are single characters, so "011 1" reads as large 0 and sweep 1, followed by x
            // = 1 and y = 1.
            const bool large = scanner.flag(), sweep = scanner.flag();
            curves.svgArc(rx, ry, rotation, large, sweep, point());
            break;
        }
        case 'Z': curves.close(); break;
        // An unknown letter ends the reading, and the subpaths built so far are kept.
        default: return;
        }
        lastCommand = upper;
    }
}

// A missing attribute, or one with units such as "5px", reads as 0.
double number(const SvgElement& e, const char* key) { return e.attribute(QLatin1String(key)).toDouble(); }

void ellipse(CurveBuilder& curves, QPointF centre, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    curves.moveTo({centre.x() + rx, centre.y()});
    // One full turn from the rightmost point, which arc splits into four quarter cubics.
    curves.arc(centre, rx, ry, 0, 0, 2 * std::numbers::pi);
    curves.close();
}

void rect(CurveBuilder& curves, const SvgElement& e) {
    const double x = number(e, "x"), y = number(e, "y"), w = number(e, "width"), h = number(e, "height");
    if (w <= 0 || h <= 0) return;
    double rx = number(e, "rx"), ry = number(e, "ry");
    // When one radius is missing it takes the other, and when both are missing the corners stay
    // square. Each radius is then capped at half its side, so w = 10 with rx = 8 gives 5.
    if (!e.has(QStringLiteral("ry"))) ry = rx;
    if (!e.has(QStringLiteral("rx"))) rx = ry;
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    const double quarter = std::numbers::pi / 2;
    curves.moveTo({x + rx, y});
    curves.lineTo({x + w - rx, y});
    if (rx > 0 && ry > 0) curves.arc({x + w - rx, y + ry}, rx, ry, 0, -quarter, quarter);
    curves.lineTo({x + w, y + h - ry});
    if (rx > 0 && ry > 0) curves.arc({x + w - rx, y + h - ry}, rx, ry, 0, 0, quarter);
    curves.lineTo({x + rx, y + h});
    if (rx > 0 && ry > 0) curves.arc({x + rx, y + h - ry}, rx, ry, 0, quarter, quarter);
    curves.lineTo({x, y + ry});
    if (rx > 0 && ry > 0) curves.arc({x + rx, y + ry}, rx, ry, 0, 2 * quarter, quarter);
    curves.close();
}

void points(CurveBuilder& curves, const QString& list, bool closed) {
    NumberScanner scanner(list);
    bool first = true;
    while (scanner.atNumber()) {
        const double x = scanner.number(), y = scanner.number();
        if (first) curves.moveTo({x, y});
        else curves.lineTo({x, y});
        first = false;
    }
    if (closed && !first) curves.close();
}

// Root units times kOutlineScale, rounded, so 0.5 becomes 8192.
IntPoint toInt(QPointF p) {
    return {static_cast<ClipperLib::cInt>(std::llround(p.x() * kOutlineScale)),
            static_cast<ClipperLib::cInt>(std::llround(p.y() * kOutlineScale))};
}

Polyline flattened(const CurveSubpath& subpath, const QTransform& ctm, double tolerance) {
    // Points are mapped to root space before flattening, so tolerance is measured in root units
    // whatever the shape's own scale.
    Polyline line{{toInt(ctm.map(subpath.start))}, subpath.closed};
    QPointF from = ctm.map(subpath.start);
    for (const auto& cubic : subpath.cubics) {
        const QPointF c1 = ctm.map(cubic[0]), c2 = ctm.map(cubic[1]), to = ctm.map(cubic[2]);
        const QPointF d1 = from - 2 * c1 + c2, d2 = c1 - 2 * c2 + to;
        // The largest second difference of the control points. The flattening error of n pieces is
        // at most 0.75 * bend / n², and the next line solves this for n.
        const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        // Example: a bend of 3 at tolerance 0.01 gives ceil(sqrt(225)) = 15 pieces; the clamp
        // keeps the count between 1 and 1000.
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / tolerance))), 1, 1000);
        for (int i = 1; i <= pieces; ++i) {
            const double t = double(i) / pieces, u = 1 - t;
            const QPointF p = u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * to;
            const IntPoint q = toInt(p);
            if (q.X != line.points.back().X || q.Y != line.points.back().Y) line.points.push_back(q);
        }
        from = to;
    }
    return line;
}

}  // namespace

QTransform parseTransform(const QString& text) {
    QTransform result;
    qsizetype at = 0;
    while (true) {
        // Each "name(args)" is read in turn, and a name not matched below adds the identity.
        const qsizetype open = text.indexOf(u'(', at);
        const qsizetype close = text.indexOf(u')', open);
        if (open < 0 || close < 0) break;
        // The name is the text between the previous ')' and this '(' with commas removed, so
        // "translate(3 4), rotate(45)" reads both parts.
        const QString name = text.mid(at, open - at).trimmed().remove(u',').trimmed();
        NumberScanner scanner(text.mid(open + 1, close - open - 1));
        std::vector<double> v;
        while (scanner.atNumber()) v.push_back(scanner.number());
        v.resize(std::max<std::size_t>(v.size(), 1));
        QTransform t;
        if (name == u"matrix" && v.size() >= 6) {
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name == u"translate") {
            t.translate(v[0], v.size() > 1 ? v[1] : 0);
        } else if (name == u"scale") {
            t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
        } else if (name == u"rotate") {
            // Rotation about (cx, cy). Qt applies the last of these calls first, so points are
            // moved to the origin, rotated and then moved back.
            if (v.size() >= 3) t.translate(v[1], v[2]);
            t.rotate(v[0]);
            if (v.size() >= 3) t.translate(-v[1], -v[2]);
        } else if (name == u"skewX") {
            t.shear(std::tan(v[0] * std::numbers::pi / 180), 0);
        } else if (name == u"skewY") {
            t.shear(0, std::tan(v[0] * std::numbers::pi / 180));
        }
        // With Qt's row vectors, t * result applies t first, so the rightmost transform in the
        // list acts on points first: "translate(10) scale(2)" takes (1,0) to (12,0).
        result = t * result;
        at = close + 1;
    }
    return result;
}

std::vector<Polyline> shapeOutline(const SvgElement& shape, const QTransform& ctm, double tolerance) {
    CurveBuilder curves;
    const QString& name = shape.name;
    if (name == u"path") {
        readPathData(shape.attribute(QStringLiteral("d")), curves);
    } else if (name == u"circle") {
        const double r = number(shape, "r");
        ellipse(curves, {number(shape, "cx"), number(shape, "cy")}, r, r);
    } else if (name == u"ellipse") {
        ellipse(curves, {number(shape, "cx"), number(shape, "cy")}, number(shape, "rx"), number(shape, "ry"));
    } else if (name == u"rect") {
        rect(curves, shape);
    } else if (name == u"line") {
        curves.moveTo({number(shape, "x1"), number(shape, "y1")});
        curves.lineTo({number(shape, "x2"), number(shape, "y2")});
    } else if (name == u"polyline" || name == u"polygon") {
        points(curves, shape.attribute(QStringLiteral("points")), name == u"polygon");
    }
    curves.finish();
    std::vector<Polyline> outline;
    for (const CurveSubpath& subpath : curves.subpaths) outline.push_back(flattened(subpath, ctm, tolerance));
    return outline;
}

Paths filledArea(const std::vector<Polyline>& outline, bool evenOdd) {
    Paths rings;
    for (const Polyline& line : outline)
        if (line.points.size() >= 3) rings.push_back(line.points);
    Paths area;
    // Resolves overlaps and self-crossings under the element's fill rule into simple polygons.
    ClipperLib::SimplifyPolygons(rings, area, evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
    return area;
}

Paths strokedArea(const std::vector<Polyline>& outline, const StrokeStyle& style, double tolerance) {
    const ClipperLib::JoinType join = style.lineJoin == u"round"   ? ClipperLib::jtRound
                                      : style.lineJoin == u"bevel" ? ClipperLib::jtSquare
                                                                   : ClipperLib::jtMiter;
    const ClipperLib::EndType openEnd = style.lineCap == u"round"    ? ClipperLib::etOpenRound
                                        : style.lineCap == u"square" ? ClipperLib::etOpenSquare
                                                                     : ClipperLib::etOpenButt;
    ClipperLib::ClipperOffset offset(std::max(1.0, style.miterLimit), tolerance * kOutlineScale);
    for (const Polyline& line : outline)
        if (line.points.size() >= 2) offset.AddPath(line.points, join, line.closed ? ClipperLib::etClosedLine : openEnd);
    Paths area;
    // Half the width on each side, in integer units, so a width of 2 gives 16384.
    offset.Execute(area, style.width / 2 * kOutlineScale);
    return area;
}

Paths intersection(const Paths& a, const Paths& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    Paths result;
    clipper.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

QString polygonPathData(const Paths& polygons, const QTransform& ctm, double step) {
    const QTransform toLocal = ctm.inverted();
    // The local step that keeps every root coordinate within step of its place.
    const double scale = std::sqrt(std::abs(ctm.determinant()));
    // Example: step 0.05 at scale 1 gives 2 decimals, and a ctm that scales by 10 gives 3.
    const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step / std::max(scale, 1e-9)))), 0, 6);
    const double quantum = std::pow(10.0, -decimals);
    QString data;
    const auto write = [&](long long value) {
        // Trailing zeros and a bare point are trimmed and "-0" becomes "0", so 1.50 is written as
        // 1.5.
        QString text = QString::number(double(value) * quantum, 'f', decimals);
        if (decimals > 0) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
        if (text == u"-0") text = QStringLiteral("0");
        // A space goes in only where the previous number would otherwise run on: after "2", 1.5 is
        // written " 1.5" but -3 is written just "-3".
        if (!text.startsWith(u'-') && !data.isEmpty() && (data.back().isDigit() || data.back() == u'.')) data += u' ';
        data += text;
    };
    const auto append = [&](long long dx, long long dy) {
        write(dx);
        write(dy);
    };
    // The start of the previous polygon, which is where z leaves the current point, so the next m
    // is relative to it.
    long long x = 0, y = 0;
    for (const Path& polygon : polygons) {
        std::vector<std::pair<long long, long long>> points;
        for (const IntPoint& p : polygon) {
            const QPointF local = toLocal.map(QPointF(p.X / kOutlineScale, p.Y / kOutlineScale));
            // Rounded to whole quanta before taking differences, so the relative steps add up
            // exactly and no rounding error builds up along a polygon.
            const std::pair<long long, long long> q{std::llround(local.x() / quantum), std::llround(local.y() / quantum)};
            if (points.empty() || points.back() != q) points.push_back(q);
        }
        if (points.size() < 3) continue;
        data += u'm';
        append(points[0].first - x, points[0].second - y);
        data += u'l';
        for (std::size_t i = 1; i < points.size(); ++i)
            append(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
        data += u'z';
        x = points[0].first;
        y = points[0].second;
    }
    return data;
}

}  // namespace nano::builder
