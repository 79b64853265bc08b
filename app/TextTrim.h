#ifndef VANTOREL_TEXT_TRIM_H
#define VANTOREL_TEXT_TRIM_H

#include <QString>

// Removes leading and trailing characters whose code is 32 or below (blanks,
// tabs, line breaks and other control characters). Unlike QString::trimmed it
// keeps Unicode spaces and strips every control character.
QString TrimControl(const QString& text);

#endif
