/*
 * Runs a comparison over a list of tables and closes the script it produces. CompareTables reads
 * the second database's foreign keys, puts the tables in an order that suits them, and compares
 * one after another through a shared CompareRun. What has to wait for other tables' rows gathers
 * in that run and is written as one tail after the loop, so the order in which the tail is put
 * together is the order the server executes. The counts of each table become a summary line, which
 * is both returned and written into the script as a comment.
 */
#include "common/sqlnames.h"
#include "compare/comparerun.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/foreignkeys.h"

namespace {

QString commentText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("*/"), QLatin1String("* /"));
    return s;
}

QString counted(qint64 n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// The second database's columns of keys between tables of one cycle, by table: edges name their
// key, the definitions its columns.
QHash<QString, QSet<QString>> cyclicColumns(const TableOrder& order,
                                            const QList<ForeignKeyDefinition>& keys) {
    // An edge is matched on key name and table together. The sets absorb a column that takes part
    // in two cyclic keys, so it is listed once.
    QHash<QString, QSet<QString>> out;
    for (const ForeignKeyEdge& e : order.cyclic)
        for (const ForeignKeyDefinition& k : keys)
            if (k.name == e.name && k.table == e.table)
                for (const QString& c : k.columns)
                    out[k.table].insert(c);
    return out;
}

// The active triggers of these tables in the second database: the script's rows go in as they
// are, not as a key-filling or audit trigger would make them.
void readTriggers(const QStringList& tables, CompareRun& run) {
    Query q(QStringLiteral("q_triggers"), run.secondDb);
    q.setTrimFixedChar(true);
    // Requiring a relation name leaves out triggers that belong to no table. Sorting by table and
    // then trigger keeps the script's trigger lines in a stable order.
    q.setSql(QStringList{
        QStringLiteral("select rdb$trigger_name T, rdb$relation_name R from rdb$triggers"),
        QStringLiteral("where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0"),
        QStringLiteral("and rdb$relation_name is not null order by 2, 1")});
    q.open();
    const QSet<QString> wanted(tables.begin(), tables.end());
    for (q.first(); !q.eof(); q.next()) {
        if (!wanted.contains(textOf(q, "R")))
            continue;
        // The name is turned into SQL form once and used for both lists, so each INACTIVE line has
        // its ACTIVE counterpart.
        const QString name = sqlName(textOf(q, "T"));
        run.triggersOff << QStringLiteral("ALTER TRIGGER ") + name + QStringLiteral(" INACTIVE;");
        run.triggersOn << QStringLiteral("ALTER TRIGGER ") + name + QStringLiteral(" ACTIVE;");
    }
    q.close();
}

} // namespace

// A count added to the struct must also be added here, in equal() and in compareSummaryLine;
// otherwise totals lose it or a differing table is reported as equal.
CompareCounts& CompareCounts::operator+=(const CompareCounts& o) {
    structure += o.structure;
    onlyInMain += o.onlyInMain;
    differing += o.differing;
    onlyInSecond += o.onlyInSecond;
    nullInMain += o.nullInMain;
    columnsOnlyInSecond += o.columnsOnlyInSecond;
    arrayColumns += o.arrayColumns;
    tablesNotCompared += o.tablesNotCompared;
    return *this;
}

// Differences the script does not write count too, so a table whose rows were not compared is not
// called equal.
bool CompareCounts::equal() const {
    return structure == 0 && onlyInMain == 0 && differing == 0 && onlyInSecond == 0 && nullInMain == 0 &&
           columnsOnlyInSecond == 0 && arrayColumns == 0 && tablesNotCompared == 0;
}

