#pragma once

#include <QString>
#include <QStringList>

class Query;

// The main window's engine kinds, tested on the driver name exactly as configured.
enum class MainEngineKind { InterBase, Oracle, Standard, SqlServer, MySql, Other };
MainEngineKind mainEngineKind(const QString& driverName);

// The schema a MySQL alias lists: the alias name without its first "mysql_" (any case).
QString mySqlSchemaName(const QString& aliasName);

// The schema whose tables a MySQL alias lists: the alias's DATABASE NAME, else the connection's
// current schema (asked on q_sql), else the alias name without its first "mysql_".
QString mySqlSchema(const QString& aliasName, Query& q_sql);

// What a connect puts into the Tables chooser and into the "Save database" check-list.
struct TableLists {
    QStringList tables;
    QStringList saveList;
};

// Reads the table list of the working connection. InterBase, Oracle and SQL Server run on
// q_sql; MySQL on the information schema; file tables come from the alias's folder.
TableLists readTableList(const QString& driverName, const QString& dbName, Query& q_sql, bool noTmpTables);
