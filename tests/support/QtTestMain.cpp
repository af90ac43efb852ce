// Test main for suites with windows or the Qt event loop: windows render offscreen, and a box or
// dialog that no test answers fails that test instead of waiting for ever.
#include "support/FailFastResponder.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orkal::testing::InstallFailFastResponder();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
