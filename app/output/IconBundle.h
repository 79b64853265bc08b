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

// Every platform's icon files from one prompt and seed: the pictures the
// engine drew at each size the files need, and its SVG where it has one.
struct TIconBundle {
    QString name;                // the freedesktop icon name, see IconBundleName
    IconProvenance provenance;
    bool opaque = false;         // keep the engine's background in every file
    QMap<int, QImage> pictures;  // the engine's pictures by size, one for each of IconBundleSizes
    // The same pictures with the engine's exact alpha (its icon layer), where
    // the engine draws layers; a size missing here has its background guessed.
    QMap<int, QImage> transparentPictures;
    QString svg;                 // empty when the engine gives none
};

// The square sizes the engine draws for a bundle, smallest first. Each file's
// pictures are drawn at their own size, never scaled from another size; the
// maskable web icon is drawn at 80% of its size and centred on its background.
QList<int> IconBundleSizes();

// A freedesktop icon name made of `text`: lower-case letters, digits, "-" and
// "_", other characters turned into "-"; "icon" when nothing is left.
QString IconBundleName(const QString& text);

// The icon name of a bundle written into `folder`: IconBundleName of the
// folder's own name.
QString IconBundleNameForFolder(const QString& folder);

// The paths, relative to the bundle folder, of the files WriteIconBundle
// writes, in the order it writes them. The SVG files only with an SVG.
QStringList IconBundleFiles(const QString& name, bool withSvg);

// The entries of `folder` that no bundle made (see ScanBundleFolder), checked
// against every file a bundle named `name` may write, before any picture of it
// is made; empty when the folder is missing or holds only a bundle's own
// files. Throws SDError when no bundle may be written there at all.
QList<TForeignEntry> ForeignEntriesOfBundleFolder(const QString& folder, const QString& name);

// Writes every file of the bundle, and the record of their sums, into
// `folder`, replacing the folder as a whole (see ReplaceFolder): a failure or
// an interrupt leaves it as it was. Files whose platform wants no alpha (the
// touch and store icons) are opaque RGB; the others have the transparent
// background unless `opaque`: the size's transparent picture, or the picture
// with its background guessed (WithTransparentBackground). Every PNG, also inside the ICO and ICNS files,
// carries the provenance. What the folder holds that no bundle made is refused
// (SDError naming it) unless `replaceForeign`: then the entries with the name
// of a bundle's file or folder are replaced, never followed, and the others
// kept. Throws SDError when a picture is missing, when ScanBundleFolder
// refuses the folder, or when a file cannot be written.
void WriteIconBundle(const QString& folder, const TIconBundle& bundle, bool replaceForeign = false);

#endif
