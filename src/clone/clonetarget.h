#pragma once

#include "schema/foreignkeys.h"

#include <QString>
#include <QStringList>

class CloneSink;

// A target that has its structure already: while the rows go in, its triggers on the copied
// tables are inactive (a key-filling trigger would give copied rows new keys, an audit trigger
// would add rows of its own) and the foreign keys that no table order can satisfy (a table
// referencing itself, the keys of a cycle of tables) are dropped. restore() makes them active
// and adds the keys again, from their definitions read before; it runs when the rows are in,
// when the run is stopped or fails (the destructor), and after a lost connection on a new one.
// What it changed and what it could not put back is logged, with the statement to run by hand.
class CloneTargetGuard {
public:
    CloneTargetGuard(const QString& targetDb, CloneSink& sink);
    ~CloneTargetGuard();
    CloneTargetGuard(const CloneTargetGuard&) = delete;
    CloneTargetGuard& operator=(const CloneTargetGuard&) = delete;

    void prepare(const QStringList& tables, const TableOrder& order);
    void restore();

private:
    bool ddl(const QString& statement, const QString& what);

    QString m_targetDb;
    CloneSink& m_sink;
    QStringList m_triggers;                // made inactive by prepare
    QList<ForeignKeyDefinition> m_dropped; // dropped by prepare
};

// The statement that adds a foreign key as the catalogue described it.
QString addForeignKeyStatement(const ForeignKeyDefinition& key);

// After a fault the target's connection may be gone: a new one, so that what must be put back
// still can be. Logs when it connects again or cannot.
void reconnectTargetWhenLost(const QString& targetDb, CloneSink& sink);
