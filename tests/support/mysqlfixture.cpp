/*
 * Opens the MySQL test connection for fixtures and runs their statements, turning a failure to
 * open into a text.
 */
#include "mysqlfixture.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "servers.h"

QString openTestMySql(Connection& connection, const std::function<void()>& afterOpen) {
    connection.setDriverName(QStringLiteral("MYSQL"));
    connection.setParams(
        {QStringLiteral("SERVER NAME=%1:%2").arg(testservers::mysqlHost()).arg(testservers::mysqlPort()),
         QStringLiteral("USER NAME=") + testservers::mysqlUser(),
         QStringLiteral("PASSWORD=") + testservers::mysqlPassword(),
         QStringLiteral("DATABASE NAME=") + testservers::mysqlDatabase()});
    // An AppError from afterOpen is reported just like one from open; other exceptions pass
    // through to the caller.
    try {
        connection.open();
        if (afterOpen)
            afterOpen();
    } catch (const AppError& e) {
        return e.message();
    }
    // Covers an open that threw nothing yet left the connection closed.
    return connection.connected() ? QString() : QStringLiteral("the connection did not open");
}

void execFixtureSql(const QString& sql) {
    Query q(QStringLiteral("fixture"));
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
}
