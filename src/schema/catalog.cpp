/*
 * Looks up tables, keys, columns and column types in the system catalogue, picking the query by
 * the kind of the working engine, and turns the results into plain structs or DDL text. Lookups
 * that go through catalog() follow one path: fetch a shared query object by name, bind its
 * parameters, open, read, close. Because Tdm hands out the same object for a name, values are
 * copied out before the close, and a reference must not be kept across another call that takes the
 * same query.
 */
#include "schema/catalog.h"

#include "common/interaction.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {
QString dbOrDefault(const QString& name) { return name.isEmpty() ? QStringLiteral("d_alap") : name; }

// Callers that leave out databaseName go to "d_alap", which also replaces the connection an
// earlier user of the shared query had set.
Query& catalog(const QString& name, const QString& databaseName = QString()) {
    return catalogQueryOn(name, databaseName);
}

} // namespace

Query& catalogQueryOn(const QString& name, const QString& databaseName) {
    Query& q = Tdm::instance()->query(name);
    // The object is shared, so it may still be open from an earlier caller; it is closed before
    // its connection is changed.
    q.close();
    q.setDatabaseName(dbOrDefault(databaseName));
    return q;
}

// Narrows a 64-bit value to int, which suits lengths, flags and type codes. GetIdentityInfo reads
// seed and increment without it to keep their full range.
int intOf(const Query& q, const char* field) { return int(q.fieldByName(QString::fromLatin1(field))->asLargeInt()); }

QString textOf(const Query& q, const char* field) {
    return catalogText(q.fieldByName(QString::fromLatin1(field))->asString());
}

QString catalogText(const QString& value) {
    qsizetype n = value.size();
    // Strips trailing blanks only: "ID   " gives "ID", leading blanks stay, and a value of nothing
    // but blanks gives an empty string.
    while (n > 0 && value[n - 1] == QLatin1Char(' '))
        --n;
    return value.left(n);
}

EngineKind engineKindOf(const QString& driverName) {
    const QString upper = driverName.toUpper();
    if (upper == QLatin1String("INTRBASE"))
        return EngineKind::InterBase;
    if (upper == QLatin1String("SQL SERVER"))
        return EngineKind::SqlServer;
    // A prefix is enough here, so "Oracle8" counts as well, while the two names above must match
    // in full.
    if (upper.startsWith(QLatin1String("ORACLE")))
        return EngineKind::Oracle;
    return EngineKind::Other;
}

EngineKind workingEngine() { return engineKindOf(Tdm::instance()->workingEngineKind); }

PrimaryKeyFields GetPrimaryKeyFields(const QString& table, const QString& databaseName) {
    PrimaryKeyFields r;
    QStringList names;
    switch (workingEngine()) {
    case EngineKind::SqlServer: {
        // The primary key's index is expected under the name PK_<table>.
        Query& q = catalog(QStringLiteral("q_MSsysindex"));
        q.paramByName(QStringLiteral("PTABLE")).setValue(table);
        q.paramByName(QStringLiteral("pindexname")).setValue(QStringLiteral("PK_") + table);
        q.open();
        // Names are collected in the order the rows arrive; nothing here sorts them, so the key
        // order has to come from the query.
        for (q.first(); !q.eof(); q.next())
            names << textOf(q, "NAME");
        q.close();
        break;
    }
    case EngineKind::InterBase: {
        Query& q = catalog(QStringLiteral("q_IBtablekeys"), databaseName);
        q.paramByName(QStringLiteral("pkeytype")).setValue(QStringLiteral("PRIMARY KEY"));
        q.paramByName(QStringLiteral("ptable")).setValue(table);
        q.open();
        for (q.first(); !q.eof(); q.next())
            names << textOf(q, "RDB$FIELD_NAME");
        q.close();
        break;
    }
    // Other engines end with count 0 and an empty list, the same result as a table without a
    // primary key.
    default:
        break;
    }
    r.count = int(names.size());
    r.list = names.join(QLatin1Char(','));
    return r;
}

bool TableExists(const QString& table) {
    // Set by each case that reaches the shared code at the bottom; the Other case returns from
    // inside the switch, so name is not null there.
    const char* name = nullptr;
    switch (workingEngine()) {
    case EngineKind::InterBase: name = "q_TableExists"; break;
    case EngineKind::Oracle: name = "q_OraTableExists"; break;
    case EngineKind::SqlServer: name = "q_MSTableExists"; break;
    case EngineKind::Other: {
        // No catalogue: a table exists when it can be opened. The table name becomes part of the
        // statement's text here, so only a plain or quoted identifier is tried.
        static const QRegularExpression identifier(
            QStringLiteral("^([A-Za-z0-9_$.#]+|\"[^\"]+\"|`[^`]+`|\\[[^\\]]+\\])$"));
        // An unquoted name with a blank in it fails the match and is reported as not existing,
        // without a statement being sent.
        if (!identifier.match(table).hasMatch())
            return false;
        Query q(QStringLiteral("q_probe"));
        // A colon inside a quoted name is part of the name here, not the start of a parameter.
        q.setParamCheck(false);
        // The condition is never true, so opening the query tests the table without fetching its
        // rows.
        q.setSql(QStringLiteral("Select * from ") + table + QStringLiteral(" where 1=2"));
        try {
            q.open();
            q.close();
            return true;
        } catch (const EngineError&) {
            // An EngineError is read as "does not exist", whatever its cause.
            return false;
        }
    }
    }
    Query& q = catalog(QString::fromLatin1(name));
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.open();
    const bool exists = q.field(0)->asLargeInt() > 0;
    q.close();
    return exists;
}

