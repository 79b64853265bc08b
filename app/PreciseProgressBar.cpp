/*
 * Keeps the exact double value and maps it onto an integer bar range of 0 to 1,000,000.
 */
#include "PreciseProgressBar.h"

#include <algorithm>
#include <cmath>

TPreciseProgressBar::TPreciseProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, 100 * Resolution);
    setValue(0);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPreciseProgressBar::SetValue(double value)
{
    FValue = value;
    // Example: 42.123456 is stored as is and drawn as 421235. Values outside 0..100 are clamped
    // only for drawing.
    setValue(int(std::lround(std::clamp(value, 0.0, 100.0) * Resolution)));
}
