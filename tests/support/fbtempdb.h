#pragma once

#include "engine/connection.h"

#include <QTemporaryDir>
#include <memory>

// A Firebird database file made for one test in a temporary folder (embedded engine, or the
// loopback server when server is true), with a registered connection of the given name.
class FbTempDb {
public:
    explicit FbTempDb(const QString& connectionName = QStringLiteral("d_alap"), bool server = false);
    ~FbTempDb();

    const QString& path() const { return m_path; }         // the file
    const QString& database() const { return m_database; } // what SERVER NAME holds
    Connection& connection() { return *m_connection; }
    QStringList params() const; // SERVER NAME, USER NAME, PASSWORD

    // Runs statements one by one (each committed), for building fixtures.
    void exec(const QStringList& statements);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_database;
    bool m_server;
    std::unique_ptr<Connection> m_connection;
};
