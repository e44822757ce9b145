// Test entry point: every test process gets its own config and data folders, so no test ever
// reads or writes the user's real alias or settings files.
#include "common/language.h"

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
    // The programs a test starts speak Hungarian too. LC_ALL would outrank LC_MESSAGES, so its
    // value moves to LANG, where it still sets the other categories.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_MESSAGES", "hu_HU.UTF-8");
    TestApp app(argc, argv);
    // One language whatever the machine's locale: Hungarian, the language most of the program's
    // texts are written in. A test about another language installs it itself.
    language::install(QStringLiteral("hu"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
