#pragma once

#include "svg/SvgTree.h"

#include <QString>
#include <QTransform>

#include <clipper.hpp>

#include <vector>

namespace nano::builder {

// Outlines are kept in the drawing's root space as integers, this many to a unit.
inline constexpr double kOutlineScale = 16384.0;

// An SVG transform list ("translate(3 4) rotate(45)"); identity when empty.
QTransform parseTransform(const QString& text);

// One subpath of a shape, its curves flattened.
struct Polyline {
    ClipperLib::Path points;
    bool closed = false;
};

// The outline of a basic shape (path, circle, ellipse, rect, line, polyline,
// polygon) in root space, where ctm takes the shape's own coordinates, its
// curves flattened to within tolerance root units. Empty for other elements.
std::vector<Polyline> shapeOutline(const SvgElement& shape, const QTransform& ctm, double tolerance);

// The area an outline fills (every subpath closed), as non-overlapping
// polygons whose holes wind the other way.
ClipperLib::Paths filledArea(const std::vector<Polyline>& outline, bool evenOdd);

struct StrokeStyle {
    double width = 1;  // root units
    QString lineCap = QStringLiteral("butt");
    QString lineJoin = QStringLiteral("miter");
    double miterLimit = 4;
};

// The area a stroke along the outline covers, as filledArea gives it.
ClipperLib::Paths strokedArea(const std::vector<Polyline>& outline, const StrokeStyle& style, double tolerance);

ClipperLib::Paths intersection(const ClipperLib::Paths& a, const ClipperLib::Paths& b);

// Path data of polygons given in root space, written in the coordinates of an
// element that ctm takes to root space, to step root units at least.
QString polygonPathData(const ClipperLib::Paths& polygons, const QTransform& ctm, double step);

}  // namespace nano::builder
