/*
 * Rebuilds the CREATE TABLE text of an existing table from the database catalogue, one line per
 * column. BuildTableScript picks the InterBase or SQL Server builder by the working engine, leaves
 * the statement in the shared query q_sql and can run it there. BuildTableInfo produces a similar
 * text for display together with the field names, choosing by driver name, and for other drivers
 * derives it from the fields of an empty result set. The builders read the column rows first and
 * then ask further catalogue queries about each column.
 */
#include "schema/tablescript.h"

#include "common/altproc.h"
#include "common/sqlnames.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"
#include "schema/ibmetadata.h"
#include "schema/td.h"

namespace {

QString characterSetName(int id, const QString& db) {
    Query& q = catalogQueryOn(QStringLiteral("q_IBCharacterset"), db);
    q.paramByName(QStringLiteral("CHARACTER_SET_ID")).setValue(id);
    q.open();
    // An id the catalogue does not know gives an empty name, which the caller tests before it
    // writes the clause.
    const QString name = q.isEmpty() ? QString() : textOf(q, "CHARACTER_SET_NAME");
    q.close();
    return name;
}

QString collationName(int collation, int characterSet, const QString& db) {
    // Both ids are needed: InterBase numbers collations within their character set, so the same
    // collation id occurs under several sets.
    Query& q = catalogQueryOn(QStringLiteral("q_IBCollation"), db);
    q.paramByName(QStringLiteral("COLLATION_ID")).setValue(collation);
    q.paramByName(QStringLiteral("CHARACTER_SET_ID")).setValue(characterSet);
    q.open();
    const QString name = q.isEmpty() ? QString() : textOf(q, "COLLATION_NAME");
    q.close();
    return name;
}

QString nullableText(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    // NULL and blank text both come back as an empty string, so callers need only isEmpty to learn
    // that there is nothing to write.
    return f->isNull() ? QString() : f->asString().trimmed();
}

struct ColumnExtras {
    QString defaultSource; // the column's own, else its domain's: "DEFAULT 0"
    QString computedSource;
    QString dimensions; // "[1:12, 0:1]"
};

ColumnExtras columnExtras(const QString& table, const QString& field, const QString& source,
                          const QString& db) {
    ColumnExtras e;
    Query& q = catalogQueryOn(QStringLiteral("q_IBcolumnextras"), db);
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.paramByName(QStringLiteral("fname")).setValue(field);
    q.open();
    if (!q.isEmpty()) {
        e.defaultSource = nullableText(q, "COLUMN_DEFAULT");
        // The order matters: a default given on the column overrides the one of its domain, which
        // is read only when the column has none.
        if (e.defaultSource.isEmpty())
            e.defaultSource = nullableText(q, "SOURCE_DEFAULT");
        e.computedSource = nullableText(q, "COMPUTED_SOURCE");
    }
    q.close();
    Query& d = catalogQueryOn(QStringLiteral("q_IBfielddims"), db);
    // Array bounds belong to the column's source, not to the table and field, so this query takes
    // a different key from the one above. A column that is no array yields no rows here.
    d.paramByName(QStringLiteral("fsource")).setValue(source);
    d.open();
    QList<std::pair<int, int>> bounds;
    for (d.first(); !d.eof(); d.next())
        bounds.append({intOf(d, "LOWER_BOUND"), intOf(d, "UPPER_BOUND")});
    d.close();
    e.dimensions = arrayDimensionsText(bounds);
    return e;
}

// "Pk_" and the table name; a table name that needs quotes gets a quoted key name.
QString primaryKeyName(const QString& table) {
    // A name that sqlName leaves unchanged needs no quotes: CUSTOMER gives Pk_CUSTOMER, which
    // InterBase folds to upper case. Inside quotes case is kept, so that branch writes PK_ in
    // capitals itself and quotes prefix and table name together.
    return sqlName(table) == table ? QStringLiteral("Pk_") + table : sqlName(QStringLiteral("PK_") + table);
}

struct IbColumn {
    QString name, source, type;
    int nullFlag, characterSet, collation;
};

bool interBaseScript(const QString& table, const QString& createName, const QString& keyName,
                     const QString& db, bool withPrimaryKey, QStringList& lines,
                     QStringList* fields = nullptr) {
    // Returns false when the catalogue has no columns for the table, and then lines and fields are
    // left as they were. The rows are copied into columns and the query is closed before the loop
    // below starts the helper queries for each column.
    Query& q = catalogQueryOn(QStringLiteral("q_IBtable"), db);
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.open();
    std::vector<IbColumn> columns;
    for (q.first(); !q.eof(); q.next())
        columns.push_back({textOf(q, "FIELD_NAME"), textOf(q, "FIELD_SOURCE"), textOf(q, "FIELD_TYPE"),
                           intOf(q, "NULL_FLAG"), intOf(q, "CHARACTER_SET"), intOf(q, "COLLATION")});
    q.close();
    if (columns.empty())
        return false;
    lines = QStringList{QStringLiteral("CREATE TABLE ") + sqlName(createName) + QStringLiteral(" (")};
    if (fields)
        fields->clear();
    bool first = true;
    for (const auto& c : columns) {
        // The first column has no comma, whatever position number the catalogue gives it.
        QString line = (first ? QStringLiteral(" ") : QStringLiteral(",")) + sqlName(c.name) +
                       QLatin1Char(' ') + ibColumnTypeText(readIbFieldType(c.source, c.type, db));
        first = false;
        // The plain catalogue name goes into fields, while the line holds the form sqlName made of
        // it; callers therefore need not take a quoted name apart.
        if (fields)
            *fields << c.name;
        const ColumnExtras extras = columnExtras(table, c.name, c.source, db);
        if (!extras.dimensions.isEmpty())
            line += QLatin1Char(' ') + extras.dimensions;
        if (!extras.computedSource.isEmpty()) {
            // A computed column has no storage of its own: no default, no NOT NULL.
            QString expression = extras.computedSource;
            if (!expression.startsWith(QLatin1Char('(')))
                expression = QLatin1Char('(') + expression + QLatin1Char(')');
            // The continue also passes over the character set and collation clauses, so the
            // expression is the last thing on a computed column's line.
            lines << line + QStringLiteral(" COMPUTED BY ") + expression;
            continue;
        }
        const QString def =
            extras.defaultSource.isEmpty() ? QString() : QLatin1Char(' ') + extras.defaultSource;
        // A column's own NOT NULL holds even on a nullable domain: the copy must keep it.
        const bool notNull =
            c.nullFlag == 1 || (!c.source.startsWith(QLatin1String("RDB$")) && DomainIsNotNull(c.source, db));
        // InterBase fixes the order of the clauses: character set, default, NOT NULL, collation.
        // Without a character set the default can follow the type at once; otherwise it has to
        // wait for the CHARACTER SET clause below, as in CHARACTER SET WIN1252 DEFAULT 'x' NOT
        // NULL.
        if (c.characterSet == 0)
            line += def;
        if (notNull && c.characterSet == 0)
            line += QStringLiteral(" NOT NULL ");
        if (c.characterSet != 0) {
            const QString set = characterSetName(c.characterSet, db);
            if (!set.isEmpty()) {
                line += QStringLiteral(" CHARACTER SET ") + set + def;
                if (notNull)
                    line += QStringLiteral(" NOT NULL ");
                // Collation 0 is the character set's own default order, so it needs no COLLATE
                // clause.
                if (c.collation != 0) {
                    const QString collation = collationName(c.collation, c.characterSet, db);
                    if (!collation.isEmpty())
                        line += QStringLiteral(" COLLATE ") + collation;
                }
            }
        }
        lines << line;
    }
    if (withPrimaryKey) {
        // The key fields are looked up under the source table, but the constraint is named after
        // keyName. Constraint names must be unique in a database, so a copy beside its original
        // cannot reuse the original's name.
        const PrimaryKeyFields key = GetPrimaryKeyFields(table, db);
        if (!key.list.isEmpty()) {
            // The list is one comma-separated string. It is split so that each field name is
            // quoted by itself; quoting the whole string would turn several fields into one name.
            QStringList keyFields = key.list.split(QLatin1Char(','));
            for (auto& f : keyFields)
                f = sqlName(f);
            lines << QStringLiteral(",Constraint ") + primaryKeyName(keyName) +
                         QStringLiteral(" Primary Key (") + keyFields.join(QLatin1Char(',')) +
                         QLatin1Char(')');
        }
    }
    lines << QStringLiteral(")");
    return true;
}

// One SQL Server column's type and suffixes, shared by the script and the Table Info text.
QString sqlServerColumn(Query& identity, Query& defaults, const QString& table, const QString& name,
                        int userType, int length, int precision, int scale, bool withNumeric, bool nullable,
                        int defaultId) {
    // identity and defaults are passed in so that one pair of queries serves all columns of a
    // table; each is opened with new parameters and closed again here. withNumeric decides whether
    // NUMERIC shows precision and scale: with 10 and 2 it adds (10,2), without it the two numbers
    // are ignored.
    QString line = name + QLatin1Char(' ');
    const QString type = GetSqlServerTypeName(userType);
    line += type;
    if (type == QLatin1String("VARCHAR"))
        line += QStringLiteral("(%1)").arg(length);
    else if (withNumeric && type == QLatin1String("NUMERIC"))
        line += QStringLiteral("(%1,%2)").arg(precision).arg(scale);
    // SQL Server allows IDENTITY only on columns that are not nullable, so nullable ones skip the
    // lookup. For an identity column with seed 1 and increment 1, IDENTITY (1,1) takes the place
    // of Not Null.
    if (!nullable) {
        QparamOpen(identity, {QStringLiteral("ptable"), QStringLiteral("pfield")}, {table, name}, false);
        if (!identity.isEmpty() && intOf(identity, "IDENT") == 1)
            line += QStringLiteral(" IDENTITY (%1,%2)")
                        .arg(identity.fieldByName(QStringLiteral("SEED"))->asString(),
                             identity.fieldByName(QStringLiteral("INKREMENT"))->asString());
        else
            line += QStringLiteral(" Not Null");
        identity.close();
    }
    // An id of 0 means that the column has no default bound to it; any other id is the key to the
    // stored default text.
    if (defaultId > 0) {
        QparamOpen(defaults, {QStringLiteral("pid")}, {defaultId}, false);
        if (!defaults.isEmpty())
            line += QStringLiteral(" DEFAULT ") + defaults.fieldByName(QStringLiteral("TEXT"))->asString();
        defaults.close();
    }
    return line;
}

bool sqlServerScript(const QString& table, const QString& createName, const QString& keyName,
                     const QString& db, bool withPrimaryKey, QStringList& lines) {
    Query& q = catalogQueryOn(QStringLiteral("q_MStabledef"), db);
    QparamOpen(q, {QStringLiteral("ptable")}, {table}, false);
    if (q.isEmpty()) {
        q.close();
        return false;
    }
    struct Col {
        QString name;
        int type, length, precision, scale, nullable, def, order;
    };
    std::vector<Col> cols;
    // As in the InterBase builder, the rows are copied out and the query closed before the
    // identity and default queries run for each column.
    for (q.first(); !q.eof(); q.next())
        cols.push_back({textOf(q, "NAME"), intOf(q, "XUSERTYPE"), intOf(q, "LENGTH"), intOf(q, "XPREC"),
                        intOf(q, "SCALE"), intOf(q, "ISNULLABLE"), intOf(q, "CDEFAULT"),
                        intOf(q, "COLORDER")});
    q.close();
    lines = QStringList{QStringLiteral("CREATE TABLE ") + createName + QStringLiteral(" (")};
    Query& identity = catalogQueryOn(QStringLiteral("q_MSidentity"), db);
    Query& defaults = catalogQueryOn(QStringLiteral("q_MSdefault"), db);
    for (const auto& c : cols)
        lines << (c.order == 1 ? QStringLiteral(" ") : QStringLiteral(",")) +
                     sqlServerColumn(identity, defaults, table, c.name, c.type, c.length, c.precision,
                                     c.scale, true, c.nullable != 0, c.def);
    if (withPrimaryKey) {
        const PrimaryKeyFields key = GetPrimaryKeyFields(table, db);
        if (!key.list.isEmpty())
            lines << QStringLiteral(",Constraint Pk_") + keyName + QStringLiteral(" Primary Key (") +
                         key.list + QLatin1Char(')');
    }
    lines << QStringLiteral(")");
    return true;
}
} // namespace

