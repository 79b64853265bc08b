#include "PromptWarnings.h"

std::optional<QString> TPromptWarnings::Take(const QString& logLine)
{
    if (!IsWarning(logLine))
        return std::nullopt;
    FAny = true;
    QString line = logLine;
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    if (FPictureLines.contains(line))
        return std::nullopt;
    FPictureLines.append(line);
    return line;
}
