#ifndef VANTOREL_PROMPT_WARNING_H
#define VANTOREL_PROMPT_WARNING_H

#include <QString>

// An engine's warning about the words of a prompt it could not use: a log
// line that begins with "Not understood: ".
bool IsPromptWarning(const QString& logLine);

// The warning as one line of text, without the log line's line break.
QString PromptWarningText(const QString& logLine);

#endif
