#ifndef VANTOREL_CLI_COMMAND_H
#define VANTOREL_CLI_COMMAND_H

#include "SizeOptions.h"
#include "UpscaleOptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One picture to make and where to write it.
struct TIconOrder {
    QString prompt;
    QString negative;
    qint64 seed = 0;
    QString fileName;  // as the user named it, for messages
    QString path;      // the same file, absolute
};

// What the command line asks for. Every path is resolved against the working
// directory at the time of parsing.
struct TCliCommand {
    bool help = false;
    bool version = false;
    bool transparent = false;
    bool verbose = false;
    bool quiet = false;
    bool strict = false;
    QString outputFolder;  // with a set: the folder to write into, absolute (may not exist yet)
    qsizetype iconCount = 0;
    // Picture `index` (from 0) of iconCount, made when asked for: a seed not
    // given is drawn with RandomSeed at that moment.
    std::function<TIconOrder(qsizetype index)> iconAt;
    int size = DefaultPictureSize;
    bool bundle = false;   // each icon's file is the folder of its app icon bundle
    bool opaque = false;   // a bundle or an SVG keeps the engine's background
    bool force = false;    // a bundle replaces or keeps what its folder holds that it did not make
    std::optional<TUpscaleOrder> upscale;  // set: nothing but this picture to enlarge
};

// The most pictures one --count makes.
inline constexpr int MaxPictureCount = 1000;

// Reads the arguments (the program name first) and, with --set, the set file.
// Throws SDError with a message for the user when they are not usable.
TCliCommand ParseCliCommand(const QStringList& arguments);

// The text --help prints.
QString CliHelpText();

// The line --version prints.
QString CliVersionText();

// "icon.png" numbered for picture `index` (from 0) of `count`: "icon-1.png",
// with leading zeros so that the names sort in order ("icon-01.png" of 12).
QString NumberedFileName(const QString& fileName, int index, int count);

// The seed `offset` places after `first` (both from 0 to the largest 64-bit
// seed), going on from 0 after the largest.
qint64 SeedAfter(qint64 first, qint64 offset);

#endif
