#pragma once

#include "schema/tableorder.h"

#include <QString>
#include <QStringList>

// Data scripts of several tables (Save database, velmor-cli data): the tables in an order whose
// rows load into a database with the foreign keys in force, and the head comment that says what
// the script relies on.
struct DataScriptPlan {
    QStringList tables; // in load order
    QStringList head;   // comment lines, one "/* ... */" each
    bool firebird = false;

    // One file of every table "with delete": the head, then every table's "Delete From" line,
    // children before parents, so that no delete meets rows that still reference its rows.
    QStringList headWithDeletes() const;
};

// Firebird: the tables ordered by the database's foreign keys, with the keys of cycles and the
// triggers of the tables named in the head. Other engines: the tables as given, with a head
// that says so.
DataScriptPlan planDataScripts(const QStringList& tables, bool firebird,
                               const QString& databaseName = QString());

// The head comment for tables in this order; triggers: "NAME (TABLE)" of the tables' triggers
// that were active in the saved database.
QStringList dataScriptHead(const TableOrder& order, const QStringList& triggers);
