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

TStepProgress::TStepProgress(std::FILE* stream, bool asBar)
    : FStream(stream)
    , FAsBar(asBar)
{
}

void TStepProgress::Begin(const QString& label)
{
    FLabel = label;
    FStep = 0;
    FSteps = 0;
    if (FAsBar)
        DrawBar();
}

void TStepProgress::Step(int step, int steps)
{
    if (steps <= 0)
        return;
    FStep = qBound(0, step, steps);
    FSteps = steps;
    if (FAsBar)
        DrawBar();
    else
        PrintTo(FStream, QStringLiteral("%1: step %2/%3\n").arg(FLabel).arg(step).arg(steps));
}

void TStepProgress::Log(const QString& text)
{
    const bool redraw = FBarShown;
    ClearBar();
    PrintTo(FStream, text.endsWith(u'\n') ? text : text + u'\n');
    if (redraw)
        DrawBar();
}

void TStepProgress::End()
{
    if (FBarShown)
        PrintTo(FStream, QStringLiteral("\n"));
    FBarShown = false;
}

void TStepProgress::DrawBar()
{
    const int filled = FSteps > 0 ? FStep * BarWidth / FSteps : 0;
    const int percent = FSteps > 0 ? FStep * 100 / FSteps : 0;
    PrintTo(FStream, QStringLiteral("\r%1 [%2%3] %4%")
                         .arg(FLabel, QString(filled, u'#'), QString(BarWidth - filled, u'.'))
                         .arg(percent, 3));
    FBarShown = true;
}

void TStepProgress::ClearBar()
{
    if (FBarShown)
        PrintTo(FStream, QStringLiteral("\r\033[K"));
    FBarShown = false;
}
