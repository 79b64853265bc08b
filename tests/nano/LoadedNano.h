#pragma once

// Copies the built nano library into a temporary directory and loads it there
// through the program's own loader; unloads it again when destroyed. Records
// the engine's log lines and progress reports.

#include "StableDiffusion.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// nano's log levels: DEBUG 0, INFO 1, WARN 2, ERROR 3.
inline constexpr int kNanoWarnLevel = 2;
inline constexpr int kNanoErrorLevel = 3;

struct EngineRecorder {
    struct Progress {
        int step;
        int steps;
        float seconds;
        std::thread::id thread;
    };
    std::vector<std::pair<int, std::string>> logLines;
    std::vector<Progress> progress;

    bool logged(const std::string& fragment) const {
        for (const auto& [level, text] : logLines)
            if (text.find(fragment) != std::string::npos) return true;
        return false;
    }
};

class LoadedNano {
public:
    LoadedNano() {
        if (!dir_.isValid() || !QFile::copy(QStringLiteral(NANO_ENGINE_FILE), dir_.filePath(SDLibraryFileName)))
            throw std::runtime_error("cannot copy the nano library into a temporary directory");
        SDLibPath = dir_.path() + u'/';
        LoadSDLibrary();
        sd_set_log_callback(
            [](int32_t level, const char* text, void* data) {
                static_cast<EngineRecorder*>(data)->logLines.emplace_back(level, text);
            },
            &recorder);
        sd_set_progress_callback(
            [](int32_t step, int32_t steps, float seconds, void* data) {
                static_cast<EngineRecorder*>(data)->progress.push_back(
                    {step, steps, seconds, std::this_thread::get_id()});
            },
            &recorder);
    }
    ~LoadedNano() {
        sd_set_log_callback(nullptr, nullptr);
        sd_set_progress_callback(nullptr, nullptr);
        UnloadSDLibrary();
        SDLibPath.clear();
    }
    LoadedNano(const LoadedNano&) = delete;
    LoadedNano& operator=(const LoadedNano&) = delete;

    EngineRecorder recorder;

    std::string libraryPath() const { return dir_.filePath(SDLibraryFileName).toStdString(); }

private:
    QTemporaryDir dir_;
};

// Opens a model with the settings the application uses.
inline sd_ctx_t* openModel(const std::string& path, rng_type_t rng = STD_DEFAULT_RNG,
                           schedule_t schedule = DEFAULT) {
    return new_sd_ctx(path.c_str(), "", "", "", "", "", "", false, false, false, 2, 0, rng, schedule,
                      false, false, false);
}
