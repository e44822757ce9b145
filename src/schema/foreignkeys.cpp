/*
 * Reads the foreign keys of a Firebird database from its system tables and turns them into an
 * order for moving rows. The query returns one row per key column; readForeignKeys folds
 * neighbouring rows into one definition, foreignKeyEdges reduces each definition to its name and
 * two tables, and databaseTableOrder hands those edges to orderTables. The folding relies on the
 * query's Order By, so the two must change together.
 */
#include "schema/foreignkeys.h"

#include "engine/query.h"
#include "schema/catalog.h"

namespace {
// The key's own columns and the referenced key's columns pair up by position.
const QStringList foreignKeySql{
    QStringLiteral("Select FK.RDB$CONSTRAINT_NAME FKEY, FK.RDB$RELATION_NAME TABLENAME,"),
    QStringLiteral("S.RDB$FIELD_NAME FIELD_NAME, PK.RDB$RELATION_NAME REFTABLE, PS.RDB$FIELD_NAME REFFIELD,"),
    QStringLiteral("R.RDB$UPDATE_RULE ONUPDATE, R.RDB$DELETE_RULE ONDELETE, PK.RDB$CONSTRAINT_TYPE REFTYPE"),
    QStringLiteral("From RDB$RELATION_CONSTRAINTS FK"),
    QStringLiteral("Join RDB$REF_CONSTRAINTS R On R.RDB$CONSTRAINT_NAME = FK.RDB$CONSTRAINT_NAME"),
    QStringLiteral("Join RDB$RELATION_CONSTRAINTS PK On PK.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ"),
    QStringLiteral("Join RDB$INDEX_SEGMENTS S On S.RDB$INDEX_NAME = FK.RDB$INDEX_NAME"),
    QStringLiteral("Left Join RDB$INDEX_SEGMENTS PS On PS.RDB$INDEX_NAME = PK.RDB$INDEX_NAME"),
    QStringLiteral("  And PS.RDB$FIELD_POSITION = S.RDB$FIELD_POSITION"),
    QStringLiteral("Where FK.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"),
    QStringLiteral("Order By FK.RDB$RELATION_NAME, FK.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION")};
} // namespace

QList<ForeignKeyDefinition> readForeignKeys(const QString& databaseName) {
    Query q(QStringLiteral("q_IBforeignkeys"),
            databaseName.isEmpty() ? QStringLiteral("d_alap") : databaseName);
    q.setSql(foreignKeySql);
    // Catalogue names and types are blank-padded CHAR columns; untrimmed, the comparison with
    // "PRIMARY KEY" and the table names used as graph nodes could miss.
    q.setTrimFixedChar(true);
    q.open();
    QList<ForeignKeyDefinition> keys;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = textOf(q, "FKEY");
        const QString table = textOf(q, "TABLENAME");
        // Compares only with the last key, since rows of one key are adjacent: (FK1, ORDERS, A)
        // and (FK1, ORDERS, B) give one definition with two columns.
        if (keys.isEmpty() || keys.last().name != name || keys.last().table != table) {
            ForeignKeyDefinition k;
            k.name = name;
            k.table = table;
            k.referencedTable = textOf(q, "REFTABLE");
            k.onUpdate = textOf(q, "ONUPDATE");
            k.onDelete = textOf(q, "ONDELETE");
            k.referencesPrimaryKey = textOf(q, "REFTYPE") == QLatin1String("PRIMARY KEY");
            keys << k;
        }
        // Each row adds one entry to both lists, so columns[i] refers to referencedColumns[i].
        keys.last().columns << textOf(q, "FIELD_NAME");
        keys.last().referencedColumns << textOf(q, "REFFIELD");
    }
    q.close();
    return keys;
}

QList<ForeignKeyEdge> foreignKeyEdges(const QList<ForeignKeyDefinition>& keys) {
    QList<ForeignKeyEdge> edges;
    edges.reserve(keys.size());
    for (const auto& k : keys)
        edges << ForeignKeyEdge{k.name, k.table, k.referencedTable};
    return edges;
}

TableOrder databaseTableOrder(const QStringList& tables, const QString& databaseName) {
    return orderTables(tables, foreignKeyEdges(readForeignKeys(databaseName)));
}
