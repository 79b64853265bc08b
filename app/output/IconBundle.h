#ifndef VANTOREL_ICON_BUNDLE_H
#define VANTOREL_ICON_BUNDLE_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include "BundleFolder.h"
#include "IconProvenance.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <compare>

// What one engine job of a bundle draws.
enum class TIconLayer {
    Picture,    // the engine's picture, with its own background
    Icon,       // the same picture with the engine's true alpha
    Background, // the tile's fill over the whole square
    Foreground, // the symbol alone inside the central 66/108 circle
    Monochrome, // the symbol's silhouette in white
};

// One engine job: a layer drawn at a size, as a picture or an SVG document.
struct TIconDrawing {
    TIconLayer layer = TIconLayer::Picture;
    int size = 0;
    bool svg = false;

    auto operator<=>(const TIconDrawing&) const = default;
};

// Every platform's icon files from one prompt and seed. The caller fills in
// the order (name, provenance, options and what the engine can draw), runs
// the engine jobs IconBundleDrawings names and stores their results.
struct TIconBundle {
    QString name;              // the icon name, see IconBundleName
    IconProvenance provenance;
    bool opaque = false;       // keep the engine's background where the platform allows transparency
    bool metadata = true;      // PNG text chunks and README.txt name the prompt, seed and engine
    bool engineDrawsSvg = false;
    bool engineDrawsLayers = false;
    QMap<TIconDrawing, QImage> pictures;
    QMap<TIconDrawing, QString> svgs;
};

// The engine jobs the bundle's files are made of, each once, smallest first
// and the SVG documents last. Each file's pictures are drawn at their own
// size, never scaled from another size.
QList<TIconDrawing> IconBundleDrawings(const TIconBundle& bundle);

// A file name for the icon made of `text`: a reverse-DNS id
// ("org.example.Notes") as given; other text in lower case, its accented
// letters without their accents, anything else than letters and digits turned
// into "-". Throws SDError when no letter or digit is left.
QString IconBundleName(const QString& text);

// The icon name of a bundle written into `folder`: IconBundleName of the
// folder's own name.
QString IconBundleNameForFolder(const QString& folder);

// The paths, relative to the bundle folder, of the files WriteIconBundle
// writes, in the order it writes them.
QStringList IconBundleFiles(const TIconBundle& bundle);

// The entries of `folder` that no bundle made (see ScanBundleFolder), checked
// against every file a bundle named `name` may write, whatever the engine can
// draw, before any picture of it is made; empty when the folder is missing or
// holds only a bundle's own files. Throws SDError when no bundle may be
// written there at all.
QList<TForeignEntry> ForeignEntriesOfBundleFolder(const QString& folder, const QString& name);

// Writes every file of the bundle (IconBundleFiles), the record of their sums
// last, into `folder`, replacing the folder as a whole (see ReplaceFolder): a
// failure or an interrupt leaves it as it was. What the folder holds that no
// bundle made is refused (SDError naming it) unless `replaceForeign`: then the
// entries with the name of a bundle's file or folder are replaced, never
// followed, and the others kept. Throws SDError when a drawing is missing,
// when ScanBundleFolder refuses the folder, or when a file cannot be written.
void WriteIconBundle(const QString& folder, const TIconBundle& bundle, bool replaceForeign = false);

#endif
