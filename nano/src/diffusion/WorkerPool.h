#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nano {

// A fixed set of threads that run the parts of one task at a time. The calling
// thread runs part 0 itself, so a pool of one thread starts no thread at all.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs part(0) .. part(parts - 1) across the pool and returns when all are done.
    // parts must not exceed size(). When parts throw, run still waits for every
    // part, then rethrows the first exception; the pool stays usable.
    void run(int parts, const std::function<void(int part)>& part);

private:
    void workerLoop(int index);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;
    int parts_ = 0;
    int pending_ = 0;
    std::size_t generation_ = 0;
    std::exception_ptr failure_;  // the first exception a helper's part threw
    bool stopping_ = false;
};

}  // namespace nano
