#include "platform/desktop.h"

#include <QApplication>
#include <gtest/gtest.h>

// Shared by every test program: GUI tests need the application object, and test
// discovery runs the binary without the test's environment, so default to the
// headless platform here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The look start-up gives the windows.
    quillon::applyDesktopStyle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
