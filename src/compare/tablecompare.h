#pragma once

#include <QString>
#include <QStringList>

class Field;

// Where a comparison writes: the result script's lines, its messages to the user, the progress of
// the row comparison, and a moment for pending window events.
class CompareSink {
public:
    virtual ~CompareSink() = default;
    virtual void addLines(const QStringList& lines) = 0;
    virtual void message(const QString& text) = 0;
    virtual void progressStart(qint64 maximum) = 0;
    virtual void progressSet(qint64 position) = 0;
    virtual void processEvents() = 0;
};

struct CompareOptions {
    // Off: the script inserts and updates, and leaves alone the rows only in the second table and
    // the values that became NULL in the main one. On: it deletes those rows (children before
    // parents), writes those NULLs and turns the second database's triggers of the tables off
    // while its rows go in, so that after it the tables are equal.
    bool exact = false;
};

// What one or more tables' comparison found.
struct CompareCounts {
    qint64 structure = 0;           // statements that change the second table's structure
    qint64 onlyInMain = 0;          // rows inserted
    qint64 differing = 0;           // rows with values written (updated)
    qint64 onlyInSecond = 0;        // rows deleted in the exact mode, else left
    qint64 nullInMain = 0;          // values NULL in the main table and not in the second: left unless exact
    qint64 columnsOnlyInSecond = 0; // never dropped
    qint64 arrayColumns = 0;        // their values are not compared
    qint64 tablesNotCompared = 0;   // missing in the main database, no key, key fields missing

    CompareCounts& operator+=(const CompareCounts& o);
    // Nothing differs and nothing was left uncompared: the tables are equal.
    bool equal() const;
};

struct CompareResult {
    CompareCounts total;
    QStringList summary; // one line per table, as also written in the script's comments
};

// Compares tables of the main database (connection mainDb) with the same tables of the second
// (secondDb) and writes the script that brings the second up to the main ones. Per table: header
// comment, structure statements, primary key statements, one INSERT or UPDATE line per differing
// row, end comment. The tables go parents first by the second database's foreign keys; after
// them come the values of keys between tables of one cycle (or of a table and itself), which the
// inserts leave NULL where the column allows it, then (exact mode) the deletes, children first,
// the NOT NULL of added columns, and one summary comment per table. Every statement is one line
// ending in ";" and runs back through the command executor and the script-file runner. Database
// errors are thrown; the lines written so far stay with the sink.
CompareResult CompareTables(const QStringList& tables, CompareSink& sink, const CompareOptions& options = {},
                            const QString& mainDb = QStringLiteral("db1"),
                            const QString& secondDb = QStringLiteral("db2"));

// One table in the default mode.
CompareResult CompareTable(const QString& table, CompareSink& sink,
                           const QString& mainDb = QStringLiteral("db1"),
                           const QString& secondDb = QStringLiteral("db2"));

// The user tables of a database (no views, no system tables), sorted.
QStringList compareTableNames(const QString& databaseName);

// "ITEMS: 2 rows only in the main table, ...": what a table's counts say, in the words of the
// mode they were made in.
QString compareSummaryLine(const QString& table, const CompareCounts& counts, bool exact);

// A value as the compare script writes it, and compares it: NULL; exact integers and decimals;
// floats with 15 significant digits; ISO date and time literals; TRUE / FALSE; texts on one line
// through firebirdTextExpression (CHAR without its padding); binary values as x'..' literals.
QString compareValueText(const Field& field, qsizetype row);

// The time stamp of the script's comments: yyyy.mm.dd hh.nn.ss
QString compareTime();
