/*
 * Runs the engine's jobs behind a borderless modal progress dialog. The static Execute entry
 * points fill the prompt, seed and job list on the shared FormProgress, and RunModally opens the
 * dialog, whose first non-spontaneous show starts the first job. Each completion stores that job's
 * result and starts the next; when none is left or the run has failed, EndRun accepts the dialog,
 * so RunModally returns or throws. Between runs the same component draws queued background
 * pictures one at a time, and FBackgroundJob tells the shared callbacks which kind of job is
 * reporting.
 */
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

// The bar and the component are children of the dialog; the destructor still deletes the component
// itself, before Qt's own child cleanup.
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
    // The SVG document reported by a drawing job waits here until that job's completion moves it
    // into the bundle; StartNextJob clears it before each job.
    FSdIcon->SetOnSvg([this](TFMXStableDiffusion*, const QString& document) { FDrawnSvg = document; });

    FormCreate();
}

TFormProgress::~TFormProgress()
{
    // Set first so that no background job can start while the component is torn down, including
    // from queued DrawNextInBackground calls.
    FClosing = true;
    StopDrawingInBackground();
    delete FSdIcon;
}

void TFormProgress::Execute(const QString& prompt, const QString& negative)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    // With no given seed, FormShow draws a random one; the single empty job is a plain
    // text-to-image generation.
    form->FGivenSeed.reset();
    form->FJobs = {TRunJob{}};
    form->RunModally();
}

void TFormProgress::ExecuteDrawings(const QString& prompt, const QString& negative, qint64 seed,
                                    const QList<TIconDrawing>& drawings, TIconBundle& bundle)
{
    FormProgress->RunDrawings(prompt, negative, seed, false, drawings, bundle);
}

void TFormProgress::ExecuteWithDrawings(const QString& prompt, const QString& negative, std::optional<qint64> seed,
                                        const QList<TIconDrawing>& drawings, TIconBundle& bundle)
{
    FormProgress->RunDrawings(prompt, negative, seed, true, drawings, bundle);
}

void TFormProgress::RunDrawings(const QString& prompt, const QString& negative, std::optional<qint64> seed,
                                bool generate, const QList<TIconDrawing>& drawings, TIconBundle& bundle)
{
    SetPrompt(prompt);
    SetNegative(negative);
    FGivenSeed = seed;
    FJobs.clear();
    // The generation goes first; without it only drawings run, and since SetOutputs is called only
    // for non-drawing jobs, Outputs() keeps the earlier images.
    if (generate)
        FJobs.append(TRunJob{});
    for (const TIconDrawing& drawing : drawings)
        FJobs.append(TRunJob{.drawing = drawing});
    FBundle = &bundle;
    // The guard also runs when RunModally throws, so FBundle never outlives the call and the size
    // that drawings changed is restored.
    const auto restore = qScopeGuard([this] {
        FBundle = nullptr;
        ApplyIconSize(*FSdIcon);
    });
    RunModally();
}

void TFormProgress::ExecuteWithSeed(const QString& prompt, const QString& negative, qint64 seed)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    form->FGivenSeed = seed;
    form->FJobs = {TRunJob{}};
    form->RunModally();
}

void TFormProgress::ExecuteSeeds(const QString& prompt, const QString& negative, const QList<qint64>& seeds)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    QList<TRunJob> jobs;
    for (const qint64 seed : seeds)
        jobs.append(TRunJob{.seed = seed});
    form->RunJobs(jobs);
}

void TFormProgress::ExecuteImage2Image(const QString& prompt, const QString& negative, const QImage& input,
                                       float strength, const QList<qint64>& seeds)
{
    TFormProgress* form = FormProgress;
    form->SetPrompt(prompt);
    form->SetNegative(negative);
    form->FInput = input;
    QList<TRunJob> jobs;
    for (const qint64 seed : seeds)
        jobs.append(TRunJob{.seed = seed, .fromInput = true, .strength = strength});
    form->RunJobs(jobs);
}

