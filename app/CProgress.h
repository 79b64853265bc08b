#ifndef VANTOREL_C_PROGRESS_H
#define VANTOREL_C_PROGRESS_H

#include "IconBundle.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class TFMXStableDiffusion;
class TPreciseProgressBar;

// The borderless modal dialog that runs one text-to-image generation and shows
// its step progress.
class TFormProgress : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 644;
    static constexpr int ClientHeight = 52;

    // Constructing it loads the engine library; throws SDError when that fails.
    explicit TFormProgress(QWidget* parent = nullptr);
    // Destroys the component first: it waits for a running job and may still
    // report to the bar while it frees its engine context.
    ~TFormProgress() override;

    // Runs one generation on FormProgress and returns once it has ended; the
    // images are then in FormProgress->Outputs(). Throws SDError with the job's
    // message when the run failed, and when the modal loop ended before the run.
    static void Execute(const QString& prompt, const QString& negative);
    // Draws each of an app icon bundle's `drawings` of the prompt, negative
    // prompt and seed, one job after another on FormProgress with the bar
    // following them all, and returns once all have ended; they are then in
    // `bundle`'s pictures and SVG documents. Create Icon's size is kept.
    // Throws as Execute.
    static void ExecuteDrawings(const QString& prompt, const QString& negative, qint64 seed,
                                const QList<TIconDrawing>& drawings, TIconBundle& bundle);

    const QString& Prompt() const { return FPrompt; }
    void SetPrompt(const QString& value) { FPrompt = value; }
    const QString& Negative() const { return FNegative; }
    void SetNegative(const QString& value) { FNegative = value; }
    const QList<QImage>& Outputs() const { return FOutputs; }
    void SetOutputs(const QList<QImage>& value) { FOutputs = value; }
    // The seed drawn for the last run; 0 before the first.
    qint64 LastSeed() const { return FLastSeed; }
    // The last run's warning about words of its prompts that the engine could
    // not use, without the line break; empty when it had none.
    const QString& PromptWarning() const { return FPromptWarning; }

    TFMXStableDiffusion* sdIcon() const { return FSdIcon; }
    TPreciseProgressBar* pbProgress() const { return FPbProgress; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void sdIconLog(TFMXStableDiffusion* sender, const QString& text);
    void sdIconProgress(TFMXStableDiffusion* sender, int32_t step, int32_t steps, float time);
    void sdIconComplete(TFMXStableDiffusion* sender, const QList<QImage>& outputs);
    void sdIconError(TFMXStableDiffusion* sender, const QString& text);
    void CenterOnScreen();
    void EndRun();
    // Starts the next job of the run; false when none is left.
    bool StartNextJob();
    // Runs the dialog modally and raises how the run ended.
    void RunModally();

    // One job of a run: the component's own picture, or a bundle's drawing.
    using TRunJob = std::optional<TIconDrawing>;

    TPreciseProgressBar* FPbProgress;
    TFMXStableDiffusion* FSdIcon;
    QString FPrompt;
    QString FNegative;
    QList<QImage> FOutputs;
    qint64 FLastSeed = 0;
    QString FPromptWarning;
    QString FRunError;
    bool FRunFailed = false;
    bool FRunning = false;
    std::optional<qint64> FGivenSeed;
    QList<TRunJob> FJobs;
    qsizetype FJobsDone = 0;
    TIconBundle* FBundle = nullptr;
    QString FDrawnSvg;
};

extern TFormProgress* FormProgress;

#endif
