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
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    logLine(level, buffer);
}

}  // namespace nano
