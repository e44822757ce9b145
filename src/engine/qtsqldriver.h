#pragma once

#include "engine/driver.h"

// Drivers over Qt SQL.
//   MySQL/MariaDB: QMYSQL with SERVER NAME (host, optional ":port"), USER NAME, PASSWORD,
//                  DATABASE NAME; through ODBC instead when the alias gives ODBC DSN.
//   SQL Server:    ODBC (FreeTDS) with SERVER NAME, DATABASE NAME, USER NAME, PASSWORD, or ODBC DSN.
//   Oracle and other ODBC-based drivers: ODBC with ODBC DSN (or SERVER NAME as the DSN).
enum class QtSqlFlavor { MySql, SqlServer, Oracle, GenericOdbc };

std::unique_ptr<DriverConnection> createQtSqlDriver(QtSqlFlavor flavor);

// The ODBC connection string that the given parameter lines make (passwords included: never log it).
QString odbcConnectionString(QtSqlFlavor flavor, const QStringList& params);

// What a MySQL statement is, from its first keyword (comments and '#' lines skipped).
StatementType mySqlStatementType(const QString& sql);
