#include "engine/errormap.h"
#include "engine/standardcells.h"
#include "engine/standardvtab.h"

#include <QDir>
#include <algorithm>

namespace standardsql {
namespace {

// The new values of a row, or the failing SQLite code with the error set.
int rowFromValues(VTab* vtab, sqlite3_value** values, Row& row) {
    const TableData& t = *vtab->data;
    row.reserve(t.fields.size());
    for (size_t c = 0; c < t.fields.size(); ++c) {
        QString why;
        std::optional<Cell> cell = toCell(t.fields[c], values[c], &why);
        if (!cell) {
            vtab->link->pending =
                engineError(EngineCondition::RequiredValue, 0, QStringLiteral("%1: %2").arg(t.name, why));
            setError(vtab, why);
            return SQLITE_CONSTRAINT;
        }
        row.push_back(std::move(*cell));
    }
    return SQLITE_OK;
}

// Autoinc fields: a new row without a value gets the next number; a number given moves the
// counter on. Paradox keeps one counter for the table, Visual FoxPro one per field with its own
// step.
void numberAutoIncrements(TableData& t, Row& row, bool insert) {
    const bool paradox = t.layout.paradox;
    for (size_t c = 0; c < t.layout.columns.size() && c < row.size(); ++c) {
        FileTableLayout::Column& column = t.layout.columns[c];
        if (!column.autoIncrement)
            continue;
        if (insert && std::holds_alternative<std::monostate>(row[c])) {
            row[c] = paradox ? ++t.lastAutoIncrement : column.nextAutoIncrement;
            if (!paradox)
                column.nextAutoIncrement += column.autoIncrementStep;
        } else if (const auto* given = std::get_if<int64_t>(&row[c])) {
            t.lastAutoIncrement = std::max(t.lastAutoIncrement, *given);
            if (!paradox)
                column.nextAutoIncrement =
                    std::max(column.nextAutoIncrement, *given + column.autoIncrementStep);
        }
    }
}

// Files the key of a keyed table's new or changed row; false, with the error set, when another
// row has that key.
bool takeKey(VTab* vtab, const Row& row, bool insert, int64_t oldRowid, int64_t rowid) {
    TableData& t = *vtab->data;
    const int keyFields = t.layout.primaryKeyFields;
    std::string key = keyOf(row, keyFields);
    const auto other = t.keys.find(key);
    if (other != t.keys.end() && (insert || other->second != oldRowid)) {
        QStringList names;
        for (int c = 0; c < keyFields; ++c)
            names << t.fields[size_t(c)].name;
        const QString why = QStringLiteral("Key violation in %1: a row with the same %2 already exists.")
                                .arg(t.name, names.join(QStringLiteral(", ")));
        vtab->link->pending = engineError(EngineCondition::DuplicateKey, 0, why);
        setError(vtab, why);
        return false;
    }
    if (!insert)
        forgetKey(t, oldRowid);
    t.keys[std::move(key)] = rowid;
    return true;
}

void deleteRow(TableData& t, int64_t rowid) {
    const auto old = t.rows.find(rowid);
    if (old != t.rows.end()) {
        remember(t, rowid);
        if (t.layout.primaryKeyFields > 0)
            forgetKey(t, rowid);
        t.rows.erase(old);
    }
    t.dirty = true;
}

} // namespace

int vtabUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto* vtab = static_cast<VTab*>(v);
    TableData& t = *vtab->data;
    if (!t.layout.readOnlyReason.isEmpty()) {
        const QString why =
            QStringLiteral("Table %1 cannot be changed here: %2.").arg(t.name, t.layout.readOnlyReason);
        vtab->link->pending = engineError(EngineCondition::InvalidParameter, 0, why);
        setError(v, why);
        return SQLITE_READONLY;
    }
    if (!rowsReady(vtab))
        return SQLITE_ERROR;
    const int keyFields = t.layout.primaryKeyFields;
    if (keyFields > 0)
        ensureKeys(t);
    if (argc == 1) {
        deleteRow(t, sqlite3_value_int64(argv[0]));
        return SQLITE_OK;
    }
    Row row;
    if (const int rc = rowFromValues(vtab, argv + 2, row); rc != SQLITE_OK)
        return rc;
    const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    numberAutoIncrements(t, row, insert);
    int64_t rowid = sqlite3_value_type(argv[1]) == SQLITE_NULL ? t.nextRowid : sqlite3_value_int64(argv[1]);
    const int64_t oldRowid = insert ? 0 : sqlite3_value_int64(argv[0]);
    if (insert && t.rows.count(rowid)) {
        setError(v, QStringLiteral("Row %1 of %2 already exists").arg(rowid).arg(t.name));
        return SQLITE_CONSTRAINT;
    }
    if (keyFields > 0 && !takeKey(vtab, row, insert, oldRowid, rowid))
        return SQLITE_CONSTRAINT;
    if (!insert) {
        remember(t, oldRowid);
        if (oldRowid != rowid) {
            t.rows.erase(oldRowid);
            remember(t, rowid);
        }
    } else {
        remember(t, rowid);
    }
    t.rows[rowid] = std::move(row);
    t.nextRowid = std::max(t.nextRowid, rowid + 1);
    *newRowid = rowid;
    t.dirty = true;
    return SQLITE_OK;
}

