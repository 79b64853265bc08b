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

sd_set_log_callback_t sd_set_log_callback = nullptr;
sd_set_progress_callback_t sd_set_progress_callback = nullptr;
get_num_physical_cores_t get_num_physical_cores = nullptr;
new_sd_ctx_t new_sd_ctx = nullptr;
free_sd_ctx_t free_sd_ctx = nullptr;
txt2img_t txt2img = nullptr;
img2img_t img2img = nullptr;
new_upscaler_ctx_t new_upscaler_ctx = nullptr;
free_upscaler_ctx_t free_upscaler_ctx = nullptr;
upscale_t upscale = nullptr;
preprocess_canny_t preprocess_canny = nullptr;
img2vid_t img2vid = nullptr;

namespace {

void* openLibrary(const QString& path)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryW(reinterpret_cast<LPCWSTR>(path.utf16())));
#else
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
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdU16String()), ignored);
}

void clearTable()
{
    sd_set_log_callback = nullptr;
    sd_set_progress_callback = nullptr;
    get_num_physical_cores = nullptr;
    new_sd_ctx = nullptr;
    free_sd_ctx = nullptr;
    txt2img = nullptr;
    img2img = nullptr;
    new_upscaler_ctx = nullptr;
    free_upscaler_ctx = nullptr;
    upscale = nullptr;
    preprocess_canny = nullptr;
    img2vid = nullptr;
}

template <typename Fn>
void resolve(Fn& pointer, const char* name)
{
    pointer = reinterpret_cast<Fn>(GetSDProc(SDLibHandle, name));
}

void resolveTable()
{
    resolve(sd_set_log_callback, "sd_set_log_callback");
    resolve(sd_set_progress_callback, "sd_set_progress_callback");
    resolve(get_num_physical_cores, "get_num_physical_cores");
    resolve(new_sd_ctx, "new_sd_ctx");
    resolve(free_sd_ctx, "free_sd_ctx");
    resolve(txt2img, "txt2img");
    resolve(img2img, "img2img");
    resolve(new_upscaler_ctx, "new_upscaler_ctx");
    resolve(free_upscaler_ctx, "free_upscaler_ctx");
    resolve(upscale, "upscale");
    resolve(preprocess_canny, "preprocess_canny");
    resolve(img2vid, "img2vid");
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
    SDLibHandle = nullptr;
}
