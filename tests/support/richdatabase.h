// A Firebird 3 database with every kind of object the engine keeps (collations, domains with
// checks, sequences, exceptions, a foreign-key cycle and a self-reference, computed and array
// columns, packages, functions, key-filling and audit triggers, DDL triggers, roles, grants,
// comments, names outside single-byte code pages) and rows made through its triggers; with the
// helpers that compare two such databases the way Firebird's own isql extracts them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace richdb {

// The statements that build the structure, in an order that runs into an empty database.
extern const QStringList kSchema;
// Rows made through the triggers: keys from the sequence, audit rows, a cycle of references.
extern const QStringList kRows;
// The tables (and the view) of the structure, and the tables that hold rows.
extern const QStringList kTables;
extern const QStringList kDataTables;

// `isql-fb -x` of a database file (stdout and stderr).
QString isqlExtract(const QString& path);
// An extract without the lines that name the database file.
QStringList withoutHeader(const QString& extract);
// What one extract has that the other has not (line for line, as multisets).
std::string differences(const QStringList& expected, const QStringList& actual);
// Runs a script file through isql-fb as a DBA would: the output holds every failed statement.
QString isqlRun(const QString& database, const QString& script);

} // namespace richdb
