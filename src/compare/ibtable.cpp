#include "compare/ibtable.h"

#include "common/sqlnames.h"
#include "engine/field.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "schema/catalogqueries.h"

#include <QHash>

namespace {

// A catalogue text that a generated statement carries on one line.
QString oneLine(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// What the shared field list leaves out: a column's own DEFAULT and the expression of a
// computed column.
const QStringList& columnExtrasSql() {
    static const QStringList sql{
        QStringLiteral("SELECT RF.RDB$FIELD_NAME FIELD_NAME, RF.RDB$DEFAULT_SOURCE OWN_DEFAULT,"),
        QStringLiteral("IIF(F.RDB$COMPUTED_BLR IS NULL, NULL, COALESCE(F.RDB$COMPUTED_SOURCE, '(NULL)')) "
                       "COMPUTED_SOURCE"),
        QStringLiteral(
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
        QStringLiteral("WHERE RF.RDB$RELATION_NAME = :tname")};
    return sql;
}

} // namespace

bool IbColumn::isCharacter() const {
    return type.typeName == QLatin1String("VARYING") || type.typeName == QLatin1String("TEXT");
}

int IbColumn::characterLength() const {
    if (!isCharacter())
        return 0;
    return type.characterLength > 0 ? type.characterLength : type.storeLength;
}

QString IbColumn::typeOrDomain() const {
    return onDomain() ? sqlName(source) : ibColumnTypeText(type, false);
}

const IbColumn* IbTable::column(const QString& name) const {
    for (const IbColumn& c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool ibRelationExists(const QString& table, const QString& databaseName) {
    Query q(QStringLiteral("q_relation"), databaseName);
    q.setTrimFixedChar(true);
    q.setSql(QStringList{QStringLiteral("select rdb$relation_name from rdb$relations"),
                         QStringLiteral("where rdb$relation_name = :tname")});
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.open();
    const bool exists = !q.isEmpty();
    q.close();
    return exists;
}

IbTable readIbTable(const QString& table, const QString& databaseName) {
    IbTable t;
    {
        Query q(QStringLiteral("q_IBtabledef"), databaseName);
        q.setTrimFixedChar(true);
        q.setSql(catalogQuery(QStringLiteral("Td.q_IBtabledef")));
        q.paramByName(QStringLiteral("tname")).setValue(table);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            IbColumn c;
            c.name = textOf(q, "FIELD_NAME");
            c.position = intOf(q, "FIELD_POS");
            c.source = textOf(q, "FIELD_SOURCE");
            c.type.typeName = textOf(q, "FIELD_TYPE");
            c.ownNotNull = intOf(q, "NULL_FLAG") == 1;
            c.domainDefault = oneLine(textOf(q, "FIELD_DEFAULT_SOURCE"));
            t.columns << c;
        }
    }
    if (t.columns.isEmpty())
        return t;
    t.exists = true;

    QHash<QString, int> byName;
    for (int i = 0; i < t.columns.size(); ++i)
        byName.insert(t.columns[i].name, i);
    {
        Query q(QStringLiteral("q_columnextras"), databaseName);
        q.setTrimFixedChar(true);
        q.setSql(columnExtrasSql());
        q.paramByName(QStringLiteral("tname")).setValue(table);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const auto it = byName.constFind(textOf(q, "FIELD_NAME"));
            if (it == byName.constEnd())
                continue;
            IbColumn& c = t.columns[*it];
            c.ownDefault = oneLine(textOf(q, "OWN_DEFAULT"));
            const QString computed = oneLine(textOf(q, "COMPUTED_SOURCE"));
            if (!computed.isEmpty())
                c.computedSource = computed.startsWith(QLatin1Char('('))
                                       ? computed
                                       : QLatin1Char('(') + computed + QLatin1Char(')');
        }
    }
    for (IbColumn& c : t.columns) {
        c.type = readIbFieldType(c.source, c.type.typeName, databaseName);
        if (c.onDomain())
            c.domainNotNull = DomainIsNotNull(c.source, databaseName);
        else
            c.domainDefault.clear(); // the column's own type: its default is the column's
    }

    Query& keys = catalogQueryOn(QStringLiteral("q_IBtablekeys"), databaseName);
    keys.paramByName(QStringLiteral("pkeytype")).setValue(QStringLiteral("PRIMARY KEY"));
    keys.paramByName(QStringLiteral("ptable")).setValue(table);
    keys.open();
    for (keys.first(); !keys.eof(); keys.next()) {
        t.keyConstraint = textOf(keys, "RDB$CONSTRAINT_NAME");
        t.keyFields << textOf(keys, "RDB$FIELD_NAME");
    }
    keys.close();
    return t;
}

QString ibColumnDefinition(const IbColumn& column, bool withNotNull) {
    if (column.computed())
        return ibComputedDefinition(column);
    QString s = column.typeOrDomain();
    // A domain column gets the domain's default from the domain itself.
    const QString def =
        column.ownDefault.isEmpty() && !column.onDomain() ? column.domainDefault : column.ownDefault;
    if (!def.isEmpty())
        s += QLatin1Char(' ') + def;
    if (withNotNull && column.ownNotNull)
        s += QLatin1String(" NOT NULL");
    return s;
}

QString ibComputedDefinition(const IbColumn& column) {
    return QStringLiteral("COMPUTED BY ") + column.computedSource;
}

QVariant exactParamValue(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return {};
    if (field.isExactNumeric())
        return field.decimalTextAt(row);
    switch (field.dataType()) {
    case DataType::Time:
    case DataType::DateTime: {
        // QTime keeps milliseconds; the engine keeps 1/10,000 s.
        const int64_t v = field.intAt(row);
        const int64_t ticks = field.dataType() == DataType::Time ? v : temporal::timeTicks(v);
        const int64_t secs = ticks / temporal::ticksPerSecond;
        QString text = QStringLiteral("%1:%2:%3.%4")
                           .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                           .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(secs % 60, 2, 10, QLatin1Char('0'))
                           .arg(ticks % temporal::ticksPerSecond, 4, 10, QLatin1Char('0'));
        if (field.dataType() == DataType::DateTime)
            text = temporal::datePart(v).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + text;
        return text;
    }
    case DataType::Blob:
    case DataType::Bytes: {
        const std::string_view b = field.bytesAt(row);
        return QByteArray(b.data(), qsizetype(b.size()));
    }
    default:
        return field.valueAt(row);
    }
}

bool isLocalDatabasePath(const QString& path) {
    // "host:path" and "host/port:path" name a server; an absolute path or a drive letter does not.
    if (path.startsWith(QLatin1Char('/')))
        return true;
    return path.indexOf(QLatin1Char(':')) <= 1;
}