void TFormProgress::RunJobs(const QList<TRunJob>& jobs)
{
    // Image-to-image jobs set their own strength, so the component's strength is saved and
    // restored with the size; the input copy is released even on a throw.
    const float designedStrength = FSdIcon->Strength();
    const auto restore = qScopeGuard([this, designedStrength] {
        ApplyIconSize(*FSdIcon);
        FSdIcon->SetStrength(designedStrength);
        FInput = QImage();
    });
    // FormShow takes FLastSeed from this: with seeds {42, 7}, the run starts with 42 and
    // StartNextJob switches to 7 for the second job.
    FGivenSeed = jobs.isEmpty() ? std::nullopt : jobs.constFirst().seed;
    FJobs = jobs;
    FRunOutputs.clear();
    RunModally();
}

void TFormProgress::RunModally()
{
    // These are written by the callbacks during exec's modal loop and read once it returns.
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
        // The seed is fixed before any wait for a background job, whose own seed StartRun later
        // overwrites with FLastSeed.
        FLastSeed = FGivenSeed ? *FGivenSeed : RandomSeed();
        // The background drawing at work ends first and starts the run.
        if (FBackgroundJob) {
            FStartWhenFree = true;
            return;
        }
        StartRun();
    } catch (...) {
        // The job never started, so no completion will close the dialog.
        sdIconError(FSdIcon, CurrentErrorMessage());
        // Queued so that EndRun runs from the event loop once the show has finished.
        QMetaObject::invokeMethod(this, [this] { EndRun(); }, Qt::QueuedConnection);
    }
}

void TFormProgress::StartRun()
{
    FSdIcon->SetSeed(FLastSeed);
    StartNextJob();
}

void TFormProgress::DrawInBackground(const QString& prompt, const QString& negative, qint64 seed,
                                     const QList<TIconDrawing>& drawings, std::function<void(const QImage&)> drawn)
{
    FBackground = {prompt, negative, seed, drawings, std::move(drawn)};
    // The drawn callback receives only a picture, so drawings that produce SVG documents are
    // dropped up front.
    FBackground.drawings.removeIf([](const TIconDrawing& drawing) { return drawing.svg; });
    DrawNextInBackground();
}

void TFormProgress::StopDrawingInBackground()
{
    // Only the queue is cleared; a job already at work still finishes and still passes its picture
    // to drawn.
    FBackground.drawings.clear();
}

void TFormProgress::DrawNextInBackground()
{
    if (FClosing || FRunning || FBackgroundJob || FBackground.drawings.isEmpty())
        return;
    // The job keeps its own copy of the prompts, seed and callback, its list narrowed to the one
    // drawing, so a later DrawInBackground that replaces FBackground leaves it unchanged.
    TBackgroundDrawings job = FBackground;
    const TIconDrawing drawing = FBackground.drawings.takeFirst();
    job.drawings = {drawing};
    FSdIcon->SetSeed(job.seed);
    FBackgroundJob = std::move(job);
    try {
        StartIconDrawing(*FSdIcon, FBackgroundJob->prompt, FBackgroundJob->negative, drawing);
    } catch (...) {
        // With the job cleared, completions and errors count as run jobs again; the rest of the
        // queue is abandoned.
        FBackgroundJob.reset();
        FBackground.drawings.clear();
        ApplyIconSize(*FSdIcon);
    }
}

void TFormProgress::BackgroundDrawingComplete(const QList<QImage>& outputs)
{
    // Copied and cleared before drawn is called, so whatever the callback starts is routed as a
    // run's job.
    const TBackgroundDrawings job = *FBackgroundJob;
    FBackgroundJob.reset();
    ApplyIconSize(*FSdIcon);
    if (!outputs.isEmpty() && job.drawn)
        job.drawn(outputs.constFirst());
    // A run waiting on this job starts here; the dialog is already open, so a failure must end it
    // at once.
    if (FStartWhenFree) {
        FStartWhenFree = false;
        try {
            StartRun();
        } catch (...) {
            sdIconError(FSdIcon, CurrentErrorMessage());
            EndRun();
        }
        return;
    }
    // From the event loop, not from inside the job's final event.
    QMetaObject::invokeMethod(this, [this] { DrawNextInBackground(); }, Qt::QueuedConnection);
}

