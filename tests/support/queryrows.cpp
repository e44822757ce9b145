/*
 * Runs a query and flattens its rows to text, so a test can compare a whole result with one string
 * list.
 */
#include "queryrows.h"

#include "engine/query.h"

QStringList queryRows(const QString& sql, const QString& connection) {
    Query q(QStringLiteral("check"), connection);
    q.setTrimFixedChar(true);
    q.setSql(sql);
    q.open();
    QStringList out;
    // No rows give an empty list.
    for (q.first(); !q.eof(); q.next()) {
        QStringList parts;
        for (int i = 0; i < q.fieldCount(); ++i)
            parts << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}