// Returns false for an engine other than these two and for a table without columns; q_sql then
// keeps its earlier statement. On success q_sql holds the script whether or not it was executed,
// so a caller can show it or run it later.
bool BuildTableScript(const QString& table, const QString& newName, bool execute, const QString& databaseName,
                      bool withPrimaryKey) {
    const QString createName = (!newName.isEmpty() || execute) ? newName : table;
    // The key follows the new name when there is one: copying ORDERS to ORDERS2 gives the key name
    // Pk_ORDERS2, while an empty newName gives Pk_ORDERS.
    const QString keyName = newName.isEmpty() ? table : newName;
    QStringList lines;
    bool built = false;
    switch (workingEngine()) {
    case EngineKind::InterBase:
        built = interBaseScript(table, createName, keyName, databaseName, withPrimaryKey, lines);
        break;
    case EngineKind::SqlServer:
        built = sqlServerScript(table, createName, keyName, databaseName, withPrimaryKey, lines);
        break;
    default:
        return false;
    }
    if (!built)
        return false;
    Query& q = Tdm::instance()->q_sql;
    q.close();
    // Parameter checking goes off before the text is set, because a script may hold colons that
    // mark no parameter, such as the array bounds [1:12].
    q.setParamCheck(false);
    q.setSql(lines);
    if (execute)
        q.execSql();
    return true;
}

