/*
 * Recognises an engine's prompt warning among log lines and gives it as one line, with every
 * trailing CR and LF chopped.
 */
#include "PromptWarning.h"

bool IsPromptWarning(const QString& logLine) { return logLine.startsWith(QLatin1String("Not understood: ")); }

QString PromptWarningText(const QString& logLine)
{
    QString text = logLine;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}
