#pragma once

#include <QString>
#include <QStringList>

class Query;

// Writes the CREATE TABLE statement of a table into the data module's query q_sql (one line per
// string), under another name when newName is given, with its primary key when asked, and runs
// it when execute is set. False (nothing written) when the table has no columns or the engine
// has no table script.
bool BuildTableScript(const QString& table, const QString& newName, bool execute, const QString& databaseName,
                      bool withPrimaryKey);

// What choosing a table shows: its definition text and its field names in order.
struct TableInfo {
    QStringList lines;
    QStringList fields;
};

// driverName as configured (the main window's test: "INTRBASE", "SQL Server", anything else).
// probe: the query that opens "Select * From <table> where 1=2" for other engines.
TableInfo BuildTableInfo(const QString& table, const QString& driverName, Query& probe);
