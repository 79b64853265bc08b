#include "SDTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>

namespace {

std::atomic<int> endedWorkers{0};

struct WorkerEndNotice {
    bool armed = false;
    ~WorkerEndNotice()
    {
        if (armed)
            ++endedWorkers;
    }
};

// Counts the calling worker thread once it has ended.
void NoteWorkerEnd()
{
    // Destroyed when this worker thread ends, after the job has finished.
    thread_local WorkerEndNotice notice;
    notice.armed = !onUIThread();
}

} // namespace

bool RunEventLoopUntil(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(60'000))
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return done();
}

bool WaitWithoutEventLoopUntil(const std::function<bool()>& condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.hasExpired(60'000))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int EndedWorkers()
{
    return endedWorkers;
}

void TestComponent::DoError(const QString& text)
{
    NoteWorkerEnd();
    TFMXStableDiffusion::DoError(text);
}

void TestComponent::DoComplete(const QList<QImage>& outputs)
{
    NoteWorkerEnd();
    try {
        TFMXStableDiffusion::DoComplete(outputs);
    } catch (const std::exception& error) {
        if (onDoCompleteThrew)
            onDoCompleteThrew(QString::fromUtf8(error.what()));
        throw;
    }
}

void EventRecorder::attach(TFMXStableDiffusion& component)
{
    component.SetOnLog([this](TFMXStableDiffusion* sender, const QString& text) {
        events.push_back({Event::Log, sender, text, 0, 0, 0.0f, {}, onUIThread()});
    });
    component.SetOnProgress([this](TFMXStableDiffusion* sender, int32_t step, int32_t steps, float time) {
        events.push_back({Event::Progress, sender, {}, step, steps, time, {}, onUIThread()});
    });
    component.SetOnComplete([this](TFMXStableDiffusion* sender, const QList<QImage>& outputs) {
        events.push_back({Event::Complete, sender, {}, 0, 0, 0.0f, outputs, onUIThread()});
    });
    component.SetOnError([this](TFMXStableDiffusion* sender, const QString& text) {
        events.push_back({Event::Error, sender, text, 0, 0, 0.0f, {}, onUIThread()});
    });
    component.SetOnSvg([this](TFMXStableDiffusion* sender, const QString& document) {
        events.push_back({Event::Svg, sender, document, 0, 0, 0.0f, {}, onUIThread()});
    });
}

std::vector<Event> EventRecorder::of(Event::Kind kind) const
{
    std::vector<Event> found;
    for (const Event& event : events)
        if (event.kind == kind)
            found.push_back(event);
    return found;
}

std::vector<std::string> EventRecorder::sequence() const
{
    std::vector<std::string> texts;
    for (const Event& event : events) {
        switch (event.kind) {
        case Event::Log: texts.push_back("log " + event.text.toStdString()); break;
        case Event::Progress: texts.push_back("progress " + std::to_string(event.step) + "/" + std::to_string(event.steps)); break;
        case Event::Complete: texts.push_back("complete " + std::to_string(event.outputs.size())); break;
        case Event::Error: texts.push_back("error " + event.text.toStdString()); break;
        case Event::Svg: texts.push_back("svg " + event.text.toStdString()); break;
        }
    }
    return texts;
}

ComponentTest::ComponentTest()
{
    recorder.attach(*component);
}

ComponentTest::~ComponentTest()
{
    // No worker may outlive the component or the engine double.
    EXPECT_TRUE(RunEventLoopUntil([this] { return EndedWorkers() - endedBefore == jobsRun; }));
}

void ComponentTest::startJob(const std::function<void()>& start)
{
    start();
    ++jobsRun;
}

void ComponentTest::runJob(const std::function<void()>& start)
{
    startJob(start);
    ASSERT_TRUE(RunEventLoopUntil([this] { return EndedWorkers() - endedBefore == jobsRun; }))
        << "the job's worker did not end";
}

void ComponentTest::useValidModel()
{
    component->SetModelPath(createFile(QStringLiteral("model.ckpt")));
}

QString ComponentTest::createFile(const QString& name)
{
    QFile file(files.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return file.fileName();
}

QString ComponentTest::createDirectory(const QString& name)
{
    EXPECT_TRUE(QDir(files.path()).mkpath(name));
    return files.filePath(name);
}

QString ComponentTest::missing(const QString& name) const
{
    return files.filePath(name);
}

void ComponentTest::script(const std::function<void(recording::Script&)>& change)
{
    std::lock_guard lock(engine->mutex);
    change(engine->script);
}

std::vector<std::string> ComponentTest::functionNamesSince(size_t first)
{
    std::vector<std::string> names = engine->functionNames();
    return {names.begin() + std::min(first, names.size()), names.end()};
}