FieldDescription GetFieldInfo(const QString& table, const QString& field) {
    switch (workingEngine()) {
    case EngineKind::InterBase: return GetInterBaseFieldInfo(table, field, QString());
    case EngineKind::SqlServer: return GetSqlServerFieldInfo(table, field);
    // Engines without a lookup return the defaults: found is false and typeName is "nil".
    default: return {};
    }
}

FieldDescription GetInterBaseFieldInfo(const QString& table, const QString& field, const QString& databaseName) {
    FieldDescription d;
    Query& q = catalog(QStringLiteral("q_IBfield"), databaseName);
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.paramByName(QStringLiteral("fname")).setValue(field);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return d;
    }
    d.found = true;
    d.length = intOf(q, "FIELD_LENGTH");
    d.typeName = MapInterBaseTypeName(textOf(q, "FIELD_TYPE"));
    const QString source = textOf(q, "FIELD_SOURCE");
    const bool nullFlag = intOf(q, "NULL_FLAG") == 1;
    // The row's values are copied by now, so the query can be closed before DomainIsNotNull opens
    // another one.
    q.close();
    d.notNull = source.startsWith(QLatin1String("RDB$")) ? nullFlag : DomainIsNotNull(source, databaseName);
    return d;
}

FieldDescription GetSqlServerFieldInfo(const QString& table, const QString& field) {
    FieldDescription d;
    Query& q = catalog(QStringLiteral("q_MStablefield"));
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.paramByName(QStringLiteral("fname")).setValue(field);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return d;
    }
    d.found = true;
    d.length = intOf(q, "LENGTH");
    const int type = intOf(q, "XTYPE");
    // The opposite sense of NULL_FLAG in the InterBase lookup: 0 means the column refuses nulls.
    d.notNull = intOf(q, "ISNULLABLE") == 0;
    q.close();
    // The type name needs a second catalogue query, so it is fetched from the saved number after
    // this one is closed.
    d.typeName = GetSqlServerTypeName(type);
    return d;
}

bool DomainIsNotNull(const QString& domain, const QString& databaseName) {
    Query& q = catalog(QStringLiteral("q_IBdomain"), databaseName);
    q.paramByName(QStringLiteral("domainname")).setValue(domain);
    q.open();
    // The empty test comes first so that no field is read without a row; an unknown domain counts
    // as nullable.
    const bool notNull = !q.isEmpty() && intOf(q, "NULL_FLAG") == 1;
    q.close();
    return notNull;
}

IdentityInfo GetIdentityInfo(const QString& table, const QString& field) {
    IdentityInfo r;
    if (workingEngine() != EngineKind::SqlServer)
        return r;
    Query& q = catalog(QStringLiteral("q_MSidentity"));
    q.paramByName(QStringLiteral("ptable")).setValue(table);
    q.paramByName(QStringLiteral("pfield")).setValue(field);
    q.open();
    // Without a row, or with IDENT other than 1, seed and increment stay at -1. A real identity
    // can use -1 too, so test isIdentity and not the numbers.
    if (!q.isEmpty() && intOf(q, "IDENT") == 1) {
        r.isIdentity = true;
        r.seed = q.fieldByName(QStringLiteral("SEED"))->asLargeInt();
        r.increment = q.fieldByName(QStringLiteral("INKREMENT"))->asLargeInt();
    }
    q.close();
    return r;
}

// Several types share one name, Word and Largeint both giving INTEGER for example, so the result
// cannot be mapped back to a DataType.
QString GenericTypeName(DataType type) {
    switch (type) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
        return QStringLiteral("VARCHAR");
    case DataType::Smallint: return QStringLiteral("SMALLINT");
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        return QStringLiteral("INTEGER");
    case DataType::Boolean: return QStringLiteral("BOOLEAN");
    case DataType::Float: return QStringLiteral("FLOAT");
    case DataType::Blob:
    case DataType::Memo:
    case DataType::FmtMemo:
        return QStringLiteral("MEMO");
    default: return QStringLiteral("Unknown");
    }
}

// Turns catalogue type names into the words DDL uses; a name not listed here comes back unchanged.
QString MapInterBaseTypeName(const QString& typeName) {
    if (typeName == QLatin1String("VARYING"))
        return QStringLiteral("VARCHAR");
    if (typeName == QLatin1String("LONG"))
        return QStringLiteral("INTEGER");
    if (typeName == QLatin1String("SHORT"))
        return QStringLiteral("SMALLINT");
    if (typeName == QLatin1String("DOUBLE"))
        return QStringLiteral("DOUBLE PRECISION");
    return typeName;
}