// Splits the counts into what the script carries out and what it leaves alone. Without exact mode,
// 2 differing rows and 1 extra row give "T: 2 rows differ (written); 1 row only in the second
// table: not written in this mode".
QString compareSummaryLine(const QString& table, const CompareCounts& c, bool exact) {
    QStringList done, left;
    if (c.tablesNotCompared)
        left << QStringLiteral("rows not compared");
    if (c.structure)
        done << counted(c.structure, "structure statement", "structure statements");
    if (c.onlyInMain)
        done << counted(c.onlyInMain, "row only in the main table", "rows only in the main table");
    if (c.differing)
        done << counted(c.differing, "row differs", "rows differ");
    // The same count changes sides with the mode: only exact mode deletes the extra rows.
    if (c.onlyInSecond)
        (exact ? done : left) << counted(c.onlyInSecond, "row only in the second table",
                                         "rows only in the second table");
    if (c.nullInMain)
        left << counted(c.nullInMain, "value NULL in the main table", "values NULL in the main table");
    if (c.columnsOnlyInSecond)
        left << counted(c.columnsOnlyInSecond, "column only in the second table",
                        "columns only in the second table");
    if (c.arrayColumns)
        left << counted(c.arrayColumns, "array column", "array columns");
    if (done.isEmpty() && left.isEmpty())
        return table + QStringLiteral(": equal");
    QString s = table + QStringLiteral(": ");
    if (!done.isEmpty())
        s += done.join(QLatin1String(", ")) + QStringLiteral(" (written)");
    if (!left.isEmpty())
        s += (done.isEmpty() ? QString() : QStringLiteral("; ")) + left.join(QLatin1String(", ")) +
             (exact ? QStringLiteral(": not written") : QStringLiteral(": not written in this mode"));
    return s;
}

QStringList compareTableNames(const QString& databaseName) {
    Query q(QStringLiteral("q_tables"), databaseName);
    q.setTrimFixedChar(true);
    // A null view source keeps views out, so only user tables are offered.
    q.setSql(QStringList{QStringLiteral("select rdb$relation_name N from rdb$relations"),
                         QStringLiteral("where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"),
                         QStringLiteral("order by 1")});
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << textOf(q, "N");
    q.close();
    return names;
}

CompareResult CompareTables(const QStringList& tables, CompareSink& sink, const CompareOptions& options,
                            const QString& mainDb, const QString& secondDb) {
    CompareRun run(sink, options, mainDb, secondDb);
    // The keys come from the second database because that is where the script runs and where its
    // constraints can refuse a row.
    const QList<ForeignKeyDefinition> keys = readForeignKeys(secondDb);
    const TableOrder order = orderTables(tables, foreignKeyEdges(keys));
    // Must be set before the loop, since compareOneTable gets the run and the cyclic columns with
    // it.
    run.cyclicColumns = cyclicColumns(order, keys);
    if (options.exact)
        readTriggers(order.tables, run);

    CompareResult result;
    QList<CompareCounts> counts;
    for (const QString& table : order.tables) {
        counts << compareOneTable(table, run);
        result.total += counts.last();
        result.summary << compareSummaryLine(table, counts.last(), options.exact);
    }

    // Cyclic values need all inserted rows in place. The references of doomed rows are then set to
    // NULL, so that the deletes that follow are not refused within a cycle.
    QStringList tail = run.cyclicValues + run.breakCycles;
    for (const QString& table : order.deleteOrder())
        tail += run.deletes.value(table);
    // If the tail holds the first row statements of the script, the triggers are switched off
    // here; if they already were, beforeRows() returns nothing. This test comes before setNotNull
    // is added, because NOT NULL statements alone touch no rows.
    if (!tail.isEmpty())
        tail = run.beforeRows() + tail;
    // Comes after the deletes: a row still holding NULL in the column would make the server refuse
    // the constraint.
    tail += run.setNotNull;
    // Triggers are switched on again only if the script switched them off.
    if (run.triggersWritten)
        tail += run.triggersOn;
    for (const QString& line : result.summary)
        tail << QStringLiteral("/* ") + commentText(line) + QStringLiteral(" */");
    sink.addLines(tail);
    return result;
}

// A single table takes the same path as a list, so it gets the same tail and summary comment.
CompareResult CompareTable(const QString& table, CompareSink& sink, const QString& mainDb,
                           const QString& secondDb) {
    return CompareTables({table}, sink, CompareOptions{}, mainDb, secondDb);
}
