/*
 * Lends out the structure queries by name: a query is built from its catalogue text on the first
 * request, then reused, closed and pointed at the wanted connection again. A separate connection
 * serves the MySQL table list. Constructing a Td makes it the instance that DefaultDatabase
 * changes, so a Td must exist before a DefaultDatabase is made and must outlive it.
 */
#include "schema/td.h"

#include "engine/engineerror.h"
#include "engine/session.h"
#include "schema/catalogqueries.h"

namespace {
Td* current = nullptr;
}

Td::Td(QObject* parent)
    : QObject(parent), d_mysqlinfo(QStringLiteral("d_mysqlinfo")),
      q_mysqli(QStringLiteral("q_mysqli"), QStringLiteral("d_mysqlinfo")) {
    setObjectName(QStringLiteral("d"));
    current = this;
    // The alias "MySQL_info" of the alias file says how to reach the server (driver, host,
    // user, password or ODBC data source); this connection always reads its information schema.
    d_mysqlinfo.setAliasName(QStringLiteral("MySQL_info"));
    d_mysqlinfo.setParams({QStringLiteral("DATABASE NAME=information_schema")});
    d_mysqlinfo.setLoginPrompt(false);
    Session::instance().registerConnection(&d_mysqlinfo);
    q_mysqli.setSql(QStringList{QStringLiteral("Select convert(table_name using latin1) TNAME"),
                                QStringLiteral("From tables"), QStringLiteral("Where TABLE_SCHEMA= :dbname")});
}

Td* Td::instance() { return current; }

QStringList Td::MySqlTables(const QString& schema) {
    q_mysqli.close();
    q_mysqli.paramByName(QStringLiteral("dbname")).setValue(schema);
    q_mysqli.open();
    QStringList names;
    Field* f = q_mysqli.fieldByName(QStringLiteral("TNAME"));
    for (q_mysqli.first(); !q_mysqli.eof(); q_mysqli.next())
        names << f->asString();
    q_mysqli.close();
    return names;
}

Query& Td::query(const QString& name, const QString& databaseName) {
    auto& q = m_queries[name];
    if (!q) {
        const QStringList sql = catalogQuery(QStringLiteral("Td.") + name);
        // The empty slot made above stays, so asking again looks the name up and throws again.
        if (sql.isEmpty())
            throw DatabaseError(QStringLiteral("d: no query named %1").arg(name));
        q = std::make_shared<Query>(name, QStringLiteral("d_alap"));
        q->setSql(sql);
        q->setTrimFixedChar(true);
    }
    // Callers share one object per name: finish reading a result before asking for the same name
    // again, as the request closes it.
    q->close();
    q->setDatabaseName(databaseName.isEmpty() ? m_defaultDatabase : databaseName);
    return *q;
}

Td::DefaultDatabase::DefaultDatabase(const QString& databaseName)
    : m_previous(Td::instance()->m_defaultDatabase) {
    Td::instance()->m_defaultDatabase = databaseName;
}

Td::DefaultDatabase::~DefaultDatabase() {
    Td::instance()->m_defaultDatabase = m_previous;
}
