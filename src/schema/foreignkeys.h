#pragma once

#include "schema/tableorder.h"

#include <QList>
#include <QString>
#include <QStringList>

// A foreign key of a Firebird database as the catalogue holds it.
struct ForeignKeyDefinition {
    QString name;
    QString table;
    QStringList columns; // in key order
    QString referencedTable;
    QStringList referencedColumns;    // the referenced key's columns, in the same order
    bool referencesPrimaryKey = true; // else a UNIQUE constraint
    QString onUpdate;                 // RESTRICT, NO ACTION, CASCADE, SET NULL, SET DEFAULT
    QString onDelete;
};

// Every foreign key of the Firebird database on the connection of the logical name (empty:
// "d_alap"), by table and name, read with one catalogue query.
QList<ForeignKeyDefinition> readForeignKeys(const QString& databaseName = QString());

QList<ForeignKeyEdge> foreignKeyEdges(const QList<ForeignKeyDefinition>& keys);

// The order to move the rows of these tables of a Firebird database in (see orderTables).
TableOrder databaseTableOrder(const QStringList& tables, const QString& databaseName = QString());
