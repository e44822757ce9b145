#pragma once

#include "engine/connection.h"
#include "engine/query.h"

#include <QHash>
#include <QObject>
#include <memory>

// The data module of structure scripting, with its own connection "d_mysqlinfo" to MySQL's
// information schema.
class Td : public QObject {
    Q_OBJECT
public:
    explicit Td(QObject* parent = nullptr);
    static Td* instance();

    Connection d_mysqlinfo;
    Query q_mysqli;

    // Table names of a MySQL schema, read from the information schema.
    QStringList MySqlTables(const QString& schema);

    // The data module's structure query of that name ("q_IBdomains" ...), created on first use,
    // closed and bound to the connection of the logical name (empty: the default database).
    Query& query(const QString& name, const QString& databaseName = QString());

    // The connection the structure queries read when none is named: "d_alap" unless a job that
    // scripts another database (the clone reads its source "dbo") sets it for its run.
    class DefaultDatabase {
    public:
        explicit DefaultDatabase(const QString& databaseName);
        ~DefaultDatabase();
        DefaultDatabase(const DefaultDatabase&) = delete;
        DefaultDatabase& operator=(const DefaultDatabase&) = delete;

    private:
        QString m_previous;
    };

private:
    QString m_defaultDatabase = QStringLiteral("d_alap");
    QHash<QString, std::shared_ptr<Query>> m_queries;
};
