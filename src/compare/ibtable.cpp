/*
 * Reads a table's columns and primary key from the Firebird catalogue, writes columns back as SQL
 * definitions, and turns result values into parameters that lose no precision. readIbTable fills
 * an IbTable in passes: the shared field list creates the columns, a second query adds defaults,
 * computed expressions and array bounds, then types and domain flags are resolved, and the key
 * comes last. The definition functions work from that filled struct alone and do not query again.
 */
#include "compare/ibtable.h"

#include "common/sqlnames.h"
#include "engine/field.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "schema/catalogqueries.h"
#include "schema/ibmetadata.h"

#include <QHash>

namespace {

// A catalogue text that a generated statement carries on one line.
QString oneLine(const QString& text) {
    // The pair goes first, so that a Windows line end becomes one space and not two.
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// What the shared field list leaves out: a column's own DEFAULT and the expression of a
// computed column.
const QStringList& columnExtrasSql() {
    // A computed column whose source text is missing yields '(NULL)', so that computed() still
    // recognises it and it is not taken for a stored one.
    static const QStringList sql{
        QStringLiteral("SELECT RF.RDB$FIELD_NAME FIELD_NAME, RF.RDB$DEFAULT_SOURCE OWN_DEFAULT,"),
        QStringLiteral("IIF(F.RDB$COMPUTED_BLR IS NULL, NULL, COALESCE(F.RDB$COMPUTED_SOURCE, '(NULL)')) "
                       "COMPUTED_SOURCE, COALESCE(F.RDB$DIMENSIONS, 0) DIMENSIONS"),
        QStringLiteral(
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
        QStringLiteral("WHERE RF.RDB$RELATION_NAME = :tname")};
    return sql;
}

// "[1:12]" of an array column's source, read from the catalogue.
QString arrayBounds(const QString& source, const QString& databaseName) {
    Query q(QStringLiteral("q_arraybounds"), databaseName);
    q.setSql(QStringList{QStringLiteral("SELECT RDB$LOWER_BOUND LOWER_BOUND, RDB$UPPER_BOUND UPPER_BOUND"),
                         QStringLiteral("FROM RDB$FIELD_DIMENSIONS WHERE RDB$FIELD_NAME = :f"),
                         QStringLiteral("ORDER BY RDB$DIMENSION")});
    q.paramByName(QStringLiteral("f")).setValue(source);
    q.open();
    QList<std::pair<int, int>> dims;
    for (q.first(); !q.eof(); q.next())
        dims.append({intOf(q, "LOWER_BOUND"), intOf(q, "UPPER_BOUND")});
    q.close();
    // An array without dimension rows gets a placeholder, because isArray() tests for non-empty
    // bounds and the column must not pass as comparable.
    return dims.isEmpty() ? QStringLiteral("[1:1]") : arrayDimensionsText(dims);
}

} // namespace

// VARYING and TEXT are the catalogue's names for VARCHAR and CHAR.
bool IbColumn::isCharacter() const {
    return type.typeName == QLatin1String("VARYING") || type.typeName == QLatin1String("TEXT");
}

int IbColumn::characterLength() const {
    if (!isCharacter())
        return 0;
    // Falls back to the storage length when the type carries no character length.
    return type.characterLength > 0 ? type.characterLength : type.storeLength;
}

QString IbColumn::typeOrDomain() const {
    return onDomain() ? sqlName(source) : ibColumnTypeText(type, false);
}

// The name must match the catalogue's spelling exactly. The pointer leads into columns, so it is
// valid only while the table exists and that list is not changed.
const IbColumn* IbTable::column(const QString& name) const {
    for (const IbColumn& c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The name is bound as a value and compared as stored: "orders" does not find a table held as
// ORDERS.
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

// The passes depend on each other: the later ones look up columns by name or need the source and
// type name that the first one stored.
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
            // Holds the default of the field source for now, whether that is a domain or not; the
            // type pass below clears it for columns without a domain.
            c.domainDefault = oneLine(textOf(q, "FIELD_DEFAULT_SOURCE"));
            t.columns << c;
        }
    }
    // An unknown table leaves here with exists false, and the remaining queries are not run.
    if (t.columns.isEmpty())
        return t;
    t.exists = true;

    // The second query has no ORDER BY, so its rows are matched by name and not by position.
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
            // The bounds take a query of their own, run only for array columns; they are stored
            // under the field source, not under the column name.
            if (intOf(q, "DIMENSIONS") > 0)
                c.arrayBounds = arrayBounds(c.source, databaseName);
        }
    }
    for (IbColumn& c : t.columns) {
        // Replaces the whole type; the type name from the first pass is an input to it.
        c.type = readIbFieldType(c.source, c.type.typeName, databaseName);
        if (c.onDomain())
            c.domainNotNull = DomainIsNotNull(c.source, databaseName);
        else
            c.domainDefault.clear(); // the column's own type: its default is the column's
    }

    // This is a reference to a query that outlives the function, so it is closed by hand after the
    // loop. A table without a primary key leaves both the constraint name and the field list
    // empty.
    Query& keys = catalogQueryOn(QStringLiteral("q_IBtablekeys"), databaseName);
    keys.paramByName(QStringLiteral("pkeytype")).setValue(QStringLiteral("PRIMARY KEY"));
    keys.paramByName(QStringLiteral("ptable")).setValue(table);
    keys.open();
    for (keys.first(); !keys.eof(); keys.next()) {
        // Each row repeats the constraint's name and adds one field, so a key of two columns sets
        // the name twice and lists two fields.
        t.keyConstraint = textOf(keys, "RDB$CONSTRAINT_NAME");
        t.keyFields << textOf(keys, "RDB$FIELD_NAME");
    }
    keys.close();
    return t;
}

