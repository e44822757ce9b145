#pragma once

#include <QString>
#include <QStringList>

class IbMetadata;

// The Firebird structure script: every object of the database in an order that runs into an empty
// database (domains, functions, generators, exceptions, tables, keys, unique and check
// constraints, indexes, procedures, views, triggers, generator values, roles and grants).
// tables: the tables and views to write, in list order.
void writeInterBaseStructure(const QStringList& tables, QStringList& out);

// The parts that hold PSQL or rights, written after the tables (ibstructurecode.cpp).
namespace ibstructure {
// Procedures created with an empty body, so that views and other procedures may use them.
void procedureHeaders(const IbMetadata& meta, QStringList& out);
// The same procedures altered to their real bodies.
void procedureBodies(const IbMetadata& meta, QStringList& out);
void triggers(QStringList& out);
// Current values of the generators and of the identity columns of the tables written.
void generatorValues(const QStringList& tables, QStringList& out);
void rolesAndGrants(QStringList& out);
// The column name padded so that types line up, always followed by at least one blank.
QString paddedName(const QString& name);
} // namespace ibstructure
