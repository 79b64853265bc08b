#ifndef VANTOREL_DEBUG_OUTPUT_H
#define VANTOREL_DEBUG_OUTPUT_H

#include <QString>

// Writes the text unchanged as one debug message: no prefix, no added line break.
// Standard error on POSIX, the debugger's output on Windows.
void WriteDebugOutput(const QString& text);

#endif
