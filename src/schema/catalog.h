#pragma once

#include "engine/datatype.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Query;

// Engine kind of the working connection, from its driver name (letter case ignored).
enum class EngineKind { InterBase, SqlServer, Oracle, Other };
EngineKind engineKindOf(const QString& driverName);
EngineKind workingEngine(); // of Tdm's workingEngineKind

struct PrimaryKeyFields {
    int count = 0;
    QString list; // key fields in key order, joined by "," without blanks
};
PrimaryKeyFields GetPrimaryKeyFields(const QString& table, const QString& databaseName = QString());

bool TableExists(const QString& table);

struct FieldDescription {
    bool found = false;
    int length = 0;
    QString typeName = QStringLiteral("nil");
    bool notNull = false;
};
FieldDescription GetFieldInfo(const QString& table, const QString& field);
FieldDescription GetInterBaseFieldInfo(const QString& table, const QString& field, const QString& databaseName);
FieldDescription GetSqlServerFieldInfo(const QString& table, const QString& field);

bool DomainIsNotNull(const QString& domain, const QString& databaseName);

struct IdentityInfo {
    bool isIdentity = false;
    qint64 seed = -1;
    qint64 increment = -1;
};
IdentityInfo GetIdentityInfo(const QString& table, const QString& field);

QString GenericTypeName(DataType type);
QString MapInterBaseTypeName(const QString& typeName);
QString MapCompareTypeName(const QString& typeName);
QString GetSqlServerTypeName(int userType);

// Binds the named parameters (an invalid QVariant binds NULL) and executes (rows affected) or
// opens (record count) the query. -1, after a message, when the lists differ in length.
qint64 QparamOpen(Query& query, const QStringList& names, const QVariantList& values, bool execute);

// The data module's shared catalogue query of that name, closed and bound to the connection of
// the logical name (empty: "d_alap").
Query& catalogQueryOn(const QString& name, const QString& databaseName = QString());

// A catalogue name without the blanks of its fixed-width column.
QString catalogText(const QString& value);

// A column of the current row of a catalogue query: as a number, and as text without blanks.
int intOf(const Query& q, const char* field);
QString textOf(const Query& q, const char* field);

// What RDB$FIELDS says about a column's type.
struct IbFieldType {
    QString typeName;  // RDB$TYPES name: "TEXT", "VARYING", "LONG", "INT64", "BLOB" ...
    int subType = 0;
    int characterLength = 0;
    int storeLength = 0;
    int precision = 0;
    int scale = 0; // zero or negative
    int segmentLength = 0;
};

// The column's real type as DDL: CHAR(n), VARCHAR (n) (a blank before the parenthesis), BIGINT, NUMERIC(p,s) / DECIMAL(p,s),
// BLOB SUB_TYPE n SEGMENT SIZE m; the other types by MapInterBaseTypeName. The one place where
// scripts get their column types from.
QString ibColumnTypeText(const IbFieldType& t, bool blankBeforeLength = true);

// Reads the type of a domain or column source (RDB$FIELDS row) on a connection.
IbFieldType readIbFieldType(const QString& fieldSource, const QString& typeName, const QString& databaseName);
