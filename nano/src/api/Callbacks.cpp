/*
 * Keeps one process-wide log callback and one progress callback, each stored with its user data
 * pointer behind a single mutex. The setters replace a callback and its data together under the
 * lock. logLine and reportProgress copy the pair under the lock and call it only after releasing
 * it, so a callback may itself set callbacks without deadlocking. While a callback is null, its
 * messages are dropped.
 */
#include "api/Callbacks.h"

#include <mutex>

namespace nano {

namespace {

struct Registry {
    std::mutex mutex;
    sd_log_cb_t log = nullptr;
    void* logData = nullptr;
    sd_progress_cb_t progress = nullptr;
    void* progressData = nullptr;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void setLogCallback(sd_log_cb_t callback, void* data) {
    std::lock_guard lock(registry().mutex);
    registry().log = callback;
    registry().logData = data;
}

void setProgressCallback(sd_progress_cb_t callback, void* data) {
    std::lock_guard lock(registry().mutex);
    registry().progress = callback;
    registry().progressData = data;
}

void logLine(int level, std::string text) {
    sd_log_cb_t callback;
    void* data;
    {
        std::lock_guard lock(registry().mutex);
        callback = registry().log;
        data = registry().logData;
    }
    if (!callback) return;
    // Empty text becomes a lone line break, and text that already ends in one is passed on
    // unchanged.
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    callback(level, text.c_str(), data);
}

void reportProgress(int step, int steps, float secondsPerStep) {
    sd_progress_cb_t callback;
    void* data;
    {
        std::lock_guard lock(registry().mutex);
        callback = registry().progress;
        data = registry().progressData;
    }
    if (callback) callback(step, steps, secondsPerStep, data);
}

}  // namespace nano
