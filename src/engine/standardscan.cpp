/*
 * Lets SQLite read table files as virtual tables. Connecting reads a file's structure, declares
 * its columns and puts the TableData in the map of the Link, from where virtual tables and cursors
 * share it. vtabFilter makes sure through rowsReady that the rows are read, after which the cursor
 * walks them in memory. A file that fails to read is reported two ways: its text goes to SQLite,
 * and the whole EngineError into the Link, where lastError finds it.
 */
#include "engine/standardcells.h"
#include "engine/standardvtab.h"

namespace standardsql {
namespace {

// SQLite knows only the base part. The iterator has no position until vtabFilter sets it.
struct Cursor : sqlite3_vtab_cursor {
    Rows::const_iterator it;
};

// The module argument as written in CREATE VIRTUAL TABLE: a quoted SQL text.
QString unquotedArgument(const char* arg) {
    QString s = QString::fromUtf8(arg).trimmed();
    if (s.size() >= 2 && s.front() == QLatin1Char('\'') && s.back() == QLatin1Char('\'')) {
        s = s.mid(1, s.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
    }
    return s;
}

int vtabConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* link = static_cast<Link*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("%s", "filetable needs the path of the table file");
        return SQLITE_ERROR;
    }
    const QString name = QString::fromUtf8(argv[2]);
    const QString path = unquotedArgument(argv[3]);
    // Data already known under the name is used again, so that connecting anew does not lose rows
    // read or changed in memory.
    std::shared_ptr<TableData> data = link->tables.value(name.toLower());
    if (!data) {
        // Only the structure now; the rows are read when a statement first uses the table.
        FileTable file;
        try {
            file.readStructure(path);
        } catch (const EngineError& e) {
            // Later statements only hear that there is no such table; lastError then looks up this
            // error by the lower-cased name.
            link->unreadable.insert(name.toLower(), e);
            *err = sqlite3_mprintf("%s", e.message().toUtf8().constData());
            return SQLITE_ERROR;
        }
        data = std::make_shared<TableData>();
        data->name = name;
        data->path = path;
        data->fields = file.fields();
        data->layout = file.layout();
    }
    QStringList columns;
    for (const auto& f : data->fields)
        columns << quotedName(f.name) + QLatin1Char(' ') + declaredType(f);
    const QByteArray ddl =
        QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
    const int rc = sqlite3_declare_vtab(db, ddl.constData());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* vtab = new VTab;
    vtab->link = link;
    vtab->data = data;
    link->tables.insert(name.toLower(), data);
    *out = vtab;
    return SQLITE_OK;
}

int vtabDisconnect(sqlite3_vtab* v) {
    // The cast matters because the base has no virtual destructor. The TableData stays in the Link
    // for the next connect.
    delete static_cast<VTab*>(v);
    return SQLITE_OK;
}

int vtabDestroy(sqlite3_vtab* v) {
    auto* vtab = static_cast<VTab*>(v);
    vtab->link->tables.remove(vtab->data->name.toLower());
    delete vtab;
    return SQLITE_OK;
}

int vtabBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    // Every table is a full scan of rows in memory (a table not read yet counts as a middling one).
    const TableData& t = *static_cast<VTab*>(v)->data;
    // No constraint is taken over from SQLite, so it tests the WHERE conditions itself. The 1
    // added below keeps an empty table from costing nothing.
    const double rows = t.loaded ? double(t.rows.size()) : 1000.0;
    info->estimatedCost = rows + 1;
    info->estimatedRows = sqlite3_int64(rows);
    return SQLITE_OK;
}

int vtabOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new Cursor;
    return SQLITE_OK;
}

int vtabClose(sqlite3_vtab_cursor* c) {
    delete static_cast<Cursor*>(c);
    return SQLITE_OK;
}

TableData& dataOf(sqlite3_vtab_cursor* c) {
    return *static_cast<VTab*>(c->pVtab)->data;
}

int vtabFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    // SQLite can call this many times on one cursor, as for the inner table of a join; each call
    // starts again at the first row.
    if (!rowsReady(static_cast<VTab*>(c->pVtab)))
        return SQLITE_ERROR;
    static_cast<Cursor*>(c)->it = dataOf(c).rows.cbegin();
    return SQLITE_OK;
}

int vtabNext(sqlite3_vtab_cursor* c) {
    ++static_cast<Cursor*>(c)->it;
    return SQLITE_OK;
}

int vtabEof(sqlite3_vtab_cursor* c) {
    return static_cast<Cursor*>(c)->it == dataOf(c).rows.cend();
}

int vtabColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int col) {
    const TableData& t = dataOf(c);
    const Row& row = static_cast<Cursor*>(c)->it->second;
    if (col < 0 || size_t(col) >= row.size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    resultCell(ctx, t.fields[size_t(col)], row[size_t(col)]);
    return SQLITE_OK;
}

// The key of the row is what SQLite hands back when it updates or deletes the row.
int vtabRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(c)->it->first;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    // SQLite calls the three savepoint members only from version 2 on.
    m.iVersion = 2;
    m.xCreate = vtabConnect;
    m.xConnect = vtabConnect;
    m.xBestIndex = vtabBestIndex;
    m.xDisconnect = vtabDisconnect;
    m.xDestroy = vtabDestroy;
    m.xOpen = vtabOpen;
    m.xClose = vtabClose;
    m.xFilter = vtabFilter;
    m.xNext = vtabNext;
    m.xEof = vtabEof;
    m.xColumn = vtabColumn;
    m.xRowid = vtabRowid;
    m.xUpdate = vtabUpdate;
    m.xBegin = vtabBegin;
    m.xSync = vtabSync;
    m.xCommit = vtabCommit;
    m.xRollback = vtabRollback;
    m.xRename = vtabRename;
    m.xSavepoint = vtabSavepoint;
    m.xRelease = vtabRelease;
    m.xRollbackTo = vtabRollbackTo;
    return m;
}

} // namespace

const sqlite3_module& fileTableModule() {
    // SQLite keeps the pointer, so the module has to outlive the connections that use it.
    static const sqlite3_module module = makeModule();
    return module;
}

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quotedText(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

void setError(sqlite3_vtab* vtab, const QString& message) {
    // SQLite frees this text with sqlite3_free, so it must come from sqlite3_mprintf; the %s keeps
    // percent signs in the message from being read as formats.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

bool rowsReady(VTab* vtab) {
    // No exception may pass through SQLite's C code, so an EngineError becomes false here and
    // vtabFilter returns SQLITE_ERROR.
    try {
        ensureRows(*vtab->data);
        return true;
    } catch (const EngineError& e) {
        vtab->link->pending = e;
        setError(vtab, e.message());
        return false;
    }
}

} // namespace standardsql
