#include "CProgress.h"

#include "DebugOutput.h"
#include "ErrorBox.h"
#include "IconDrawingJob.h"
#include "IconGenerationSettings.h"
#include "PreciseProgressBar.h"
#include "PromptWarning.h"
#include "RandomSeed.h"
#include "SD.FMX.h"
#include "SDError.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TFormProgress* FormProgress = nullptr;

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , FPbProgress(new TPreciseProgressBar(this))
    , FSdIcon(new TFMXStableDiffusion(this))
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(ClientWidth, ClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPbProgress);

    ApplyIconSize(*FSdIcon);
    FSdIcon->SetOnLog([this](TFMXStableDiffusion* sender, const QString& text) { sdIconLog(sender, text); });
    FSdIcon->SetOnProgress([this](TFMXStableDiffusion* sender, int32_t step, int32_t steps, float time) {
        sdIconProgress(sender, step, steps, time);
    });
    FSdIcon->SetOnComplete(
        [this](TFMXStableDiffusion* sender, const QList<QImage>& outputs) { sdIconComplete(sender, outputs); });
    FSdIcon->SetOnError([this](TFMXStableDiffusion* sender, const QString& text) { sdIconError(sender, text); });
    FSdIcon->SetOnSvg([this](TFMXStableDiffusion*, const QString& document) { FDrawnSvg = document; });

    FormCreate();
}

TFormProgress::~TFormProgress()
{
    delete FSdIcon;
}

void TFormProgress::Execute(const QString& prompt, const QString& negative)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    form->FGivenSeed.reset();
    form->FJobs = {TRunJob()};
    form->RunModally();
}

void TFormProgress::ExecuteDrawings(const QString& prompt, const QString& negative, qint64 seed,
                                    const QList<TIconDrawing>& drawings, TIconBundle& bundle)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    form->FGivenSeed = seed;
    form->FJobs.clear();
    for (const TIconDrawing& drawing : drawings)
        form->FJobs.append(drawing);
    form->FBundle = &bundle;
    const auto restore = qScopeGuard([form] {
        form->FBundle = nullptr;
        ApplyIconSize(*form->FSdIcon);
    });
    form->RunModally();
}

void TFormProgress::RunModally()
{
    FRunFailed = false;
    FRunError.clear();
    FPromptWarning.clear();
    FJobsDone = 0;
    activateWindow();
    exec();
    if (FRunFailed)
        throw SDError(FRunError);
    // The modal loop ended before the run did, as when the application quits:
    // Outputs holds no image of this run.
    if (FRunning)
        throw SDError(QStringLiteral("The generation was interrupted"));
}

void TFormProgress::FormCreate() { FSdIcon->SetModelPath(IconModelPath()); }

void TFormProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window system showing it again (after minimising) starts no second run.
    if (event->spontaneous())
        return;
    CenterOnScreen();
    FormShow();
}

void TFormProgress::FormShow()
{
    FRunning = true;
    try {
        FLastSeed = FGivenSeed ? *FGivenSeed : RandomSeed();
        FSdIcon->SetSeed(FLastSeed);
        StartNextJob();
    } catch (...) {
        // The job never started, so no completion will close the dialog.
        sdIconError(FSdIcon, CurrentErrorMessage());
        QMetaObject::invokeMethod(this, [this] { EndRun(); }, Qt::QueuedConnection);
    }
}

bool TFormProgress::StartNextJob()
{
    if (FJobsDone >= FJobs.size())
        return false;
    FDrawnSvg.clear();
    if (const TRunJob& job = FJobs[FJobsDone])
        StartIconDrawing(*FSdIcon, FPrompt, FNegative, *job);
    else
        FSdIcon->Text2Image(FPrompt, FNegative, nullptr);
    return true;
}

void TFormProgress::EndRun()
{
    FRunning = false;
    accept();
}

// The dialog offers no way to close it while a run is in progress: the job
// would go on and a second one could start.
void TFormProgress::closeEvent(QCloseEvent* event)
{
    if (FRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFormProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

void TFormProgress::CenterOnScreen()
{
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFormProgress::sdIconLog(TFMXStableDiffusion*, const QString& text)
{
    WriteDebugOutput(text);
    if (IsPromptWarning(text))
        FPromptWarning = PromptWarningText(text);
}

void TFormProgress::sdIconProgress(TFMXStableDiffusion*, int32_t step, int32_t steps, float)
{
    if (steps <= 0)
        return;
    const double jobs = double(std::max<qsizetype>(FJobs.size(), 1));
    FPbProgress->SetValue((double(FJobsDone) + double(step) / double(steps)) / jobs * 100.0);
}

void TFormProgress::sdIconComplete(TFMXStableDiffusion*, const QList<QImage>& outputs)
{
    SetOutputs(outputs);
    const TRunJob job = FJobs.value(FJobsDone);
    ++FJobsDone;
    if (job && FBundle && job->svg)
        FBundle->svgs.insert(*job, FDrawnSvg);
    else if (job && FBundle && !outputs.isEmpty())
        FBundle->pictures.insert(*job, outputs.constFirst());
    try {
        if (!FRunFailed && StartNextJob())
            return;
    } catch (...) {
        sdIconError(FSdIcon, CurrentErrorMessage());
    }
    EndRun();
}

void TFormProgress::sdIconError(TFMXStableDiffusion*, const QString& text)
{
    FRunFailed = true;
    FRunError = text;
}