// The driver name, not the working engine, chooses the route. probe is touched only on the last
// route, where its previous statement and result are lost; only the InterBase route replaces the
// statement in q_sql.
TableInfo BuildTableInfo(const QString& table, const QString& driverName, Query& probe) {
    TableInfo info;
    if (driverName == QLatin1String("INTRBASE")) {
        // The field names come from the catalogue, not from the lines: a quoted name may hold
        // blanks and small letters.
        if (!interBaseScript(table, table, table, QString(), true, info.lines, &info.fields)) {
            // A table without columns gives an empty TableInfo, and q_sql is not touched.
            info.fields.clear();
            return info;
        }
        Query& q = Tdm::instance()->q_sql; // the statement buffer holds it too, as after BuildTableScript
        q.close();
        q.setParamCheck(false);
        q.setSql(info.lines);
        return info;
    }
    if (driverName == QLatin1String("SQL Server")) {
        Td* d = Td::instance();
        Query& q = d->query(QStringLiteral("q_MStabledef"));
        QparamOpen(q, {QStringLiteral("ptable")}, {table}, false);
        info.lines << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
        Query& identity = d->query(QStringLiteral("q_MSidentity"));
        Query& defaults = d->query(QStringLiteral("q_MSdefault"));
        // Here q stays open while sqlServerColumn uses the other two queries, so those must be
        // separate Query objects. Precision and scale are passed as 0 because withNumeric is
        // false, and no primary key line is added.
        for (q.first(); !q.eof(); q.next()) {
            const QString name = textOf(q, "NAME");
            info.lines << (intOf(q, "COLORDER") == 1 ? QStringLiteral(" ") : QStringLiteral(",")) +
                              sqlServerColumn(identity, defaults, table, name, intOf(q, "XUSERTYPE"),
                                              intOf(q, "LENGTH"), 0, 0, false, intOf(q, "ISNULLABLE") != 0,
                                              intOf(q, "CDEFAULT"));
            info.fields << name;
        }
        q.close();
        info.lines << QStringLiteral(");");
        return info;
    }
    probe.close();
    probe.setParamCheck(false);
    // The condition is never true, so no rows are fetched, yet the open result still describes
    // every field of the table. That works for drivers whose catalogue is not known here.
    probe.setSql(QStringLiteral("Select * From ") + table + QStringLiteral(" where 1=2"));
    probe.open();
    info.lines << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
    for (int i = 0; i < probe.fieldCount(); ++i) {
        const Field* f = probe.field(i);
        info.fields << f->fieldName();
        const QString type = GenericTypeName(f->dataType());
        QString line = PadRight(f->fieldName(), QLatin1Char(' '), 15) + type;
        if (type == QLatin1String("VARCHAR"))
            line += QStringLiteral("(%1)").arg(f->size());
        // The last field closes the statement instead of adding a comma. With three fields, i = 0
        // and 1 end in a comma; at i = 2 the test 3 < 3 fails and the line ends in the closing
        // bracket and semicolon.
        line += i + 1 < probe.fieldCount() ? QStringLiteral(",") : QStringLiteral(");");
        info.lines << line;
    }
    probe.close();
    return info;
}
