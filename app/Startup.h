#ifndef VANTOREL_STARTUP_H
#define VANTOREL_STARTUP_H

#include <QString>

// Program start-up and shutdown.

// Runs before the application object exists: seeds the random generator and
// sets the directory in which the engine library is looked for.
void InitialiseModules();

// With the application object in place: creates the main window, the data
// module and the progress dialog in that order, shows the main window and runs
// the event loop; destroys the three in reverse order afterwards. A failure
// while they are created is reported in the "Application Error" box and on
// standard error, and gives 1.
int RunApplication();

// The text of the "Application Error" box.
QString ApplicationErrorText(const QString& kind, const QString& programFile, const QString& message);

#endif
