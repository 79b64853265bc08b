/*
 * Runs one task's parts on the calling thread and on helper threads, which share a mutex-guarded
 * slot holding the task, its part count and a generation number. run publishes the task and bumps
 * the generation to wake the helpers. It then runs part 0 itself and waits until pending shows
 * that every helper part has finished.
 */
#include "diffusion/WorkerPool.h"

#include <algorithm>

namespace nano {

WorkerPool::WorkerPool(int threads) {
    const int helpers = std::max(threads, 1) - 1;
    workers_.reserve(helpers);
    // Helper i runs part i + 1; part 0 belongs to the caller.
    for (int i = 0; i < helpers; ++i) workers_.emplace_back([this, i] { workerLoop(i + 1); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void WorkerPool::run(int parts, const std::function<void(int)>& part) {
    parts = std::clamp(parts, 1, size());
    if (parts == 1) {
        part(0);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        task_ = &part;
        parts_ = parts;
        // Only helpers 1 to parts - 1 count down; helpers at or above parts take no part.
        pending_ = parts - 1;
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr failure;
    try {
        part(0);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // The helpers still use part, so wait for them even when part 0 failed.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        task_ = nullptr;
        // An exception from part 0 takes precedence over a helper's.
        if (!failure) failure = failure_;
        failure_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

void WorkerPool::workerLoop(int index) {
    std::size_t seen = 0;
    for (;;) {
        const std::function<void(int)>* task = nullptr;
        {
            std::unique_lock lock(mutex_);
            // Waiting on a changed generation rather than a flag lets each helper take each task
            // exactly once.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            if (index < parts_) task = task_;
        }
        if (!task) continue;
        std::exception_ptr failure;
        try {
            (*task)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_) failure_ = failure;
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace nano
