#ifndef VANTOREL_UNIFORM_RESIZE_H
#define VANTOREL_UNIFORM_RESIZE_H

#include <QImage>

// Makes `bitmap` a Format_ARGB32 image of width x height: the old picture
// scaled smoothly by one factor to just fit, centred, the margins transparent
// black. An empty bitmap only takes the new size. Throws SDError when the new
// image cannot be allocated.
void ResizeUniformly(QImage& bitmap, int width, int height);

#endif
