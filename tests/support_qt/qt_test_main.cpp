// main of the window program's tests: a QApplication on the offscreen
// platform around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Pictures of what the tests saw go beside the test programs, in the build tree.
    if (!std::getenv("VELUTTO_SCREENSHOT_DIR"))
        setenv(
            "VELUTTO_SCREENSHOT_DIR",
            (QCoreApplication::applicationDirPath() + "/../screenshots").toLocal8Bit().constData(),
            1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