// Differs from MapInterBaseTypeName in DOUBLE, which stays as it is here, so the two cannot
// replace each other.
QString MapCompareTypeName(const QString& typeName) {
    if (typeName == QLatin1String("VARYING"))
        return QStringLiteral("VARCHAR");
    if (typeName == QLatin1String("LONG"))
        return QStringLiteral("INTEGER");
    if (typeName == QLatin1String("SHORT"))
        return QStringLiteral("SMALLINT");
    return typeName; // FLOAT, BLOB, DOUBLE and the rest stay as they are
}

QString GetSqlServerTypeName(int userType) {
    Query& q = catalog(QStringLiteral("q_MStype"));
    q.paramByName(QStringLiteral("pxusertype")).setValue(userType);
    q.open();
    const QString name = q.isEmpty() ? QStringLiteral("Unknown") : textOf(q, "NAME").toUpper();
    q.close();
    return name;
}

qint64 QparamOpen(Query& query, const QStringList& names, const QVariantList& values, bool execute) {
    // Tested before the query is touched: on a mismatch it keeps its state and its parameter
    // values.
    if (names.size() != values.size()) {
        ui().information(QCoreApplication::translate(
                             "Schema", "QparamOpen hiba, paraméter tömbök eltérő méretűek, Query=") +
                         query.name());
        return -1;
    }
    query.close();
    for (qsizetype i = 0; i < names.size(); ++i) {
        Param& p = query.paramByName(names[i]);
        // A null QVariant is treated like an invalid one: the parameter is cleared as a String,
        // whatever type the column has.
        if (values[i].isValid() && !values[i].isNull())
            p.setValue(values[i]);
        else
            p.clear(DataType::String);
    }
    if (execute)
        return query.execSql();
    query.open();
    return query.recordCount();
}

QString ibColumnTypeText(const IbFieldType& t, bool blankBeforeLength) {
    const QString& n = t.typeName;
    const bool scaled = t.scale < 0;
    // Exact numerics are stored as scaled integers, and in older dialects the large ones as
    // DOUBLE. A floating type therefore counts as NUMERIC only when it has a scale; otherwise it
    // falls through to the name mapping.
    if (n == QLatin1String("SHORT") || n == QLatin1String("LONG") || n == QLatin1String("INT64") ||
        ((n == QLatin1String("DOUBLE") || n == QLatin1String("D_FLOAT")) && scaled)) {
        if (scaled || t.subType == 1 || t.subType == 2) {
            int precision = t.precision;
            // Without a stored precision, the number of decimal digits the storage type can always
            // hold is used: LONG with scale -2 and subType 0 gives NUMERIC(9,2).
            if (precision <= 0)
                precision = n == QLatin1String("SHORT") ? 4 : n == QLatin1String("LONG") ? 9 : 18;
            return QStringLiteral("%1(%2,%3)")
                .arg(t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision)
                .arg(-t.scale);
        }
        // Unscaled SHORT and LONG have no return here; they fall through to MapInterBaseTypeName
        // at the end and become SMALLINT and INTEGER.
        if (n == QLatin1String("INT64"))
            return QStringLiteral("BIGINT");
    }
    // The character length wins when it is set, the store length is the fallback: 20 and 80 give
    // VARCHAR (20), 0 and 80 give VARCHAR (80).
    if (n == QLatin1String("VARYING"))
        return QStringLiteral("VARCHAR%1(%2)").arg(blankBeforeLength ? QStringLiteral(" ") : QString()).arg(t.characterLength > 0 ? t.characterLength : t.storeLength);
    if (n == QLatin1String("TEXT"))
        return QStringLiteral("CHAR(%1)").arg(t.characterLength > 0 ? t.characterLength : t.storeLength);
    // A missing segment length becomes 80, so subType 1 with segment length 0 gives BLOB SUB_TYPE
    // 1 SEGMENT SIZE 80.
    if (n == QLatin1String("BLOB"))
        return QStringLiteral("BLOB SUB_TYPE %1 SEGMENT SIZE %2").arg(t.subType).arg(t.segmentLength > 0 ? t.segmentLength : 80);
    return MapInterBaseTypeName(n);
}

// The type name is the caller's and only the numbers are read. A source without a row leaves them
// at zero, which ibColumnTypeText takes as unscaled and without a known precision.
IbFieldType readIbFieldType(const QString& fieldSource, const QString& typeName, const QString& databaseName) {
    IbFieldType t;
    t.typeName = typeName;
    Query& q = catalog(QStringLiteral("q_IBfieldtype"), databaseName);
    q.paramByName(QStringLiteral("fsource")).setValue(fieldSource);
    q.open();
    if (!q.isEmpty()) {
        t.subType = intOf(q, "FIELD_SUB_TYPE");
        t.characterLength = intOf(q, "FIELD_LENGTH");
        t.storeLength = intOf(q, "FIELD_STORE");
        t.precision = intOf(q, "FIELD_PRECISION");
        t.scale = intOf(q, "FIELD_SCALE");
        t.segmentLength = intOf(q, "SEGMENT_LENGTH");
    }
    q.close();
    return t;
}
