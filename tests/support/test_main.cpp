// Test entry point: every test process gets its own config and data folders, so no test ever
// reads or writes the user's real alias or settings files.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef VELMOR_GUI_TESTS
#include <QApplication>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
#ifdef VELMOR_GUI_TESTS
    // Widget tests run offscreen, also when CTest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
