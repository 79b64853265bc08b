/*
 * Strips leading, then trailing, characters with codes 0 to 32 by moving two indices inward. Text
 * made only of such characters gives an empty string.
 */
#include "TextTrim.h"

namespace {

bool isTrimmed(QChar c) { return c.unicode() <= 32; }

} // namespace

QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isTrimmed(text[first]))
        ++first;
    while (end > first && isTrimmed(text[end - 1]))
        --end;
    return text.mid(first, end - first);
}
