#pragma once

#include "engine/standardtables.h"

// Values between SQLite and the rows of a table file, in the field's own terms.
namespace standardsql {

// Texts of the tables compare and sort in Hungarian order (á sorts with a, cs after c, ö after
// o), as the tables' users read them.
inline constexpr char collationName[] = "HU";

// A value given by SQL, as the field keeps it; nullopt with *why when it does not fit.
std::optional<Cell> toCell(const FieldDef& f, sqlite3_value* v, QString* why);
// A cell of a row as SQL reads it.
void resultCell(sqlite3_context* ctx, const FieldDef& f, const Cell& c);
// The declared type gives SQLite the column's affinity: texts compare as texts, numbers as
// numbers, dates as their ISO text.
QString declaredType(const FieldDef& f);

} // namespace standardsql
