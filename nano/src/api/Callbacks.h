#pragma once

#include "nano_engine.h"

#include <cstdio>
#include <string>

namespace nano {

void setLogCallback(sd_log_cb_t callback, void* data);
void setProgressCallback(sd_progress_cb_t callback, void* data);

// Hands text to the log callback, adding the line break it must end in.
void logLine(int level, std::string text);
void reportProgress(int step, int steps, float secondsPerStep);

template <typename... Args>
void logFormat(int level, const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size < 0) return;
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    logLine(level, std::move(text));
}

}  // namespace nano
