/*
 * Creates a QCoreApplication for the tests' lifetime, stores the starting thread's id in uiThread,
 * then runs all registered Google Tests.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

std::thread::id uiThread;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    uiThread = std::this_thread::get_id();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
