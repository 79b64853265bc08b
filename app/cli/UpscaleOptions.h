#ifndef VANTOREL_UPSCALE_OPTIONS_H
#define VANTOREL_UPSCALE_OPTIONS_H

// What the command line's --upscale FACTOR -i FILE -o FILE asks for.

#include <QString>

#include <cstdint>

struct TUpscaleOrder {
    QString input;       // absolute
    QString output;      // absolute
    QString outputName;  // as the user named it, for messages
    uint32_t factor = 0;
};

// --upscale FACTOR: a whole number from 2 to 8. Throws SDError otherwise.
uint32_t ParseUpscaleFactor(const QString& text);

// Throws SDError naming the file when it is not a picture that can be read.
void RequireReadablePicture(const QString& fileName);

#endif