int vtabBegin(sqlite3_vtab* v) {
    TableData& t = *static_cast<VTab*>(v)->data;
    t.journal.clear();
    t.dirty = false;
    t.savepoints.clear();
    t.prepared.reset();
    return SQLITE_OK;
}

// Committing writes every changed table in two steps: first each into temporary files (xSync,
// for all tables before any commits), then, when all of them were written, each moved in place
// (xCommit). A write that fails makes the commit fail; the temporary files are removed, the
// table files stay as they were and the rows fall back to what the files hold.
int vtabSync(sqlite3_vtab* v) {
    auto* vtab = static_cast<VTab*>(v);
    TableData& t = *vtab->data;
    if (!t.dirty)
        return SQLITE_OK;
    // Another program that changed the file since it was read here would lose its change.
    if (stampOf(t.path) != t.stamp || currentChecksum(t.path) != t.checksum) {
        const QString why =
            QStringLiteral("Table %1 (%2) was changed by another program since it was read; nothing "
                           "was written. Connect again to see its rows.")
                .arg(t.name, QDir::toNativeSeparators(t.path));
        vtab->link->pending = engineError(EngineCondition::InvalidParameter, 0, why);
        setError(v, why);
        return SQLITE_ERROR;
    }
    try {
        t.prepared = prepareWriteBack(t);
    } catch (const EngineError& e) {
        vtab->link->pending = e;
        setError(v, e.message());
        return SQLITE_ERROR;
    } catch (const std::exception& e) {
        vtab->link->pending = engineError(EngineCondition::InvalidFile, 0, QString::fromUtf8(e.what()));
        setError(v, QString::fromUtf8(e.what()));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int vtabCommit(sqlite3_vtab* v) {
    auto* vtab = static_cast<VTab*>(v);
    TableData& t = *vtab->data;
    if (t.prepared) {
        // SQLite has committed by now; a file that cannot be moved in place is reported by the
        // statement (Link::pending), and the rows go back to what the file holds.
        try {
            t.prepared->commit();
            t.stamp = stampOf(t.path);
            t.checksum = currentChecksum(t.path);
        } catch (const EngineError& e) {
            if (!vtab->link->pending)
                vtab->link->pending = e;
            undoTo(t, 0);
        }
        t.prepared.reset();
    }
    t.journal.clear();
    t.savepoints.clear();
    t.dirty = false;
    return SQLITE_OK;
}

int vtabRollback(sqlite3_vtab* v) {
    TableData& t = *static_cast<VTab*>(v)->data;
    undoTo(t, 0);
    t.savepoints.clear();
    t.prepared.reset();
    t.dirty = false;
    return SQLITE_OK;
}

int vtabRename(sqlite3_vtab* v, const char*) {
    setError(v, QStringLiteral("File tables cannot be renamed with SQL"));
    return SQLITE_ERROR;
}

int vtabSavepoint(sqlite3_vtab* v, int n) {
    TableData& t = *static_cast<VTab*>(v)->data;
    while (!t.savepoints.empty() && t.savepoints.back().first >= n)
        t.savepoints.pop_back();
    t.savepoints.emplace_back(n, t.journal.size());
    return SQLITE_OK;
}

int vtabRelease(sqlite3_vtab* v, int n) {
    TableData& t = *static_cast<VTab*>(v)->data;
    while (!t.savepoints.empty() && t.savepoints.back().first >= n)
        t.savepoints.pop_back();
    return SQLITE_OK;
}

int vtabRollbackTo(sqlite3_vtab* v, int n) {
    TableData& t = *static_cast<VTab*>(v)->data;
    while (!t.savepoints.empty() && t.savepoints.back().first > n)
        t.savepoints.pop_back();
    if (!t.savepoints.empty() && t.savepoints.back().first == n)
        undoTo(t, t.savepoints.back().second);
    return SQLITE_OK;
}

} // namespace standardsql
