/*
 * Runs every GoogleTest test inside the Qt application class the build selects, with home isolated
 * first and its folder removed once all tests are done.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#if defined(PANELORA_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(PANELORA_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QDir>

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(TestEnvironment::home()).removeRecursively();
    // RUN_ALL_TESTS's result is returned after the cleanup.
    return result;
}
