#pragma once

#include <QString>

class Connection;

// How the command line names a database and where its password comes from.
struct DatabaseOptions {
    QString user;         // --user; empty: the alias's, else sysdba
    QString passwordFile; // --password-file: first line of the file
};

// A database named on the command line: a configured alias, a Firebird file, or a Firebird server
// path (host:path, host/port:path), set up on one of the program's named connections (the
// working connection "d_alap", or "db1"/"dbo"... of the other jobs), so the program's own
// operations, which look their database up by name, run on it.
class CliDatabase {
public:
    CliDatabase(const QString& argument, Connection& connection, const DatabaseOptions& options);
    ~CliDatabase();

    // Connects; throws CliError (exit 3) naming the database and the engine's reason. The
    // password never appears in the message.
    void open();
    Connection& connection() { return m_connection; }
    const QString& argument() const { return m_argument; }
    // The driver of the connection: "INTRBASE" for files and server paths, else the alias's.
    QString driverName() const;
    bool isAlias() const { return m_isAlias; }

private:
    QString m_argument;
    bool m_isAlias = false;
    Connection& m_connection;
};

// The password the command line supplies, if any: --password-file, else VELMOR_PASSWORD.
QString suppliedPassword(const DatabaseOptions& options);

// Whether a database argument that is not an alias reads as a Firebird server path ("host:path",
// "host/port:path") rather than a local file. A single letter before ":" is a drive, not a host.
bool looksLikeServerPath(const QString& argument);
