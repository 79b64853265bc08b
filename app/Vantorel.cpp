/*
 * Entry point: prepares modules before the application object is created, then runs the
 * application.
 */
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    InitialiseModules();
    QApplication application(argc, argv);
    return RunApplication();
}
