#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The order in which rows of several tables can be moved into a database whose foreign keys are
// in force: a table comes after every table it references, so inserted rows find the rows they
// point at; deleting goes the other way round. Every job that moves rows of many tables (data
// scripts, clone, compare) takes its order from here, so they all agree.

// One foreign key, as far as the order is concerned: rows of `table` reference rows of
// `referenced`.
struct ForeignKeyEdge {
    QString name;
    QString table;
    QString referenced;
    bool operator==(const ForeignKeyEdge&) const = default;
};

struct TableOrder {
    // The tables, parents before their children. Tables that do not depend on each other keep
    // the order they were given in; so do the tables of one cycle.
    QStringList tables;
    // The keys no order can satisfy: a table referencing itself, and every key between tables of
    // one cycle (A references B, B references A). Their rows load only while these keys are not
    // there yet (they are added after the data), in the order the keys were given.
    QList<ForeignKeyEdge> cyclic;

    // Children before parents: the order to delete rows in.
    QStringList deleteOrder() const;
    bool hasCycles() const { return !cyclic.isEmpty(); }
};

// Orders the tables by the keys. Keys naming a table that is not in the list play no part (the
// rows they reference are not being moved); a table named twice counts once.
TableOrder orderTables(const QStringList& tables, const QList<ForeignKeyEdge>& keys);
