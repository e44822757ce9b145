/*
 * Points a borrowed connection at the database named on the command line and supplies its login.
 * The constructor only stores settings, trying the argument as an alias first and as a server path
 * or existing file second; open() then connects, and the destructor closes. Failures on the way
 * become CliError with the exit code to report.
 */
#include "cli/clidatabase.h"

#include "cli/clierror.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

// A named password file wins outright: if it can't be opened this throws, and if its first line is
// empty the result is empty, without turning to the environment variable.
QString suppliedPassword(const DatabaseOptions& options) {
    if (!options.passwordFile.isEmpty()) {
        QFile f(options.passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            throw CliError(ExitUsage,
                           QCoreApplication::translate("velmor-cli", "cannot read the password file %1: %2")
                               .arg(options.passwordFile, f.errorString()));
        QByteArray line = f.readLine();
        // Strips line endings only, so "abc \r\n" gives "abc " with its trailing space kept.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }
    return qEnvironmentVariable("VELMOR_PASSWORD");
}

bool looksLikeServerPath(const QString& argument) {
    // At least two characters must precede the colon: "srv/3050:/d/a.fdb" matches, "C:/a.fdb"
    // doesn't.
    static const QRegularExpression server(QStringLiteral("^[^:/\\\\]{2,}(/[0-9]+)?:.+$"));
    return server.match(argument).hasMatch();
}

CliDatabase::CliDatabase(const QString& argument, Connection& connection, const DatabaseOptions& options)
    : m_argument(argument), m_connection(connection) {
    Session& session = Session::instance();
    const AliasDef* alias = session.aliases().find(argument);
    const QString password = suppliedPassword(options);
    if (alias) {
        m_isAlias = true;
        m_connection.setAliasName(alias->name);
        QStringList overrides;
        if (!options.user.isEmpty())
            overrides << QStringLiteral("USER NAME=") + options.user;
        // An empty password counts as not supplied, leaving the alias's own in force; the default
        // from the settings steps in only for an INTRBASE alias that has none.
        if (!password.isEmpty())
            overrides << QStringLiteral("PASSWORD=") + password;
        else if (alias->driver == QLatin1String("INTRBASE") &&
                 paramValue(alias->params, QStringLiteral("PASSWORD")).isEmpty())
            overrides << QStringLiteral("PASSWORD=") + session.settings().ibDefaultPassword;
        m_connection.setParams(overrides);
    } else {
        // Server paths skip the existence test, so a wrong one shows up only in open().
        if (!looksLikeServerPath(argument) && !QFile::exists(argument))
            throw CliError(ExitError,
                           QCoreApplication::translate("velmor-cli", "%1: no such alias or database file")
                               .arg(argument));
        m_connection.setDriverName(QStringLiteral("INTRBASE"));
        m_connection.setParams({QStringLiteral("SERVER NAME=") + argument,
                                QStringLiteral("USER NAME=") +
                                    (options.user.isEmpty() ? QStringLiteral("sysdba") : options.user),
                                QStringLiteral("PASSWORD=") +
                                    (password.isEmpty() ? session.settings().ibDefaultPassword : password)});
    }
}

CliDatabase::~CliDatabase() {
    // An exception leaving a destructor would end the program, so errors while closing are
    // dropped.
    try {
        m_connection.close();
    } catch (...) {
    }
}

void CliDatabase::open() {
    try {
        m_connection.open();
    } catch (const AppError& e) {
        throw CliError(ExitError, QCoreApplication::translate("velmor-cli", "cannot connect to %1: %2")
                                      .arg(m_argument, e.message()));
    }
}

QString CliDatabase::driverName() const {
    if (!m_isAlias)
        return QStringLiteral("INTRBASE");
    const AliasDef* alias = Session::instance().aliases().find(m_argument);
    return alias ? alias->driver : QString();
}
