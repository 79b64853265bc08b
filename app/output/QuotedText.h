#ifndef VANTOREL_QUOTED_TEXT_H
#define VANTOREL_QUOTED_TEXT_H

// Part of the vantorel_output library (no widgets).

#include <QString>

// The text in double quotes, on one line whatever it holds: a quote or a
// backslash gets a backslash before it, a tab, line feed or carriage return
// is written \t, \n or \r, and every other control character, line or
// paragraph separator and direction mark as \uXXXX (its code in hexadecimal),
// so that a prompt cannot start a line of its own or hide what follows it.
QString QuotedText(const QString& text);

#endif
