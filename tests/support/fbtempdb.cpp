/*
 * Creates a database file under a unique name, opens a registered connection to it and takes both
 * away again at the end. Statements reach the database through a Query that finds the connection
 * by its name.
 */
#include "fbtempdb.h"

#include "servers.h"

#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QFile>
#include <QUuid>

FbTempDb::FbTempDb(const QString& connectionName, bool server) : m_server(server) {
    const QString file = QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".fdb");
    if (server) {
        // The server creates the file, so it goes into the folder shared with it. m_database
        // carries the host prefix, while m_path stays a plain path for the destructor to remove.
        m_path = testservers::firebirdServerDir() + QLatin1Char('/') + file;
        m_database = testservers::firebirdHost() + QLatin1Char(':') + m_path;
    } else {
        m_path = m_dir.path() + QLatin1Char('/') + file;
        m_database = m_path;
    }
    createFirebirdDatabase(m_database, testservers::firebirdUser(), testservers::firebirdPassword());
    m_connection = std::make_unique<Connection>(connectionName);
    m_connection->setDriverName(QStringLiteral("INTRBASE"));
    m_connection->setParams(params());
    Session::instance().registerConnection(m_connection.get());
    m_connection->open();
}

FbTempDb::~FbTempDb() {
    // The connection closes before the file goes. An embedded database is removed together with
    // m_dir.
    m_connection->close();
    m_connection.reset();
    if (m_server)
        QFile::remove(m_path);
}

QStringList FbTempDb::params() const {
    return {QStringLiteral("SERVER NAME=") + m_database, QStringLiteral("USER NAME=") + testservers::firebirdUser(),
            QStringLiteral("PASSWORD=") + testservers::firebirdPassword()};
}

void FbTempDb::exec(const QStringList& statements) {
    Query q(QStringLiteral("fixture"), m_connection->name());
    // Otherwise a colon in a statement, as in a trigger body, could be taken for a parameter.
    q.setParamCheck(false);
    for (const auto& s : statements) {
        q.setSql(s);
        q.execSql();
    }
}
