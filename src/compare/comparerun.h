#pragma once

#include "compare/tablecompare.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// What the comparison of several tables shares while it walks them one by one: the statements
// that may only run once every table's rows are in, and the triggers to turn off before the first
// row statement.
struct CompareRun {
    CompareRun(CompareSink& s, const CompareOptions& o, const QString& main, const QString& second)
        : sink(s), options(o), mainDb(main), secondDb(second) {}

    CompareSink& sink;
    CompareOptions options;
    QString mainDb;
    QString secondDb;

    // Columns of the second database's foreign keys that no table order satisfies (a cycle, a
    // table referencing itself), by table. A row written before the row it references would be
    // refused, so their values go in after all rows.
    QHash<QString, QSet<QString>> cyclicColumns;

    // Exact mode: "ALTER TRIGGER X INACTIVE;" of the second database's active triggers on the
    // compared tables, written just before the first row statement, and undone at the end.
    QStringList triggersOff;
    QStringList triggersOn;
    bool triggersWritten = false;

    QStringList cyclicValues;            // "Update T Set C=v where ..." after all inserts and updates
    QStringList breakCycles;             // "Update T Set C=NULL where ..." on rows about to be deleted
    QHash<QString, QStringList> deletes; // by table
    QStringList setNotNull;              // NOT NULL of added columns, once every row is in or gone

    // The lines to put before a row statement: the triggers off, once.
    QStringList beforeRows() {
        if (triggersWritten || triggersOff.isEmpty())
            return {};
        triggersWritten = true;
        return triggersOff;
    }
};

// Compares one table within a run; the statements for after all tables go to the run.
CompareCounts compareOneTable(const QString& table, CompareRun& run);
