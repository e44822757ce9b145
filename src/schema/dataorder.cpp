/*
 * Plans a script that loads the data of several tables: the order of the tables and the comment
 * lines that open the script. For Firebird, planDataScripts gets the order from databaseTableOrder
 * and the active triggers from the catalogue, and dataScriptHead turns both into text; for other
 * engines it keeps the given order and reads nothing. DataScriptPlan::headWithDeletes later walks
 * the planned order backwards, so the plan's tables must keep that order.
 */
#include "schema/dataorder.h"

#include "common/sqlnames.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/foreignkeys.h"

#include <QSet>

namespace {

// A name can hold "*/"; in a comment it would end the comment early.
QString commentSafe(QString text) {
    return text.replace(QLatin1String("*/"), QLatin1String("* /"));
}

// Items joined by ", " into comment lines of about 100 characters, the first led by `lead`.
void addWrapped(QStringList& out, const QString& lead, const QStringList& items) {
    QString line = lead;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The comma belongs to the item before it, so a wrapped line ends with the comma and the
        // next one starts with a name.
        const QString item = commentSafe(items[i]) + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        // The second test keeps the lead from standing alone: after "Load order:" a first item of
        // 120 characters is still added and the line runs over the limit.
        if (line.size() + item.size() > 100 && line.trimmed().size() > lead.trimmed().size()) {
            out << QStringLiteral("/* ") + line.trimmed() + QStringLiteral(" */");
            line = QStringLiteral("   ");
        }
        line += QLatin1Char(' ') + item;
    }
    // Written even when there are no items, leaving just the lead, so a caller with an optional
    // list tests it first.
    out << QStringLiteral("/* ") + line.trimmed() + QStringLiteral(" */");
}

// "NAME (TABLE)" of the user triggers of these tables that are active.
QStringList activeTriggers(const QStringList& tables, const QString& databaseName) {
    // Has its own query object and SQL text instead of a shared one, so the "d_alap" default of
    // catalogQueryOn is repeated here.
    Query q(QStringLiteral("q_IBtabletriggers"),
            databaseName.isEmpty() ? QStringLiteral("d_alap") : databaseName);
    // Coalesce makes a null flag count as 0, that is as a user trigger and as active. Triggers on
    // database events have no relation name and are left out.
    q.setSql(QStringList{
        QStringLiteral("Select RDB$TRIGGER_NAME TNAME, RDB$RELATION_NAME TABLENAME From RDB$TRIGGERS"),
        QStringLiteral("Where Coalesce(RDB$SYSTEM_FLAG, 0) = 0 And Coalesce(RDB$TRIGGER_INACTIVE, 0) = 0"),
        QStringLiteral("And RDB$RELATION_NAME Is Not Null"),
        QStringLiteral("Order By RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME")});
    q.setTrimFixedChar(true);
    q.open();
    // The query returns triggers of all tables and the filter is applied here. It compares bare
    // catalogue names; sqlName is applied only to the text that goes out.
    const QSet<QString> wanted(tables.begin(), tables.end());
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        const QString table = textOf(q, "TABLENAME");
        if (wanted.contains(table))
            out << sqlName(textOf(q, "TNAME")) + QStringLiteral(" (") + sqlName(table) + QLatin1Char(')');
    }
    q.close();
    return out;
}

} // namespace

QStringList dataScriptHead(const TableOrder& order, const QStringList& triggers) {
    QStringList out;
    // The comment opens in the first string and closes in the second, so the two lines must stay
    // together.
    out << QStringLiteral("/* Data of %1 table(s), each after the tables it references, so that every row")
               .arg(order.tables.size())
        << QStringLiteral("   finds the rows it points at. */");
    QStringList names;
    for (const QString& t : order.tables)
        names << sqlName(t);
    addWrapped(out, QStringLiteral("Load order:"), names);
    out << QStringLiteral(
               "/* Run it into the tables of the database's structure before its data (the before-data")
        << QStringLiteral("   part of a structure script), then the after-data part. */");
    if (order.hasCycles()) {
        QStringList keys;
        // A key FK1 from table A to table B is listed as "FK1 (A -> B)".
        for (const auto& k : order.cyclic)
            keys << sqlName(k.name) + QStringLiteral(" (") + sqlName(k.table) + QStringLiteral(" -> ") +
                        sqlName(k.referenced) + QLatin1Char(')');
        out << QStringLiteral(
                   "/* Rows of a cycle or of a table that references itself load only before these")
            << QStringLiteral("   foreign keys exist; the after-data part adds them: */");
        addWrapped(out, QString(), keys);
    }
    out << QStringLiteral(
               "/* Triggers must not be active on these tables while it runs: an active trigger fires")
        << QStringLiteral(
               "   on every row (keys taken again from generators, audit rows added). The before-data")
        << QStringLiteral("   part leaves the triggers to the after-data part. */");
    if (!triggers.isEmpty())
        addWrapped(out, QStringLiteral("Triggers of these tables in the saved database:"), triggers);
    out << QStringLiteral("/* Sequence values are not set here: the after-data part sets them. */");
    return out;
}

QStringList DataScriptPlan::headWithDeletes() const {
    QStringList out = head;
    // With PARENT and CHILD in load order, the line for CHILD comes first. Names are quoted by
    // sqlName for Firebird only, other engines get them as given.
    for (auto t = tables.crbegin(); t != tables.crend(); ++t)
        out << QStringLiteral("Delete From ") + (firebird ? sqlName(*t) : *t) + QLatin1Char(';');
    return out;
}

DataScriptPlan planDataScripts(const QStringList& tables, bool firebird, const QString& databaseName) {
    DataScriptPlan plan;
    plan.firebird = firebird;
    if (!firebird) {
        plan.tables = tables;
        plan.head << QStringLiteral("/* Data of %1 table(s) in the order chosen; the foreign keys of this")
                         .arg(tables.size())
                  << QStringLiteral("   database are not read, so referenced rows may come later. */");
        return plan;
    }
    const TableOrder order = databaseTableOrder(tables, databaseName);
    plan.tables = order.tables;
    // Triggers are looked up for the ordered list, so the head and plan.tables speak of the same
    // tables.
    plan.head = dataScriptHead(order, activeTriggers(order.tables, databaseName));
    return plan;
}
