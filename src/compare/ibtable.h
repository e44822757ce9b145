#pragma once

#include "schema/catalog.h"
#include "schema/ibmetadata.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Field;

// What the Firebird catalogue says about one column of a table, read on a named connection.
struct IbColumn {
    QString name; // as the catalogue holds it
    int position = 0;
    QString source; // RDB$FIELD_SOURCE: a user domain unless it begins with "RDB$"
    IbFieldType type;
    QString ownDefault;    // the column's own DEFAULT clause ("DEFAULT 0"), empty when none
    QString domainDefault; // the domain's DEFAULT clause
    bool ownNotNull = false;
    bool domainNotNull = false;
    QString computedSource; // the expression of a COMPUTED BY column, empty otherwise
    QString arrayBounds;    // "[1:12]" of an array column, empty otherwise

    bool onDomain() const { return !source.startsWith(QLatin1String("RDB$")); }
    bool computed() const { return !computedSource.isEmpty(); }
    // An array's elements come back as NULL and no SQL text writes one: rows cannot compare it.
    bool isArray() const { return !arrayBounds.isEmpty(); }
    bool comparable() const { return !computed() && !isArray(); }
    bool notNull() const { return ownNotNull || domainNotNull; }
    bool hasDefault() const { return !ownDefault.isEmpty() || !domainDefault.isEmpty(); }
    bool isCharacter() const;
    int characterLength() const; // declared characters of a CHAR / VARCHAR column, else 0
    // The domain name, or the real type of the column (CHAR(n), NUMERIC(p,s), BIGINT ...).
    QString typeOrDomain() const;
};

struct IbTable {
    bool exists = false;
    QVector<IbColumn> columns; // in position order
    QStringList keyFields;     // primary key fields in key order
    QString keyConstraint;     // the primary key constraint's name

    const IbColumn* column(const QString& name) const;
};

// True when the connection of that logical name has a table or view of the name.
bool ibRelationExists(const QString& table, const QString& databaseName);

// Reads the columns and the primary key of a table; exists is false when it has no columns.
IbTable readIbTable(const QString& table, const QString& databaseName);

// A column as written in CREATE TABLE and ADD: type or domain, then its DEFAULT (the column's own,
// else the domain's, which a domain column takes from the domain anyway), then NOT NULL when the
// column itself carries it. withNotNull false leaves out the NOT NULL.
QString ibColumnDefinition(const IbColumn& column, bool withNotNull = true);

// "COMPUTED BY (<expression>)" on one line.
QString ibComputedDefinition(const IbColumn& column);

// A name the engine made up for a constraint ("INTEG_12"): not worth carrying to another database
// (isEngineConstraintName of the structure scripts; an empty name is no name to carry either).
inline bool isUnnamedOrEngineConstraint(const QString& name) {
    return name.isEmpty() || isEngineConstraintName(name);
}

// A value of a result column as a parameter that the server stores exactly as read: exact
// numbers as decimal text (not through double), times and timestamps as text with their
// 1/10,000 s, binary blobs as bytes. NULL is an invalid QVariant.
QVariant exactParamValue(const Field& field, qsizetype row);

// A file path for the embedded engine, not "host:path" or "host/port:path".
bool isLocalDatabasePath(const QString& path);
