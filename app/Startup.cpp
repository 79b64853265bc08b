/*
 * Starts the program. InitialiseModules runs before the application object exists. RunApplication
 * creates the application's objects; any failure there is reported on standard error and in a
 * message box, and 1 is returned. Otherwise it shows the main window maximised and runs the event
 * loop.
 */
#include "Startup.h"

#include "ApplicationObjects.h"
#include "CMain.h"
#include "ErrorBox.h"
#include "RandomSeed.h"
#include "StableDiffusion.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

namespace {

void ReportStartupError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::critical(nullptr, QStringLiteral("Application Error"), text, QMessageBox::Ok);
}

} // namespace

void InitialiseModules()
{
    Randomize();
    SDLibPath = QStringLiteral("./cuda/");
}

QString ApplicationErrorText(const QString& kind, const QString& programFile, const QString& message)
{
    // Example: kind "SDError", module "app" and message "Model missing" give "Exception SDError in
    // module app." followed by a line break and "Model missing.".
    return QStringLiteral("Exception %1 in module %2.\n%3").arg(kind, programFile, WithFinalDot(message));
}

int RunApplication()
{
    // Declared outside the try so it stays alive through the event loop below.
    TApplicationObjects objects;
    try {
        objects.Create();
    } catch (...) {
        const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        ReportStartupError(ApplicationErrorText(CurrentErrorKind(), programFile, CurrentErrorMessage()));
        return 1;
    }
    FormMain->showMaximized();
    return QApplication::exec();
}
