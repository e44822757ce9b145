#pragma once

#include "schema/catalog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// One RDB$FIELDS row: a user domain or the hidden source (RDB$nnn) of a column or parameter.
struct IbFieldSource {
    QString name;
    IbFieldType type;
    int characterSet = -1; // -1: no character set (not a text type)
    int collation = 0;
    bool notNull = false;
    QString computedSource;                // "(A*B)" for a COMPUTED BY column
    QString validationSource;              // "CHECK (VALUE > 0)" for a domain
    QString defaultSource;                 // "DEFAULT 0"
    QList<std::pair<int, int>> dimensions; // array bounds, lower and upper, in order

    bool isUserDomain() const { return !name.startsWith(QLatin1String("RDB$")); }
};

// What the Firebird catalogue says about types, character sets and collations, read once for a
// whole script and looked up in memory for every column, parameter and domain.
class IbMetadata {
public:
    explicit IbMetadata(const QString& databaseName = QString());

    const IbFieldSource* source(const QString& name) const;
    QString characterSetName(int id) const;
    QString collationName(int characterSet, int collation) const;
    const QString& databaseCharacterSet() const { return m_databaseCharset; }

    // The type as DDL: "VARCHAR(10)", "INTEGER [1:4, 0:2]", and with withCharacterSet the
    // " CHARACTER SET X" of a text type whose set is not the database's default.
    QString typeText(const IbFieldSource& s, bool blankBeforeLength, bool withCharacterSet) const;
    // " COLLATE X" for a collation other than its character set's default, else "".
    QString collateClause(int characterSet, int collation) const;

private:
    QHash<QString, IbFieldSource> m_sources;
    QHash<int, QString> m_charsets;
    QHash<qint64, QString> m_collations; // characterSet << 16 | collation
    QString m_databaseCharset;
};

// "[1:4, 0:2]" of an array column; "" for others.
QString arrayDimensionsText(const QList<std::pair<int, int>>& dimensions);

// True for constraint names the engine made up (INTEG_12, RDB$PRIMARY5, RDB$FOREIGN9 ...): a new
// database makes its own, and the same name may already be taken there.
bool isEngineConstraintName(const QString& name);
