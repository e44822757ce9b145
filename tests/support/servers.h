#pragma once

#include <QString>
#include <QStringList>

// Where the loopback test servers are (tools/test-env.sh sets the defaults).
namespace testservers {
QString env(const char* name, const char* fallback);
bool underCi();

QString firebirdHost(); // "127.0.0.1/3050"
QString firebirdUser();
QString firebirdPassword();
// A folder the Firebird server process may create files in.
QString firebirdServerDir();
bool firebirdServerReachable(QString* why = nullptr);

QString mysqlHost();
int mysqlPort();
QString mysqlUser();
QString mysqlPassword();
QString mysqlDatabase();
} // namespace testservers

// Skips the test when a server is missing, except under CI, where that is a failure.
#define VELMOR_REQUIRE_SERVER(reachable, why)                                                         \
    do {                                                                                              \
        if (!(reachable)) {                                                                           \
            if (testservers::underCi())                                                               \
                FAIL() << "test server not reachable under CI: " << (why).toStdString();              \
            GTEST_SKIP() << "test server not reachable: " << (why).toStdString();                     \
        }                                                                                             \
    } while (0)
