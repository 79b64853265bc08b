#ifndef VANTOREL_CLI_COMMAND_H
#define VANTOREL_CLI_COMMAND_H

#include "SizeOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One picture to make and where to write it.
struct TIconOrder {
    QString prompt;
    QString negative;
    qint64 seed = 0;
    QString fileName;
};

// What the command line asks for.
struct TCliCommand {
    bool help = false;
    bool transparent = false;
    bool verbose = false;
    QString outputFolder;  // with a set or a bundle: the folder to write into (may not exist yet)
    QList<TIconOrder> icons;
    int size = DefaultPictureSize;
    bool bundle = false;   // each icon's fileName is the folder of its app icon bundle
    bool opaque = false;   // a bundle keeps the engine's background
    std::optional<TUpscaleOrder> upscale;  // set: nothing but this picture to enlarge
};

// Reads the arguments (the program name first) and, with --set, the set file.
// Seeds not given are drawn with RandomSeed. Throws SDError with a message
// for the user when they are not usable.
TCliCommand ParseCliCommand(const QStringList& arguments);

// The text --help prints.
QString CliHelpText();

// "icon.png" numbered for picture `index` (from 0) of `count`: "icon-1.png",
// with leading zeros so that the names sort in order ("icon-01.png" of 12).
QString NumberedFileName(const QString& fileName, int index, int count);

#endif