bool TFormProgress::StartNextJob()
{
    // With three jobs, the third completion makes FJobsDone 3 and this reports that none is left.
    if (FJobsDone >= FJobs.size())
        return false;
    const TRunJob& job = FJobs[FJobsDone];
    FDrawnSvg.clear();
    if (job.drawing) {
        StartIconDrawing(*FSdIcon, FPrompt, FNegative, *job.drawing);
        return true;
    }
    // Only jobs with a seed of their own change FLastSeed, so LastSeed() ends as the last such
    // job's seed.
    if (job.seed) {
        FLastSeed = *job.seed;
        FSdIcon->SetSeed(*job.seed);
    }
    if (job.fromInput) {
        // The job resizes its input in place and reads it until it completes.
        FJobInput = FInput;
        FSdIcon->SetStrength(job.strength);
        FSdIcon->Image2Image(FPrompt, FNegative, &FJobInput, nullptr);
    } else {
        FSdIcon->Text2Image(FPrompt, FNegative, nullptr);
    }
    return true;
}

void TFormProgress::EndRun()
{
    FRunning = false;
    accept();
    // Queued so that background drawings resume after the modal loop has returned.
    QMetaObject::invokeMethod(this, [this] { DrawNextInBackground(); }, Qt::QueuedConnection);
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
    // QDialog rejects the dialog on Escape; swallowing the key keeps it from ending the modal loop
    // during a run.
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
    // Warnings from background drawings are skipped so they never replace the run's own warning.
    if (IsPromptWarning(text) && !FBackgroundJob)
        FPromptWarning = PromptWarningText(text);
}

void TFormProgress::sdIconProgress(TFMXStableDiffusion*, int32_t step, int32_t steps, float)
{
    if (steps <= 0 || FBackgroundJob)
        return;
    const double jobs = double(std::max<qsizetype>(FJobs.size(), 1));
    // With four jobs, two done and step 10 of 20, the bar shows (2 + 0.5) / 4 × 100 = 62.5.
    FPbProgress->SetValue((double(FJobsDone) + double(step) / double(steps)) / jobs * 100.0);
}

void TFormProgress::sdIconComplete(TFMXStableDiffusion*, const QList<QImage>& outputs)
{
    if (FBackgroundJob) {
        BackgroundDrawingComplete(outputs);
        return;
    }
    // value() yields an empty job when the index is out of range, so a stray completion does not
    // index past the list.
    const TRunJob job = FJobs.value(FJobsDone);
    if (!job.drawing)
        SetOutputs(outputs);
    ++FJobsDone;
    // An SVG drawing is stored even when it produced no picture; a picture drawing needs at least
    // one output.
    if (job.drawing && FBundle && job.drawing->svg)
        FBundle->svgs.insert(*job.drawing, FDrawnSvg);
    else if (job.drawing && FBundle && !outputs.isEmpty())
        FBundle->pictures.insert(*job.drawing, outputs.constFirst());
    // Only jobs with their own seed, from ExecuteSeeds and ExecuteImage2Image, add to
    // RunOutputs().
    if (job.seed && !outputs.isEmpty())
        FRunOutputs.append(outputs.constFirst());
    try {
        // A failure reported during the finished job stops the run instead of starting the next
        // one.
        if (!FRunFailed && StartNextJob())
            return;
    } catch (...) {
        sdIconError(FSdIcon, CurrentErrorMessage());
    }
    EndRun();
}

void TFormProgress::sdIconError(TFMXStableDiffusion*, const QString& text)
{
    // A failed background drawing is passed over and does not mark the run as failed.
    if (FBackgroundJob)
        return;
    FRunFailed = true;
    FRunError = text;
}
