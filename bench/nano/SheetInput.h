#pragma once

// What the contact sheet programs start from: the engine on a model file and
// the prompts of a file, one a line.

#include "diffusion/DiffusionEngine.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The engine on the model at path (2 threads, the default noise and schedule); ends the program when it fails.
inline std::unique_ptr<nano::DiffusionEngine> openEngineOrExit(const char* path) {
    std::string error;
    auto engine = nano::DiffusionEngine::open(path, nano::EngineSettings{2, STD_DEFAULT_RNG, DEFAULT}, error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return engine;
}

// The non-empty lines of the file at path, at most most of them; ends the program when it cannot be read.
inline QStringList readPromptsOrExit(const char* path, qsizetype most = -1) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    QStringList prompts;
    QTextStream in(&file);
    while (!in.atEnd() && prompts.size() != most) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty()) prompts << line;
    }
    return prompts;
}
