/*
 * Tells the tests where their servers are and how to log in, each setting coming from an
 * environment variable or else a default. It also prepares the folder for server-made databases
 * and probes the Firebird server.
 */
#include "servers.h"

#include "engine/engineerror.h"
#include "engine/firebirddriver.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace testservers {
// A variable set to an empty text counts as unset.
QString env(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(v);
}
// Only the exact text "true" counts; "1" does not.
bool underCi() { return qgetenv("CI") == "true"; }

QString firebirdHost() {
    return env("VELMOR_FB_HOST", "127.0.0.1") + QLatin1Char('/') + env("VELMOR_FB_PORT", "3050");
}
QString firebirdUser() { return env("VELMOR_FB_USER", "SYSDBA"); }
QString firebirdPassword() { return env("VELMOR_FB_PASSWORD", "plumcider"); }

QString firebirdServerDir() {
    const QString dir = QStringLiteral("/tmp/velmor-fbserver-tests");
    QDir().mkpath(dir);
    // The server may run as another user: it must be able to create files here, and the tests must
    // be able to delete them.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return dir;
}

bool firebirdServerReachable(QString* why) {
    const QString path = firebirdServerDir() + QStringLiteral("/probe-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
    try {
        // Creating a real database tests the address, the login and the server's access to the
        // folder in one step. The unique name keeps parallel runs apart.
        createFirebirdDatabase(firebirdHost() + QLatin1Char(':') + path, firebirdUser(), firebirdPassword());
        QFile::remove(path);
        return true;
    } catch (const AppError& e) {
        if (why)
            *why = e.message();
        return false;
    }
}

QString mysqlHost() { return env("VELMOR_MYSQL_HOST", "127.0.0.1"); }
int mysqlPort() { return env("VELMOR_MYSQL_PORT", "3306").toInt(); }
QString mysqlUser() { return env("VELMOR_MYSQL_USER", "velmor_test"); }
QString mysqlPassword() { return env("VELMOR_MYSQL_PASSWORD", "velmor_test_pw"); }
QString mysqlDatabase() { return env("VELMOR_MYSQL_DB", "velmor_test"); }
} // namespace testservers
