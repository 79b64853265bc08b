/*
 * Sends one debug message as given: through OutputDebugStringW on Windows, otherwise as UTF-8
 * bytes written and flushed on standard error.
 */
#include "DebugOutput.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdio>
#endif

void WriteDebugOutput(const QString& text)
{
#if defined(_WIN32)
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(text.utf16()));
#else
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
#endif
}
