#pragma once

#include "engine/connection.h"
#include "engine/query.h"

#include <QObject>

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
};
