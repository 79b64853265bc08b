#ifndef VANTOREL_ICON_MASKS_H
#define VANTOREL_ICON_MASKS_H

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The shapes platforms cut app icons to.
enum class TIconMask { Circle, Squircle, RoundedSquare };

QList<TIconMask> IconMasks();
QString IconMaskName(TIconMask mask);
// The mask's outline filling `square`.
QPainterPath IconMaskPath(TIconMask mask, const QRectF& square);

#endif
