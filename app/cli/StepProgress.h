#ifndef VANTOREL_STEP_PROGRESS_H
#define VANTOREL_STEP_PROGRESS_H

#include <QString>

#include <cstdio>

// Writes the text in the locale's encoding and flushes the stream.
void PrintTo(std::FILE* stream, const QString& text);

// Progress of the pictures on a stream: a bar redrawn in place (for a
// terminal), one line per picture, or nothing.
class TStepProgress {
public:
    enum class Style { Bar, PictureLines, Silent };

    TStepProgress(std::FILE* stream, Style style);

    // Starts the progress of one picture, shown as `label`.
    void Begin(const QString& label);
    void Step(int step, int steps);
    // Writes a log line (a line break is added when it has none), keeping the bar.
    void Log(const QString& text);
    // Writes a line about the current picture, after its label.
    void Note(const QString& text);
    // Ends the picture's bar line; nothing to do for lines.
    void End();

private:
    void DrawBar();
    void ClearBar();

    std::FILE* FStream;
    Style FStyle;
    bool FBarShown = false;
    QString FLabel;
    int FStep = 0;
    int FSteps = 0;
};

#endif
