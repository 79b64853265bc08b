/*
 * Lists the three launcher mask shapes, names them and builds each outline to fill a square: an
 * ellipse, a sampled superellipse polygon or a rounded rectangle.
 */
#include "IconMasks.h"

#include <QtMath>

namespace {

// The superellipse |x|^n + |y|^n = 1 that launchers use for their squircle.
constexpr double SquircleExponent = 5.0;
constexpr int SquirclePoints = 128;
// Corner radius of a rounded-square launcher icon, as a share of its side.
constexpr double RoundedCornerShare = 0.2237;

QPainterPath squircle(const QRectF& square)
{
    QPainterPath path;
    const QPointF centre = square.center();
    const double rx = square.width() / 2;
    const double ry = square.height() / 2;
    for (int i = 0; i < SquirclePoints; ++i) {
        // Raises cos and sin to the power 2/n, keeping their sign: at 45° both are 0.707, and
        // 0.707^0.4 ≈ 0.87, so the outline crosses the diagonal at 87% of the half-width, beyond
        // the circle's 70.7%.
        const double angle = 2 * M_PI * i / SquirclePoints;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const QPointF point(centre.x() + rx * std::copysign(std::pow(std::abs(c), 2 / SquircleExponent), c),
                            centre.y() + ry * std::copysign(std::pow(std::abs(s), 2 / SquircleExponent), s));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QList<TIconMask> IconMasks()
{
    return {TIconMask::Circle, TIconMask::Squircle, TIconMask::RoundedSquare};
}

QString IconMaskName(TIconMask mask)
{
    switch (mask) {
    case TIconMask::Circle:
        return QStringLiteral("circle");
    case TIconMask::Squircle:
        return QStringLiteral("squircle");
    case TIconMask::RoundedSquare:
        return QStringLiteral("rounded square");
    }
    // Reached only for a value outside the enum's three cases.
    return {};
}

QPainterPath IconMaskPath(TIconMask mask, const QRectF& square)
{
    QPainterPath path;
    switch (mask) {
    case TIconMask::Circle:
        path.addEllipse(square);
        break;
    case TIconMask::Squircle:
        path = squircle(square);
        break;
    case TIconMask::RoundedSquare: {
        // Uses the width alone, so the rectangle is taken as square; at 256 pixels the radius is
        // about 57.3.
        const double radius = square.width() * RoundedCornerShare;
        path.addRoundedRect(square, radius, radius);
        break;
    }
    }
    return path;
}
