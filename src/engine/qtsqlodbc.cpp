/*
 * Turns connection parameters into what Qt's ODBC driver accepts, and splits server names into
 * host and port for the MySQL path too. odbcConnectionString either builds a full FreeTDS string
 * for SQL Server without a data source, or one that starts from a DSN; both are collected in
 * OdbcAttributes, which quotes values as they are added. forQtOdbc then adapts the result to the
 * prefix that Qt adds by itself. The only state consulted outside the parameters is the
 * environment and files that tell whether FreeTDS is registered.
 */
#include "engine/qtsqlodbc.h"

#include "engine/configfiles.h"
#include "engine/errormap.h"
#include "engine/qtsqldriver.h"

#include <QDir>
#include <QFile>

namespace qtsql {
namespace {

constexpr int defaultSqlServerPort = 1433;
const char freeTdsLibrary[] = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

// An attribute value as ODBC reads it: braces keep ';' and blanks inside the value, so that
// nothing a user types can end the value early and start an attribute of its own.
QString odbcValue(const QString& v) {
    // Blanks matter only at the ends, where a reader may trim them; "my db" stays bare, while
    // "pass " becomes "{pass }".
    const bool braces = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
                        v.contains(QLatin1Char('}')) ||
                        (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
    if (!braces)
        return v;
    QString q = v;
    // A closing brace inside braces is written twice, so the value a}b;c becomes {a}}b;c}. Opening
    // braces need no doubling.
    q.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + q + QLatin1Char('}');
}

class OdbcAttributes {
public:
    // Empty values are left out: the data source's own setting applies then.
    void add(const char* key, const QString& value) {
        if (!value.isEmpty())
            m_parts << QLatin1String(key) + QLatin1Char('=') + odbcValue(value);
    }
    // For values that are already in ODBC form: add() would quote "{FreeTDS}" again and make
    // "{{FreeTDS}}}" of it. Nothing is escaped here, so user input must go through add().
    void addRaw(const char* key, const QString& value) {
        m_parts << QLatin1String(key) + QLatin1Char('=') + value;
    }
    QString text() const { return m_parts.join(QLatin1Char(';')); }

private:
    QStringList m_parts;
};

bool iniHasSection(const QString& path, const QString& section) {
    QFile f(path);
    // A file that is missing or unreadable counts as one without the section.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString wanted = QLatin1Char('[') + section + QLatin1Char(']');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The whole trimmed line has to match, in any case: "[freetds]" is found, but a key or a
        // comment that mentions the name is not.
        if (line.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether unixODBC knows a driver named FreeTDS, in the files it reads itself.
bool freeTdsRegistered() {
    // ODBCSYSINI replaces the directory and ODBCINSTINI the file name. With neither set, the
    // system file is /etc/odbcinst.ini.
    const QString sysDir = qEnvironmentVariableIsEmpty("ODBCSYSINI") ? QStringLiteral("/etc")
                                                                     : qEnvironmentVariable("ODBCSYSINI");
    const QString instName = qEnvironmentVariableIsEmpty("ODBCINSTINI") ? QStringLiteral("odbcinst.ini")
                                                                        : qEnvironmentVariable("ODBCINSTINI");
    // An absolute ODBCINSTINI stands alone, and the directory is then ignored.
    const QString systemFile =
        QDir::isAbsolutePath(instName) ? instName : sysDir + QLatin1Char('/') + instName;
    return iniHasSection(systemFile, QStringLiteral("FreeTDS")) ||
           iniHasSection(QDir::homePath() + QStringLiteral("/.odbcinst.ini"), QStringLiteral("FreeTDS"));
}

} // namespace

int portNumber(const QString& port) {
    // An empty text means that no port was given, which is no error; callers leave the port to a
    // default.
    if (port.isEmpty())
        return 0;
    bool ok = false;
    const int n = port.toInt(&ok);
    if (!ok || n <= 0 || n > 65535)
        throw engineError(EngineCondition::InvalidParameter, 0, QStringLiteral("Invalid port number: %1").arg(port));
    return n;
}

HostPort splitHostPort(const QString& server) {
    const QString s = server.trimmed();
    if (s.startsWith(QLatin1Char('['))) {
        // Without a closing bracket the text falls through to the plain rules below. "[::1]:1433"
        // gives close = 4, host "::1" and port "1433".
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close > 0) {
            QString rest = s.mid(close + 1).trimmed();
            if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char(',')))
                rest = rest.mid(1).trimmed();
            return {s.mid(1, close - 1), rest};
        }
    }
    // The comma is tried before the colon, so an unbracketed IPv6 address can still carry a port:
    // "::1,1433" gives "::1" and "1433".
    const qsizetype comma = s.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        return {s.left(comma).trimmed(), s.mid(comma + 1).trimmed()};
    if (s.count(QLatin1Char(':')) == 1) { // more colons: a bare IPv6 address
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        return {s.left(colon).trimmed(), s.mid(colon + 1).trimmed()};
    }
    return {s, QString()};
}

QString forQtOdbc(const QString& connection) {
    if (connection.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        connection.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return connection;
    // "DSN=sales;UID=ann" becomes "sales;UID=ann", and Qt puts "DSN=" back in front. Without this
    // the prefix would appear twice.
    if (connection.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connection.mid(4);
    return connection;
}

} // namespace qtsql

using namespace qtsql;

QString odbcConnectionString(QtSqlFlavor flavor, const QStringList& params) {
    const QString dsn = paramValue(params, QStringLiteral("ODBC DSN"));
    const QString user = paramValue(params, QStringLiteral("USER NAME"));
    const QString password = paramValue(params, QStringLiteral("PASSWORD"));
    const QString database = paramValue(params, QStringLiteral("DATABASE NAME"));
    const QString server = paramValue(params, QStringLiteral("SERVER NAME"));
    OdbcAttributes a;
    // Only SQL Server can do without a data source; with an ODBC DSN it takes the common path at
    // the end.
    if (dsn.isEmpty() && flavor == QtSqlFlavor::SqlServer) {
        const HostPort hp = splitHostPort(server);
        // A port within SERVER NAME takes precedence over the PORT line.
        QString port = hp.port.isEmpty() ? paramValue(params, QStringLiteral("PORT")).trimmed() : hp.port;
        // A named instance ("host\SQLEXPRESS") is found through the server's browser service.
        if (port.isEmpty() && !hp.host.contains(QLatin1Char('\\')))
            port = QString::number(defaultSqlServerPort);
        // The library path is used only if the name is not registered and the file exists.
        // Otherwise the registered name is given, and if it is unknown the driver manager reports
        // that when connecting.
        const QString driver = !freeTdsRegistered() && QFile::exists(QLatin1String(freeTdsLibrary))
                                   ? odbcValue(QLatin1String(freeTdsLibrary))
                                   : QStringLiteral("{FreeTDS}");
        a.addRaw("DRIVER", driver);
        a.add("SERVER", hp.host.isEmpty() ? QStringLiteral("127.0.0.1") : hp.host);
        a.add("PORT", port);
        a.add("DATABASE", database);
        a.add("UID", user);
        a.add("PWD", password);
        a.addRaw("TDS_Version", QStringLiteral("7.4"));
        return a.text();
    }
    // Oracle and the other ODBC drivers name their data source in SERVER NAME.
    a.add("DSN", dsn.isEmpty() ? server.trimmed() : dsn);
    a.add("UID", user);
    a.add("PWD", password);
    a.add("DATABASE", database);
    return a.text();
}
