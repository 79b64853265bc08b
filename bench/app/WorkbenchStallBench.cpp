// The longest gap between two turns of the UI thread's event loop while the
// window's workbench works with the nano engine, against one 60 Hz frame: the
// preview drawing every size of a new icon in the background, the variations
// run with its grid, "More like this", and choosing icons from a full history.
// For scale, the same figure for an idle loop of the same length. Runs the
// window on the platform QT_QPA_PLATFORM names (offscreen unless set).
//
// Usage: workbench_stall_bench [ROUNDS]

#include "ApplicationObjects.h"
#include "CMain.h"
#include "CProgress.h"
#include "IconGrid.h"
#include "IconHistory.h"
#include "ImageViewer.h"
#include "LoopGapMeter.h"
#include "Startup.h"
#include "VariationsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Picks the grid's first icon once the grid is up, from inside its loop.
void pickFirstWhenShown()
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto* dialog = qobject_cast<TVariationsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        QTimer::singleShot(200, dialog, [dialog] { emit dialog->Grid()->EntryChosen(0); });
    });
    poll->start(5);
}

void report(const std::string& what, double longestMs)
{
    std::printf("  %-58s longest gap %8.2f ms = %6.3f frames\n", what.c_str(), longestMs, longestMs / FrameMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitialiseModules();
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 5;

    QTemporaryDir tree;
    QDir root(tree.path());
    root.mkpath(QStringLiteral("bin/cuda"));
    root.mkpath(QStringLiteral("Models"));
    root.mkpath(QStringLiteral("data"));
    if (!QFile::copy(QStringLiteral(NANO_ENGINE_FILE), root.filePath(QStringLiteral("bin/cuda/libstable-diffusion.so"))) ||
        !QFile::link(QStringLiteral(NANO_MODEL_FILE), root.filePath(QStringLiteral("Models/nano.ckpt"))) ||
        !QFile::copy(QStringLiteral(VANTOREL_TEMPLATES_FILE), root.filePath(QStringLiteral("bin/templates.json"))))
        throw std::runtime_error("cannot lay out the install tree");
    QDir::setCurrent(root.filePath(QStringLiteral("bin")));
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());

    TApplicationObjects objects;
    objects.Create();
    FormMain->show();
    spin(200);
    LoopGapMeter meter;
    const QStringList prompts{QStringLiteral("podcast player"), QStringLiteral("notes"), QStringLiteral("weather"),
                              QStringLiteral("calculator"), QStringLiteral("folder with a lock")};

    // The first icon loads the model.
    FormMain->mmoPrompt->setPlainText(prompts.first());
    FormMain->actCreate->trigger();
    FormMain->dckPreview->show();
    FormMain->dckHistory->show();
    spin(500);

    QElapsedTimer took;
    meter.Restart();
    took.start();
    for (int round = 0; round < rounds; ++round) {
        FormMain->mmoPrompt->setPlainText(prompts[round % prompts.size()]);
        spin(30);
        FormMain->actCreate->trigger();
        // The preview draws its seven sizes in the background.
        spin(400);
        FormMain->chkTransparent->click();
        spin(400);
    }
    const double previewMs = meter.LongestMs();
    const qint64 previewTook = took.elapsed();

    meter.Restart();
    took.start();
    for (int round = 0; round < rounds; ++round) {
        FormMain->mmoPrompt->setPlainText(prompts[round % prompts.size()]);
        spin(30);
        pickFirstWhenShown();
        FormMain->actVariations->trigger();
        spin(300);
    }
    const double variationsMs = meter.LongestMs();
    const qint64 variationsTook = took.elapsed();

    meter.Restart();
    took.start();
    for (int round = 0; round < rounds; ++round) {
        pickFirstWhenShown();
        FormMain->actMoreLikeThis->trigger();
        spin(300);
    }
    const double moreMs = meter.LongestMs();
    const qint64 moreTook = took.elapsed();

    while (FormMain->grdHistory->count() < TIconHistory::Capacity) {
        pickFirstWhenShown();
        FormMain->actVariations->trigger();
    }
    spin(300);
    meter.Restart();
    took.start();
    for (int pick = 0; pick < 20; ++pick) {
        emit FormMain->grdHistory->EntryChosen(pick * 5 % FormMain->grdHistory->count());
        spin(60);
    }
    const double historyMs = meter.LongestMs();
    const qint64 historyTook = took.elapsed();

    QEventLoop idle;
    QTimer::singleShot(int(previewTook), &idle, &QEventLoop::quit);
    meter.Restart();
    idle.exec();
    const double idleMs = meter.LongestMs();

    std::printf("UI event loop of the window, against one 60 Hz frame (%.2f ms):\n", FrameMs);
    report("new icon, preview open (" + std::to_string(rounds) + " rounds, " + std::to_string(previewTook) + " ms)",
           previewMs);
    report("variations and their grid (" + std::to_string(variationsTook) + " ms)", variationsMs);
    report("more like this and its grid (" + std::to_string(moreTook) + " ms)", moreMs);
    report("choosing from a full history (" + std::to_string(historyTook) + " ms)", historyMs);
    report("idle loop for as long as the first (reference)", idleMs);
    return 0;
}
