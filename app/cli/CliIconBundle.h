#ifndef VANTOREL_CLI_ICON_BUNDLE_H
#define VANTOREL_CLI_ICON_BUNDLE_H

#include "CliCommand.h"

class TBlockingGenerator;
class TStepProgress;

// Draws the order's app icon bundle, every size at its own size and the SVG
// where the engine has it, and writes it into the folder order.path as a
// whole (see WriteIconBundle; `force` replaces or keeps what the folder holds
// that no bundle made), naming each written file on standard output with the
// seed. The icon's name is the folder's. `label` heads its progress. Throws
// SDError.
void MakeIconBundle(TBlockingGenerator& generator, TStepProgress& progress, const TIconOrder& order, bool opaque,
                    bool force, bool verbose, const QString& label);

#endif
