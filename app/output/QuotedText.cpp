#include "QuotedText.h"

namespace {

// Marks that turn the direction of the text around them.
bool isDirectionMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isEscaped(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph || isDirectionMark(c.unicode());
}

} // namespace

QString QuotedText(const QString& text)
{
    QString quoted = u"\""_qs;
    // Iterates UTF-16 code units, so a character outside the basic plane passes as its two
    // surrogates, which isEscaped leaves alone.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted += u"\\\""_qs;
            break;
        case u'\\':
            quoted += u"\\\\"_qs;
            break;
        case u'\t':
            quoted += u"\\t"_qs;
            break;
        case u'\n':
            quoted += u"\\n"_qs;
            break;
        case u'\r':
            quoted += u"\\r"_qs;
            break;
        default:
            if (isEscaped(c))
                quoted += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                quoted += c;
        }
    }
    return quoted + u'"';
}
