#ifndef VANTOREL_PROMPT_WARNINGS_H
#define VANTOREL_PROMPT_WARNINGS_H

#include "PromptWarning.h"

#include <QString>
#include <QStringList>

#include <optional>

// The engine's warnings about a prompt: log lines that begin with
// "Not understood: ", each taken once per picture.
class TPromptWarnings {
public:
    static bool IsWarning(const QString& logLine) { return IsPromptWarning(logLine); }

    // Starts the lines of the next picture.
    void BeginPicture() { FPictureLines.clear(); }

    // For a warning not yet seen for this picture, the line without its line
    // break; nothing for other log lines and repeats.
    std::optional<QString> Take(const QString& logLine);

    // Whether a warning came for any picture.
    bool Any() const { return FAny; }

private:
    QStringList FPictureLines;
    bool FAny = false;
};

#endif
