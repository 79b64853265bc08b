/*
 * Loads the engine library, fills the global function table from it, and empties the table again
 * on unload or on failure. LoadSDLibrary opens the module through LoadSDModule and stores the
 * handle. resolveTable then looks up the required functions with GetSDProc, which throws when one
 * is missing, and the optional ones with findSymbol, which yields null. A static object unloads
 * the library when the program exits.
 */
#include "StableDiffusion.h"

#include "SDError.h"

#include <QFile>

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

QString SDLibPath;
void* SDLibHandle = nullptr;

#define SD_DEFINE_ENGINE_FUNCTION(name) name##_t name = nullptr;
SD_ENGINE_FUNCTIONS(SD_DEFINE_ENGINE_FUNCTION)
#undef SD_DEFINE_ENGINE_FUNCTION
txt2svg_t txt2svg = nullptr;
txt2layer_t txt2layer = nullptr;
txt2svg_layer_t txt2svg_layer = nullptr;

namespace {

void* openLibrary(const QString& path)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryW(reinterpret_cast<LPCWSTR>(path.utf16())));
#else
    // RTLD_NOW makes an unresolved symbol fail the load itself rather than a later call.
    // RTLD_LOCAL keeps the library's symbols out of the global lookup.
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void closeLibrary(void* module)
{
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(module));
#else
    dlclose(module);
#endif
}

void* findSymbol(void* module, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
    return dlsym(module, name);
#endif
}

bool isFile(const QString& path)
{
    std::error_code ignored;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdU16String()), ignored);
}

void clearTable()
{
#define SD_CLEAR_ENGINE_FUNCTION(name) name = nullptr;
    SD_ENGINE_FUNCTIONS(SD_CLEAR_ENGINE_FUNCTION)
#undef SD_CLEAR_ENGINE_FUNCTION
    txt2svg = nullptr;
    txt2layer = nullptr;
    txt2svg_layer = nullptr;
}

template <typename Fn>
void resolve(Fn& pointer, const char* name)
{
    pointer = reinterpret_cast<Fn>(GetSDProc(SDLibHandle, name));
}

void resolveTable()
{
#define SD_RESOLVE_ENGINE_FUNCTION(name) resolve(name, #name);
    SD_ENGINE_FUNCTIONS(SD_RESOLVE_ENGINE_FUNCTION)
#undef SD_RESOLVE_ENGINE_FUNCTION
    txt2svg = reinterpret_cast<txt2svg_t>(findSymbol(SDLibHandle, "txt2svg"));
    txt2layer = reinterpret_cast<txt2layer_t>(findSymbol(SDLibHandle, "txt2layer"));
    txt2svg_layer = reinterpret_cast<txt2svg_layer_t>(findSymbol(SDLibHandle, "txt2svg_layer"));
    if (!txt2layer || !txt2svg_layer) {
        txt2layer = nullptr;
        txt2svg_layer = nullptr;
    }
}

// Unloads the library at program exit, after every object that could call it is gone.
struct LibraryTeardown {
    ~LibraryTeardown()
    {
        UnloadSDLibrary();
        SDLibPath.clear();
    }
} libraryTeardown;

} // namespace

void* LoadSDModule(const QString& fileName)
{
    void* module = nullptr;
    if (isFile(fileName)) {
#if defined(_WIN32)
        module = openLibrary(fileName);
#else
        // dlopen looks a bare name up on the library path, not in the working directory.
        module = openLibrary(fileName.contains(u'/') ? fileName : QStringLiteral("./") + fileName);
#endif
    }
    // The fallback joins the strings directly: with SDLibPath "/opt/sd/" this opens "/opt/sd/"
    // followed by the library name. With an empty SDLibPath it opens the bare name, which the
    // platform's own search rules resolve.
    if (!module)
        module = openLibrary(SDLibPath + fileName);
    if (!module)
        throw SDError(QStringLiteral("Can not load %1").arg(SDLibPath + fileName));
    return module;
}

void* GetSDProc(void* module, const char* name)
{
    void* address = findSymbol(module, name);
    if (!address)
        throw SDError(QStringLiteral("Load %1 failed!").arg(QLatin1StringView(name)));
    return address;
}

void LoadSDLibrary()
{
    if (SDLibHandle)
        return;
    // The handle is stored before resolving because resolve reads SDLibHandle.
    SDLibHandle = LoadSDModule(QString::fromLatin1(SDLibraryFileName));
    try {
        resolveTable();
    } catch (...) {
        // A half-resolved table is never left behind: the next load starts afresh.
        UnloadSDLibrary();
        throw;
    }
}

void UnloadSDLibrary()
{
    if (!SDLibHandle)
        return;
    closeLibrary(SDLibHandle);
    clearTable();
    // The handle becomes null only after the library is closed and the table cleared. So the early
    // return in LoadSDLibrary never sees a handle whose table is empty.
    SDLibHandle = nullptr;
}
