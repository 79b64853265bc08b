// Whole-process timing of vantorel-cli with the nano engine and model: the time
// per icon of a 50-icon set (one process) against a run that makes one icon,
// both started from bin/ of a temporary install tree, in the same run.

#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Divides the whole set run's time in SetPerIcon, and sets how many entries the set file gets.
constexpr int SetSize = 50;

// Prompts are reused by index modulo the list's size, so with ten subjects and 50 icons each
// subject appears five times; icon-13 gets "camera" (13 % 10 = 3).
const QStringList Subjects = {"calculator", "mail",   "terminal", "camera",  "music",
                              "calendar",   "folder", "printer",  "weather", "paint palette"};

// Owns a temporary directory laid out as an install (the program in bin/, the engine in bin/cuda,
// the model under Models, plus set.json), removed with the object.
class InstallTree {
public:
    InstallTree()
    {
        const QDir root(FDir.path());
        // Any failed step throws, so no benchmark runs against a partial tree; the model is
        // linked, not copied.
        if (!FDir.isValid() || !root.mkpath("bin/cuda") || !root.mkpath("Models") ||
            !QFile::copy(VANTOREL_CLI_FILE, root.filePath("bin/vantorel-cli")) ||
            !QFile::copy(NANO_ENGINE_FILE, root.filePath("bin/cuda/libstable-diffusion.so")) ||
            !QFile::link(VANTOREL_MODEL_FILE, root.filePath("Models/nano.ckpt")))
            throw std::runtime_error("cannot lay out the install tree");
        // Each entry's seed is its index, so every icon of the set is a distinct, repeatable
        // composition.
        QJsonArray set;
        for (int i = 0; i < SetSize; ++i)
            set.append(QJsonObject{{"name", QStringLiteral("icon-%1").arg(i)},
                                   {"prompt", Subjects[i % Subjects.size()]},
                                   {"seed", i}});
        QFile file(root.filePath("set.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(set).toJson()) < 0)
            throw std::runtime_error("cannot write the set file");
    }

    // Resolves a path against the tree's root, so Path("bin") gives the root's bin folder.
    QString Path(const QString& relative) const { return QDir(FDir.path()).filePath(relative); }

    // Seconds the program took, from start to exit; nothing when it failed.
    std::optional<double> Run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(Path("bin"));
        // The program's output goes to the null device rather than into the benchmark's report.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        // The timer starts before start(), so process launch is inside the measured time.
        timer.start();
        process.start(Path("bin/vantorel-cli"), arguments);
        // Waits with no timeout; a crash or non-zero exit yields nothing, which the benchmarks
        // turn into a skipped run.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return double(timer.nsecsElapsed()) * 1e-9;
    }

private:
    QTemporaryDir FDir;
};

const InstallTree& Tree()
{
    // Built on first use and shared by both benchmarks, so the layout is made once per program.
    static const InstallTree tree;
    return tree;
}

void SingleIcon(benchmark::State& state)
{
    for (auto _ : state) {
        const auto seconds = Tree().Run({"--prompt", "calculator", "--seed", "1", "-o", Tree().Path("single.png")});
        if (!seconds) {
            state.SkipWithError("vantorel-cli failed");
            return;
        }
        // With manual time, each iteration reports the process's wall time, not the library's own
        // clock.
        state.SetIterationTime(*seconds);
    }
}

// Reported per icon: the whole run divided by the set's size.
void SetPerIcon(benchmark::State& state)
{
    for (auto _ : state) {
        const auto seconds = Tree().Run({"--set", Tree().Path("set.json"), "-o", Tree().Path("set")});
        if (!seconds) {
            state.SkipWithError("vantorel-cli failed");
            return;
        }
        // A 10 s run of 50 icons reports 0.2 s, directly comparable with SingleIcon.
        state.SetIterationTime(*seconds / SetSize);
    }
}

} // namespace

// Manual-time benchmarks get "/manual_time" in their names, which is why main's pair spells it
// out.
BENCHMARK(SingleIcon)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SetPerIcon)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Stops with a hint before any benchmark starts when the model has not been built.
    if (!QFile::exists(VANTOREL_MODEL_FILE)) {
        std::fprintf(stderr, "the model %s is not built (scripts/build-model)\n", VANTOREL_MODEL_FILE);
        return 1;
    }
    // A ratio below 1 means an icon costs less inside a set than alone.
    return runWithRatios(argc, argv,
                         {{"SetPerIcon/iterations:3/manual_time", "SingleIcon/iterations:5/manual_time"}});
}
