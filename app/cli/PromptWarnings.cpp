/*
 * Filters engine log lines down to prompt warnings, returning each once per picture while
 * remembering whether any came at all.
 */
#include "PromptWarnings.h"

std::optional<QString> TPromptWarnings::Take(const QString& logLine)
{
    if (!IsWarning(logLine))
        return std::nullopt;
    // Set before the repeat check, so a repeated warning still counts for Any().
    FAny = true;
    const QString line = PromptWarningText(logLine);
    if (FPictureLines.contains(line))
        return std::nullopt;
    FPictureLines.append(line);
    return line;
}
