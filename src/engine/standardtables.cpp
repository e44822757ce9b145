/*
 * Carries a table from its file into memory and back. ensureRows fills a TableData once, and from
 * then on each row change is first noted in its journal, so that undoTo can put rows back for a
 * savepoint or a whole rollback. The key index is derived from the rows: undoing only marks it
 * stale, and ensureKeys rebuilds it before the next change. At commit, the stamp and checksum
 * taken at load are compared with the file before prepareWriteBack turns the rows into a new one.
 */
#include "engine/standardtables.h"

#include "engine/errormap.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace standardsql {

// Zero or a negative n gives 1, and 3 gives 1000. The largest power that fits is n = 18; 19 would
// overflow int64_t.
int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

bool scaledDecimal(const FieldDef& f) {
    return f.exact && f.scale > 0;
}
bool isWideDecimal(const FieldDef& f) {
    return (f.dataType == DataType::Float || f.dataType == DataType::Currency ||
            f.dataType == DataType::BCD) &&
           isBytesKind(f.storeKind);
}

// A file that cannot be examined gives the default stamp with exists false, which differs from the
// stamp of any file that was found.
FileStamp stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return {true, st.st_dev, st.st_ino, st.st_size,
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Reads the whole file, so vtabSync asks for it only after the cheaper stamp has matched.
quint64 currentChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return fileTableChecksum(f.readAll());
}

// Must run before the row is touched. A row changed twice has two entries, and undoing them newest
// first ends with the oldest state.
void remember(TableData& t, int64_t rowid) {
    const auto it = t.rows.find(rowid);
    t.journal.push_back({rowid, it == t.rows.end() ? std::nullopt : std::optional<Row>(it->second)});
}

void undoTo(TableData& t, size_t mark) {
    while (t.journal.size() > mark) {
        TableData::Undo& u = t.journal.back();
        if (u.before)
            t.rows[u.rowid] = std::move(*u.before);
        else
            t.rows.erase(u.rowid);
        // Only now may the entry go, since u refers to it. The keys still describe the undone
        // rows, so they are marked for rebuilding.
        t.journal.pop_back();
        t.keysValid = false;
    }
}

// Each cell starts with a letter for its type, so a null differs from an empty string and an
// integer from a double.
std::string keyOf(const Row& row, int n) {
    std::string key;
    for (int c = 0; c < n && size_t(c) < row.size(); ++c) {
        const Cell& cell = row[size_t(c)];
        if (std::holds_alternative<std::monostate>(cell)) {
            key += 'N';
        } else if (const auto* i = std::get_if<int64_t>(&cell)) {
            key += 'I';
            key.append(reinterpret_cast<const char*>(i), sizeof *i);
        } else if (const auto* d = std::get_if<double>(&cell)) {
            key += 'D';
            key.append(reinterpret_cast<const char*>(d), sizeof *d);
        } else {
            const std::string& b = std::get<std::string>(cell);
            // The length goes before the bytes to keep neighbouring cells apart: without it, "ab",
            // "c" and "a", "bc" would give the same key.
            const uint32_t size = uint32_t(b.size());
            key += 'S';
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            key += b;
        }
    }
    return key;
}

namespace {

// Order and number count too: the four-iterator std::equal is false for lists of different length.
bool sameFields(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FieldDef& x, const FieldDef& y) {
        return x.name == y.name && x.dataType == y.dataType && x.storeKind == y.storeKind &&
               x.size == y.size && x.scale == y.scale;
    });
}

} // namespace

void ensureRows(TableData& t) {
    if (t.loaded)
        return;
    FileTable file;
    // Taken before reading: a change made while the file is read shows at the next write.
    const FileStamp stamp = stampOf(t.path);
    file.open(t.path);
    if (!sameFields(file.fields(), t.fields))
        throw engineError(
            EngineCondition::InvalidFile, 0,
            QStringLiteral("Table %1 (%2) has other fields than when it was connected; connect again.")
                .arg(t.name, QDir::toNativeSeparators(t.path)));
    t.stamp = stamp;
    t.checksum = file.checksum();
    t.layout = file.layout();
    t.lastAutoIncrement = t.layout.lastAutoIncrement;
    const ResultStore& s = file.store();
    for (qsizetype r = 0; r < s.rowCount(); ++r) {
        Row row;
        row.reserve(t.fields.size());
        for (int c = 0; c < s.columnCount(); ++c) {
            const StoreKind k = s.kind(c);
            if (s.isNull(r, c))
                row.emplace_back();
            else if (isIntKind(k))
                row.emplace_back(s.intAt(r, c));
            else if (k == StoreKind::Double)
                row.emplace_back(s.doubleAt(r, c));
            else
                row.emplace_back(std::string(s.bytesAt(r, c)));
        }
        // Rowids are handed out in file order, which the map then keeps for scanning and writing
        // back.
        t.rows.emplace(t.nextRowid++, std::move(row));
    }
    // The header's counter, unless a value in the table is already beyond it.
    for (size_t c = 0; c < t.layout.columns.size(); ++c) {
        FileTableLayout::Column& column = t.layout.columns[c];
        if (!column.autoIncrement)
            continue;
        // With a step of 2 and a highest value of 7, a header counter of 5 is raised to 9, so the
        // next number cannot repeat one in the table.
        for (const auto& [rowid, row] : t.rows)
            if (const auto* v = std::get_if<int64_t>(&row[c])) {
                t.lastAutoIncrement = std::max(t.lastAutoIncrement, *v);
                column.nextAutoIncrement = std::max(column.nextAutoIncrement, *v + column.autoIncrementStep);
            }
    }
    t.loaded = true;
}

// Needs the row still in t.rows with its old values, because the key is computed from them.
void forgetKey(TableData& t, int64_t rowid) {
    const auto row = t.rows.find(rowid);
    if (row == t.rows.end())
        return;
    const auto k = t.keys.find(keyOf(row->second, t.layout.primaryKeyFields));
    // The key may be filed under another row, whose entry has to stay.
    if (k != t.keys.end() && k->second == rowid)
        t.keys.erase(k);
}

void ensureKeys(TableData& t) {
    if (t.keysValid)
        return;
    t.keys.clear();
    // When rows share a key, emplace keeps the first, which is the one with the lowest rowid.
    for (const auto& [rowid, row] : t.rows)
        t.keys.emplace(keyOf(row, t.layout.primaryKeyFields), rowid);
    t.keysValid = true;
}

// Rowids are not stored: rows are written in ascending rowid order, so gaps left by deleted rows
// close up.
PreparedFileTable prepareWriteBack(const TableData& t) {
    ResultStore store;
    std::vector<StoreKind> kinds;
    for (const auto& f : t.fields)
        kinds.push_back(f.storeKind);
    store.reset(kinds);
    for (const auto& [rowid, row] : t.rows) {
        (void)rowid;
        for (size_t c = 0; c < row.size(); ++c) {
            const int col = int(c);
            const Cell& cell = row[c];
            if (std::holds_alternative<std::monostate>(cell))
                store.appendNull(col);
            else if (const auto* s = std::get_if<std::string>(&cell))
                store.appendBytes(col, s->data(), s->size());
            else if (const auto* d = std::get_if<double>(&cell))
                store.appendDouble(col, *d);
            else
                store.appendInt(col, std::get<int64_t>(cell));
        }
        store.finishRow();
    }
    FileTableWriteOptions options;
    options.layout = &t.layout;
    return prepareFileTable(t.path, t.fields, store, options);
}

} // namespace standardsql
