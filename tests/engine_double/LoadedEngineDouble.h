/*
 * Lets a test reach the double's recording state: the constructor sets the program's global
 * library path to a private copy, loads it with the program's loader and fetches `engine_double`,
 * and the destructor unloads it and clears the path.
 */
#ifndef VANTOREL_LOADED_ENGINE_DOUBLE_H
#define VANTOREL_LOADED_ENGINE_DOUBLE_H

// Copies the engine double into a temporary directory and loads it there
// through the program's own loader; unloads it again when destroyed.

#include "EngineDouble.h"
#include "StableDiffusion.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

class LoadedEngineDouble {
public:
    explicit LoadedEngineDouble(const QString& libraryFile = QStringLiteral(ENGINE_DOUBLE_FILE))
    {
        if (!dir.isValid() || !QFile::copy(libraryFile, dir.filePath(SDLibraryFileName)))
            throw std::runtime_error("cannot copy the engine double into a temporary directory");
        // SDLibPath must be set before LoadSDLibrary, which loads from it.
        SDLibPath = dir.path() + u'/';
        LoadSDLibrary();
        auto stateFn = reinterpret_cast<recording::StateFn>(GetSDProc(SDLibHandle, "engine_double"));
        state = stateFn();
    }
    ~LoadedEngineDouble()
    {
        UnloadSDLibrary();
        SDLibPath.clear();
    }
    // A copy would unload the library a second time when destroyed.
    LoadedEngineDouble(const LoadedEngineDouble&) = delete;
    LoadedEngineDouble& operator=(const LoadedEngineDouble&) = delete;

    // The state lives inside the loaded library, so this pointer is valid only while this object
    // exists.
    recording::State* operator->() const { return state; }
    recording::State& operator*() const { return *state; }

private:
    QTemporaryDir dir;
    recording::State* state = nullptr;
};

#endif
