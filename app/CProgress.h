#ifndef VANTOREL_C_PROGRESS_H
#define VANTOREL_C_PROGRESS_H

#include "IconBundle.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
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
    // `bundle`'s pictures and SVG documents. Create Icon's size and Outputs()
    // are kept. Throws as Execute.
    static void ExecuteDrawings(const QString& prompt, const QString& negative, qint64 seed,
                                const QList<TIconDrawing>& drawings, TIconBundle& bundle);
    // Runs one generation with the given seed instead of a fresh one; otherwise as Execute.
    static void ExecuteWithSeed(const QString& prompt, const QString& negative, qint64 seed);
    // Runs one generation as Execute does (with `seed` when given) and, in the
    // same run, draws each of `drawings` of its prompt, negative prompt and
    // seed into `bundle`. Outputs() holds the generation's images.
    static void ExecuteWithDrawings(const QString& prompt, const QString& negative, std::optional<qint64> seed,
                                    const QList<TIconDrawing>& drawings, TIconBundle& bundle);
    // Runs one text-to-image job for each seed, the bar following them all;
    // their first images are then in RunOutputs(), in the order of `seeds`.
    // Throws as Execute.
    static void ExecuteSeeds(const QString& prompt, const QString& negative, const QList<qint64>& seeds);
    // Runs one image-to-image job from `input` for each seed, with `strength`;
    // their first images are then in RunOutputs(). Throws as Execute.
    static void ExecuteImage2Image(const QString& prompt, const QString& negative, const QImage& input,
                                   float strength, const QList<qint64>& seeds);

    // Draws each of `drawings` of the prompt, negative prompt and seed
    // without showing the dialog, one job after another whenever no run is in
    // progress; `drawn` receives each picture on the UI thread. A later call
    // replaces the drawings not yet started. A run that starts meanwhile waits
    // for the job at work, then goes first; the drawings left go on after it.
    // Failed drawings and SVG documents are passed over.
    void DrawInBackground(const QString& prompt, const QString& negative, qint64 seed,
                          const QList<TIconDrawing>& drawings, std::function<void(const QImage&)> drawn);
    // Drops the drawings not yet started.
    void StopDrawingInBackground();

    const QString& Prompt() const { return FPrompt; }
    void SetPrompt(const QString& value) { FPrompt = value; }
    const QString& Negative() const { return FNegative; }
    void SetNegative(const QString& value) { FNegative = value; }
    const QList<QImage>& Outputs() const { return FOutputs; }
    void SetOutputs(const QList<QImage>& value) { FOutputs = value; }
    // The seed drawn for the last run; 0 before the first.
    qint64 LastSeed() const { return FLastSeed; }
    // The first image of each job of the last ExecuteSeeds or ExecuteImage2Image.
    const QList<QImage>& RunOutputs() const { return FRunOutputs; }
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
    // Starts the run's first job with its seed.
    void StartRun();
    // Starts the next background drawing when nothing else runs.
    void DrawNextInBackground();
    // Handles the completion of a background drawing.
    void BackgroundDrawingComplete(const QList<QImage>& outputs);
    // Starts the next job of the run; false when none is left.
    bool StartNextJob();
    // Runs the dialog modally and raises how the run ended.
    void RunModally();

    // One job of a run: the component's own picture, or a bundle's drawing;
    // with a seed of its own, or from an input picture.
    struct TRunJob {
        std::optional<TIconDrawing> drawing;
        std::optional<qint64> seed;
        bool fromInput = false;
        float strength = 0;
    };
    // Runs the generation when `generate`, then `drawings` into `bundle`, modally.
    void RunDrawings(const QString& prompt, const QString& negative, std::optional<qint64> seed, bool generate,
                     const QList<TIconDrawing>& drawings, TIconBundle& bundle);
    // Runs `jobs` modally with the component's size restored afterwards.
    void RunJobs(const QList<TRunJob>& jobs);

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
    QList<QImage> FRunOutputs;

    struct TBackgroundDrawings {
        QString prompt;
        QString negative;
        qint64 seed = 0;
        QList<TIconDrawing> drawings;
        std::function<void(const QImage&)> drawn;
    };
    TBackgroundDrawings FBackground;
    // The drawing at work, while one is.
    std::optional<TBackgroundDrawings> FBackgroundJob;
    bool FStartWhenFree = false;
    bool FClosing = false;
    QImage FInput;
    QImage FJobInput;
};

extern TFormProgress* FormProgress;

#endif
