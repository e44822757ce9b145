/*
 * Turns a table into lines of text that can be compared between two databases, and reads single
 * numbers by SQL. tableRows takes the columns and the key from readIbTable, leaves out computed
 * columns and writes NAME=value parts; rowCount goes through scalar.
 */
#include "clonerows.h"

#include "common/sqlnames.h"
#include "compare/ibtable.h"
#include "compare/tablecompare.h"
#include "engine/query.h"

QStringList tableRows(const QString& table, const QString& db) {
    const IbTable t = readIbTable(table, db);
    QStringList cols, keys;
    for (const IbColumn& c : t.columns)
        if (!c.computed())
            cols << sqlName(c.name);
    for (const QString& k : t.keyFields)
        keys << sqlName(k);
    Query q(QStringLiteral("rows"), db);
    // Without a key, sorting by all listed columns keeps equal contents in equal order.
    q.setSql(QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ") +
             sqlName(table) + QStringLiteral(" order by ") +
             (keys.isEmpty() ? cols : keys).join(QLatin1Char(',')));
    q.open();
    QStringList out;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << cols[i] + QLatin1Char('=') + compareValueText(*q.field(i), r);
        out << values.join(QLatin1String(" | "));
    }
    return out;
}

qint64 scalar(const QString& sql, const QString& db) {
    Query q(QStringLiteral("scalar"), db);
    q.setParamCheck(false);
    q.setSql(sql);
    q.open();
    return q.field(0)->asLargeInt();
}

qint64 rowCount(const QString& table, const QString& db) {
    // The name is not passed through sqlName here, so a mixed-case one must arrive quoted.
    return scalar(QStringLiteral("select count(*) from ") + table, db);
}
