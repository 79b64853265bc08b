/*
 * Writes per-picture progress to a stream. Begin starts a picture, Step redraws the bar, Log and
 * Note write lines around it, and End finishes the bar's line. The bar is one line rewritten after
 * a carriage return, so any other text must clear it first and redraw it afterwards.
 */
#include "StepProgress.h"

namespace {

constexpr int BarWidth = 30;

} // namespace

void PrintTo(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

TStepProgress::TStepProgress(std::FILE* stream, Style style)
    : FStream(stream)
    , FStyle(style)
{
}

void TStepProgress::Begin(const QString& label)
{
    FLabel = label;
    FStep = 0;
    FSteps = 0;
    // The bar appears at 0% at once, PictureLines prints the label once, and Silent writes nothing
    // here.
    if (FStyle == Style::Bar)
        DrawBar();
    else if (FStyle == Style::PictureLines)
        PrintTo(FStream, label + u'\n');
}

void TStepProgress::Step(int step, int steps)
{
    // Only the bar style shows steps. A count of 0 or less is ignored, and the step is clamped
    // into 0..steps.
    if (steps <= 0 || FStyle != Style::Bar)
        return;
    FStep = qBound(0, step, steps);
    FSteps = steps;
    DrawBar();
}

void TStepProgress::Log(const QString& text)
{
    // Log writes even in the Silent style; only a bar that is shown gets cleared around the line
    // and redrawn below it.
    const bool redraw = FBarShown;
    ClearBar();
    PrintTo(FStream, text.endsWith(u'\n') ? text : text + u'\n');
    if (redraw)
        DrawBar();
}

void TStepProgress::Note(const QString& text)
{
    Log(FLabel + QStringLiteral(": ") + text);
}

void TStepProgress::End()
{
    if (FBarShown)
        PrintTo(FStream, QStringLiteral("\n"));
    FBarShown = false;
}

void TStepProgress::DrawBar()
{
    // With 3 of 20 steps, filled = 3 * 30 / 20 = 4 marks and the percentage is 15.
    const int filled = FSteps > 0 ? FStep * BarWidth / FSteps : 0;
    const int percent = FSteps > 0 ? FStep * 100 / FSteps : 0;
    PrintTo(FStream, QStringLiteral("\r%1 [%2%3] %4%")
                         .arg(FLabel, QString(filled, u'#'), QString(BarWidth - filled, u'.'),
                              QString::number(percent).rightJustified(3)));
    FBarShown = true;
}

void TStepProgress::ClearBar()
{
    if (FBarShown)
        PrintTo(FStream, QStringLiteral("\r\033[K"));
    FBarShown = false;
}
