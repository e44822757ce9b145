#pragma once

#include "schema/structure.h"

#include <QString>
#include <QStringList>

class IbMetadata;
class Query;

// The Firebird structure script: every object of the database in an order that runs into an empty
// database (collations, domains, functions, generators, exceptions, tables, keys, unique and check
// constraints, indexes, routines, views, triggers, generator values, roles, grants, comments).
// tables: the tables and views to write, in list order. part: the whole script, or the statements
// a restore runs before or after loading the rows.
void writeInterBaseStructure(const QStringList& tables, StructurePart part, QStringList& out);

// The parts that hold PSQL, rights or descriptions, written after the tables.
namespace ibstructure {
// Procedures created with an empty body, so that views and other procedures may use them.
void procedureHeaders(const IbMetadata& meta, QStringList& out);
// The same procedures altered to their real bodies.
void procedureBodies(const IbMetadata& meta, QStringList& out);
// Stored functions the same way: empty bodies first, real ones after (ibstructureroutines.cpp).
void functionHeaders(const IbMetadata& meta, QStringList& out);
void functionBodies(const IbMetadata& meta, QStringList& out);
// Package headers after the standalone routines' headers; bodies after theirs.
void packageHeaders(QStringList& out);
void packageBodies(QStringList& out);

enum class TriggerKind {
    OnTables, // triggers of tables and views, and of database events (connect, transactions)
    OnDdl,    // triggers on DDL statements: last, or they would fire on the script's own DDL
};
void triggers(QStringList& out, TriggerKind kind);
// Current values of the generators and of the identity columns of the tables written.
void generatorValues(const QStringList& tables, QStringList& out);
void roles(QStringList& out);
void grants(QStringList& out);
// User collations and changed default collations of character sets (ibstructureextras.cpp).
void collations(QStringList& out);
// COMMENT ON for every object that has a description.
void comments(QStringList& out);
// The column name padded so that types line up, always followed by at least one blank.
QString paddedName(const QString& name);
// A routine parameter's declaration: type, domain or TYPE OF, NOT NULL, COLLATE, default. q holds
// FIELD_SOURCE, MECHANISM, RELATION_NAME, FIELD_NAME, NULL_FLAG, COLLATION and DEFAULT_SOURCE.
QString parameterDeclaration(const IbMetadata& meta, const Query& q, bool withDefault = true);
// A stored text as script lines, without the CR of CR LF line ends.
QStringList sourceLines(QString text);
extern const char* const kTerm;
extern const char* const kTermBack;
} // namespace ibstructure