// A computed column returns early, since neither a default nor NOT NULL belongs to it. withNotNull
// false lets a column be added to a filled table and get its NOT NULL once the rows have values.
QString ibColumnDefinition(const IbColumn& column, bool withNotNull) {
    if (column.computed())
        return ibComputedDefinition(column);
    QString s = column.typeOrDomain();
    // A domain brings its own dimensions, so the bounds are written only after a plain type, as in
    // "INTEGER [1:12]".
    if (column.isArray() && !column.onDomain())
        s += QLatin1Char(' ') + column.arrayBounds;
    // A domain column gets the domain's default from the domain itself.
    const QString def =
        column.ownDefault.isEmpty() && !column.onDomain() ? column.domainDefault : column.ownDefault;
    if (!def.isEmpty())
        s += QLatin1Char(' ') + def;
    // Firebird's grammar wants DEFAULT before NOT NULL. Only the column's own flag is written;
    // that of a domain comes with the domain.
    if (withNotNull && column.ownNotNull)
        s += QLatin1String(" NOT NULL");
    return s;
}

QString ibComputedDefinition(const IbColumn& column) {
    return QStringLiteral("COMPUTED BY ") + column.computedSource;
}

namespace {
// Writes n as exactly `width` decimal digits at p (n is never wider): a copy binds millions of
// timestamps, and QString::arg with its locale handling cost more than the copy's own work.
char* putDigits(char* p, int64_t n, int width) {
    // Fills from the right, so 7 at width 2 gives "07". The returned pointer is just past the
    // digits, where the caller puts the next separator; no terminating zero is written.
    for (int i = width - 1; i >= 0; --i, n /= 10)
        p[i] = char('0' + n % 10);
    return p + width;
}

// "yyyy-mm-dd hh:mm:ss.ffff" (or the time part alone), to the engine's 1/10,000 s; QTime would
// keep milliseconds only.
QString temporalParamText(DataType type, int64_t v) {
    // The longest form takes 24 characters. The text is not zero-terminated, so its length is
    // taken from p at the end.
    char buf[32];
    char* p = buf;
    int64_t ticks = v;
    if (type == DataType::DateTime) {
        const QDate d = temporal::datePart(v);
        // Four digits can hold neither a sign nor a fifth digit, so such years go through Qt; the
        // time part comes from one nested call with the Time type.
        if (d.year() < 1 || d.year() > 9999) // outside the engine's range: Qt's own form
            return d.toString(QStringLiteral("yyyy-MM-dd ")) +
                   temporalParamText(DataType::Time, temporal::timeTicks(v));
        p = putDigits(p, d.year(), 4);
        *p++ = '-';
        p = putDigits(p, d.month(), 2);
        *p++ = '-';
        p = putDigits(p, d.day(), 2);
        *p++ = ' ';
        ticks = temporal::timeTicks(v);
    }
    // With 10,000 ticks to the second, 36,615,000 ticks are 3661 whole seconds and 5000 ticks
    // over, which gives "01:01:01.5000".
    const int64_t secs = ticks / temporal::ticksPerSecond;
    p = putDigits(p, secs / 3600 % 100, 2);
    *p++ = ':';
    p = putDigits(p, secs / 60 % 60, 2);
    *p++ = ':';
    p = putDigits(p, secs % 60, 2);
    *p++ = '.';
    p = putDigits(p, ticks % temporal::ticksPerSecond, 4);
    return QString::fromLatin1(buf, p - buf);
}
} // namespace

QVariant exactParamValue(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return {};
    // Tested before the type switch, so that an exact number does not reach valueAt() in the
    // default case.
    if (field.isExactNumeric())
        return field.decimalTextAt(row);
    switch (field.dataType()) {
    case DataType::Time:
    case DataType::DateTime:
        return temporalParamText(field.dataType(), field.intAt(row));
    case DataType::Blob:
    case DataType::Bytes: {
        const std::string_view b = field.bytesAt(row);
        // Copies the bytes, so the parameter does not depend on the field's buffer. An empty blob
        // is still a valid QVariant and so stays distinct from NULL.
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
    // Without a colon the index is -1, and in "C:\data.fdb" it is 1: both are local. In
    // "host:data.fdb" it is 4, which means a server.
    return path.indexOf(QLatin1Char(':')) <= 1;
}
