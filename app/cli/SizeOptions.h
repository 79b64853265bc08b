#ifndef VANTOREL_SIZE_OPTIONS_H
#define VANTOREL_SIZE_OPTIONS_H

// The command line's picture size, SVG output and upscaling options.

#include <QString>

#include <cstdint>

inline constexpr int DefaultPictureSize = 128;
inline constexpr int MinPictureSize = 16;
inline constexpr int MaxPictureSize = 1024;

// What --upscale FACTOR -i FILE -o FILE asks for.
struct TUpscaleOrder {
    QString input;       // absolute
    QString output;      // absolute
    QString outputName;  // as the user named it, for messages
    uint32_t factor = 0;
};

// --size N: a whole number from 16 to 1024. Throws SDError otherwise.
int ParsePictureSize(const QString& text);

// --upscale FACTOR: a whole number from 2 to 8. Throws SDError otherwise.
uint32_t ParseUpscaleFactor(const QString& text);

// Throws SDError naming the file when it is not a picture that can be read.
void RequireReadablePicture(const QString& fileName);

// Whether the file name asks for the engine's SVG document (".svg", any case).
bool IsSvgFileName(const QString& fileName);

#endif
