#pragma once

#include "engine/standardtables.h"

// The SQLite virtual table module over the folder's table files: reading and scanning in
// standardscan.cpp, changing rows and transactions in standardwrite.cpp.
namespace standardsql {

inline constexpr char moduleName[] = "filetable";

struct VTab : sqlite3_vtab {
    Link* link = nullptr;
    std::shared_ptr<TableData> data;
};

// The module, with the connection's Link as its client data.
const sqlite3_module& fileTableModule();

// Names and texts as SQL literals.
QString quotedName(const QString& name);
QString quotedText(const QString& text);

// The message SQLite reports for a failed call of the table.
void setError(sqlite3_vtab* vtab, const QString& message);
// Reads the rows of the table behind vtab unless they are read; false, with the error set, when
// that fails.
bool rowsReady(VTab* vtab);

// The module's callbacks that change rows and carry transactions.
int vtabUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* newRowid);
int vtabBegin(sqlite3_vtab* v);
int vtabSync(sqlite3_vtab* v);
int vtabCommit(sqlite3_vtab* v);
int vtabRollback(sqlite3_vtab* v);
int vtabRename(sqlite3_vtab* v, const char*);
int vtabSavepoint(sqlite3_vtab* v, int n);
int vtabRelease(sqlite3_vtab* v, int n);
int vtabRollbackTo(sqlite3_vtab* v, int n);

} // namespace standardsql
