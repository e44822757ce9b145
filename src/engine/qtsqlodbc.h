#pragma once

#include <QString>

// How the Qt SQL drivers reach a server: host and port from SERVER NAME, and ODBC connection
// strings (odbcConnectionString itself is declared in qtsqldriver.h).
namespace qtsql {

// Long enough for a slow network, short enough that a wrong host does not freeze the program.
constexpr int connectTimeoutSeconds = 5;

struct HostPort {
    QString host;
    QString port;
};

// "host", "host:port", "host,port" (SQL Server's own notation) or "[v6-address]:port".
HostPort splitHostPort(const QString& server);

// The port number of a PORT line or of SERVER NAME: 0 when none is given; an error when it is not
// a number from 1 to 65535.
int portNumber(const QString& port);

// Qt's ODBC driver puts "DSN=" before a database name unless it already looks like a full
// connection string; give it what makes it pass our string on unchanged.
QString forQtOdbc(const QString& connection);

} // namespace qtsql
