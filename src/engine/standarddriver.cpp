#include "engine/standarddriver.h"

#include "engine/errormap.h"
#include "engine/filetable.h"
#include "engine/filetables/paradoxvalues.h"
#include "engine/temporal.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace {

const char moduleName[] = "filetable";
// Texts of the tables compare and sort in Hungarian order (á sorts with a, cs after c, ö after
// o), as the tables' users read them.
const char collationName[] = "HU";

int compareHungarian(void* collator, int n1, const void* s1, int n2, const void* s2) {
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    const int d = static_cast<QCollator*>(collator)->compare(a, b);
    // Texts the collation holds equal but which differ still get an order, so that only equal
    // texts are equal in WHERE and GROUP BY.
    return d != 0 ? d : (a < b ? -1 : (b < a ? 1 : 0));
}

// One value of a table row, as the result store keeps it: integers (also scaled decimals,
// dates and times), doubles, or bytes (UTF-8 text, binary).
using Cell = std::variant<std::monostate, int64_t, double, std::string>;
using Row = std::vector<Cell>;
using Rows = std::map<int64_t, Row>; // by rowid, in file order


int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

bool scaledDecimal(const FieldDef& f) { return f.exact && f.scale > 0; }
// Exact decimals wider than an integer holds, kept as their text (Paradox BCD fields).
bool isWideDecimal(const FieldDef& f) {
    return (f.dataType == DataType::Float || f.dataType == DataType::Currency || f.dataType == DataType::BCD) &&
           isBytesKind(f.storeKind);
}

struct TableData;
class StandardStatement;

// What the connection and its virtual tables share.
struct Link {
    sqlite3* db = nullptr;
    QString folder;
    QHash<QString, std::shared_ptr<TableData>> tables; // by lower-case table name
    QHash<QString, EngineError> unreadable;              // tables left out at connect
    std::optional<EngineError> pending;                  // raised inside a callback of SQLite
    std::vector<StandardStatement*> statements;
};

// What identifies the state of a table file: its inode, size and modification time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The checksum of the file's bytes as they are now; 0 when it cannot be read.
quint64 currentChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return fileTableChecksum(f.readAll());
}

struct TableData {
    QString name;
    QString path;
    FileStamp stamp;      // the file as it was read or last written here
    quint64 checksum = 0; // of its bytes then: a change in place may keep size and time
    bool loaded = false; // the rows are read
    std::vector<FieldDef> fields;
    FileTableLayout layout; // the file's own structure, written back with the rows
    Rows rows;
    int64_t nextRowid = 1;
    int64_t lastAutoIncrement = 0;
    bool dirty = false;
    // What the transaction changed, oldest first, to put back on rollback: each changed row as
    // it was before (nullopt: it did not exist). Savepoints are positions in it.
    struct Undo {
        int64_t rowid;
        std::optional<Row> before;
    };
    std::vector<Undo> journal;
    std::vector<std::pair<int, size_t>> savepoints; // statement and named savepoints
    std::optional<PreparedFileTable> prepared;    // written, waiting for the commit to move it in place
    // The keys of a keyed table and their rows; rebuilt after the rows were put back.
    std::unordered_map<std::string, int64_t> keys;
    bool keysValid = false;
};

void remember(TableData& t, int64_t rowid) {
    const auto it = t.rows.find(rowid);
    t.journal.push_back({rowid, it == t.rows.end() ? std::nullopt : std::optional<Row>(it->second)});
}

// Puts back what the journal holds beyond mark.
void undoTo(TableData& t, size_t mark) {
    while (t.journal.size() > mark) {
        TableData::Undo& u = t.journal.back();
        if (u.before)
            t.rows[u.rowid] = std::move(*u.before);
        else
            t.rows.erase(u.rowid);
        t.journal.pop_back();
        t.keysValid = false;
    }
}

// A row's key (its first n cells) as bytes that are equal exactly when the keys are.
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
            const uint32_t size = uint32_t(b.size());
            key += 'S';
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            key += b;
        }
    }
    return key;
}

bool sameFields(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FieldDef& x, const FieldDef& y) {
        return x.name == y.name && x.dataType == y.dataType && x.storeKind == y.storeKind && x.size == y.size &&
               x.scale == y.scale;
    });
}

// Reads the table's rows on its first use. Throws EngineError when the file cannot be read or no
// longer has the fields the connection knows.
void ensureRows(TableData& t) {
    if (t.loaded)
        return;
    FileTable file;
    // Taken before reading: a change made while the file is read shows at the next write.
    const FileStamp stamp = stampOf(t.path);
    file.open(t.path);
    if (!sameFields(file.fields(), t.fields))
        throw engineError(EngineCondition::InvalidFile, 0,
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
        t.rows.emplace(t.nextRowid++, std::move(row));
    }
    // The header's counter, unless a value in the table is already beyond it.
    for (size_t c = 0; c < t.layout.columns.size(); ++c)
        if (t.layout.columns[c].autoIncrement)
            for (const auto& [rowid, row] : t.rows)
                if (const auto* v = std::get_if<int64_t>(&row[c]))
                    t.lastAutoIncrement = std::max(t.lastAutoIncrement, *v);
    t.loaded = true;
}

// Takes the key of the row rowid out of the keys (the row is being deleted or changed).
void forgetKey(TableData& t, int64_t rowid) {
    const auto row = t.rows.find(rowid);
    if (row == t.rows.end())
        return;
    const auto k = t.keys.find(keyOf(row->second, t.layout.primaryKeyFields));
    if (k != t.keys.end() && k->second == rowid)
        t.keys.erase(k);
}

void ensureKeys(TableData& t) {
    if (t.keysValid)
        return;
    t.keys.clear();
    for (const auto& [rowid, row] : t.rows)
        t.keys.emplace(keyOf(row, t.layout.primaryKeyFields), rowid);
    t.keysValid = true;
}

struct VTab : sqlite3_vtab {
    Link* link = nullptr;
    std::shared_ptr<TableData> data;
};

struct Cursor : sqlite3_vtab_cursor {
    Rows::const_iterator it;
};

void setError(sqlite3_vtab* vtab, const QString& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

// A value given by SQL, as the field keeps it; nullopt with *why when it does not fit.
std::optional<Cell> toCell(const FieldDef& f, sqlite3_value* v, QString* why) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        if (f.required) {
            *why = QStringLiteral("Field %1 needs a value").arg(f.name);
            return std::nullopt;
        }
        return Cell{};
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                           sqlite3_value_bytes(v))
                             .trimmed();
    auto invalid = [&] {
        *why = QStringLiteral("'%1' is not a valid value for field %2").arg(text, f.name);
        return std::nullopt;
    };
    switch (f.dataType) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Cell{std::string(p, size_t(sqlite3_value_bytes(v)))};
    }
    case DataType::Blob:
    case DataType::Bytes: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return Cell{std::string(p ? p : "", size_t(sqlite3_value_bytes(v)))};
    }
    case DataType::Boolean: {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return Cell{int64_t(sqlite3_value_double(v) != 0)};
        const QString t = text.toUpper();
        if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y"))
            return Cell{int64_t(1)};
        if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N"))
            return Cell{int64_t(0)};
        return invalid();
    }
    case DataType::Date: {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (type != SQLITE_TEXT || !d.isValid())
            return invalid();
        return Cell{int64_t(temporal::fromDate(d))};
    }
    case DataType::Time: {
        QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QTime::fromString(text, Qt::ISODate);
        if (type != SQLITE_TEXT || !t.isValid())
            return invalid();
        return Cell{int64_t(temporal::fromTime(t))};
    }
    case DataType::DateTime: {
        QString iso = text;
        if (iso.size() > 10 && iso[10] == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid() && iso.size() == 10)
            dt = QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
        if (type != SQLITE_TEXT || !dt.isValid())
            return invalid();
        return Cell{temporal::fromDateTime(dt.date(), dt.time())};
    }
    default:
        break;
    }
    // Decimals wider than an integer holds are kept as their exact text.
    if (isBytesKind(f.storeKind)) {
        QByteArray given = text.toUtf8();
        if (type == SQLITE_FLOAT)
            given = QByteArray::number(sqlite3_value_double(v), 'f', qBound(0, f.scale, 32));
        const auto exact = filetables::normalizedDecimal(std::string_view(given.constData(), size_t(given.size())),
                                                         f.scale, f.precision > 0 ? f.precision : 32);
        if (type == SQLITE_BLOB || !exact)
            return invalid();
        return Cell{exact->toStdString()};
    }
    // Numbers. Texts that read as numbers are taken as the numbers they spell.
    double d = 0;
    bool isInt = type == SQLITE_INTEGER;
    int64_t i = sqlite3_value_int64(v);
    if (type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else if (type == SQLITE_TEXT) {
        bool ok = false;
        i = text.toLongLong(&ok);
        isInt = ok;
        if (!ok) {
            d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return invalid();
        }
    } else if (type == SQLITE_BLOB) {
        return invalid();
    }
    if (!isInt && !std::isfinite(d))
        return invalid();
    if (f.storeKind == StoreKind::Double)
        return Cell{isInt ? double(i) : d};
    if (f.exact) {
        const int64_t p = pow10(f.scale);
        if (isInt) {
            if (i > INT64_MAX / p || i < INT64_MIN / p)
                return invalid();
            return Cell{i * p};
        }
        const double scaled = std::round(d * double(p));
        if (std::fabs(scaled) >= 9.2e18)
            return invalid();
        return Cell{int64_t(scaled)};
    }
    if (!isInt) {
        if (d != std::floor(d) || std::fabs(d) >= 9.2e18)
            return invalid();
        i = int64_t(d);
    }
    return Cell{i};
}

void resultCell(sqlite3_context* ctx, const FieldDef& f, const Cell& c) {
    if (std::holds_alternative<std::monostate>(c)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto* s = std::get_if<std::string>(&c)) {
        if (isWideDecimal(f)) {
            // As a number, so that it compares and sorts as one, while a double holds it exactly.
            int digits = 0;
            for (char ch : *s)
                digits += ch >= '1' && ch <= '9' ? 1 : 0;
            if (s->size() <= 16 && digits <= 15) {
                sqlite3_result_double(ctx, QByteArray::fromStdString(*s).toDouble());
                return;
            }
        }
        if (f.storeKind == StoreKind::Binary)
            sqlite3_result_blob64(ctx, s->data(), s->size(), SQLITE_TRANSIENT);
        else
            sqlite3_result_text64(ctx, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    if (const auto* d = std::get_if<double>(&c)) {
        sqlite3_result_double(ctx, *d);
        return;
    }
    const int64_t i = std::get<int64_t>(c);
    QByteArray text;
    switch (f.dataType) {
    case DataType::Date:
        text = temporal::toDate(int32_t(i)).toString(Qt::ISODate).toUtf8();
        break;
    case DataType::Time:
        text = temporal::toTime(int32_t(i)).toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        break;
    case DataType::DateTime:
        text = temporal::toDateTime(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        break;
    default:
        // Scaled decimals go to SQL as doubles so that they compare and sort as numbers.
        if (scaledDecimal(f))
            sqlite3_result_double(ctx, double(i) / double(pow10(f.scale)));
        else
            sqlite3_result_int64(ctx, i);
        return;
    }
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The declared type gives SQLite the column's affinity: texts compare as texts, numbers as
// numbers, dates as their ISO text.
QString declaredType(const FieldDef& f) {
    switch (f.dataType) {
    case DataType::String:
        return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(f.size).arg(QLatin1String(collationName));
    case DataType::FixedChar:
        return QStringLiteral("CHAR(%1) COLLATE %2").arg(f.size).arg(QLatin1String(collationName));
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo:
        return QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(collationName));
    case DataType::Smallint:
    case DataType::Word:
        return QStringLiteral("SMALLINT");
    case DataType::Integer:
        return QStringLiteral("INTEGER");
    case DataType::Largeint:
        return QStringLiteral("BIGINT");
    case DataType::Boolean:
        return QStringLiteral("BOOLEAN");
    case DataType::Date:
        return QStringLiteral("DATE");
    case DataType::Time:
        return QStringLiteral("TIME");
    case DataType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case DataType::Blob:
    case DataType::Bytes:
        return QStringLiteral("BLOB");
    default:
        break;
    }
    if (f.exact || isWideDecimal(f))
        return f.scale > 0 || isWideDecimal(f) ? QStringLiteral("NUMERIC(%1,%2)").arg(f.precision).arg(f.scale)
                                               : QStringLiteral("BIGINT");
    return QStringLiteral("DOUBLE");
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

// The module argument as written in CREATE VIRTUAL TABLE: a quoted SQL text.
QString unquotedArgument(const char* arg) {
    QString s = QString::fromUtf8(arg).trimmed();
    if (s.size() >= 2 && s.front() == QLatin1Char('\'') && s.back() == QLatin1Char('\'')) {
        s = s.mid(1, s.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
    }
    return s;
}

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

// ---------------------------------------------------------------------------------------------
// The virtual table module

int vtabConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* link = static_cast<Link*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("%s", "filetable needs the path of the table file");
        return SQLITE_ERROR;
    }
    const QString name = QString::fromUtf8(argv[2]);
    const QString path = unquotedArgument(argv[3]);
    std::shared_ptr<TableData> data = link->tables.value(name.toLower());
    if (!data) {
        // Only the structure now; the rows are read when a statement first uses the table.
        FileTable file;
        try {
            file.readStructure(path);
        } catch (const EngineError& e) {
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
    const QByteArray ddl = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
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
    delete static_cast<VTab*>(v);
    return SQLITE_OK;
}

int vtabDestroy(sqlite3_vtab* v) {
    auto* vtab = static_cast<VTab*>(v);
    vtab->link->tables.remove(vtab->data->name.toLower());
    delete vtab;
    return SQLITE_OK;
}

// Reads the rows of the table behind vtab unless they are read; false, with the error set, when
// that fails.
bool rowsReady(VTab* vtab) {
    try {
        ensureRows(*vtab->data);
        return true;
    } catch (const EngineError& e) {
        vtab->link->pending = e;
        setError(vtab, e.message());
        return false;
    }
}

int vtabBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    // Every table is a full scan of rows in memory (a table not read yet counts as a middling one).
    const TableData& t = *static_cast<VTab*>(v)->data;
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

TableData& dataOf(sqlite3_vtab_cursor* c) { return *static_cast<VTab*>(c->pVtab)->data; }

int vtabFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    if (!rowsReady(static_cast<VTab*>(c->pVtab)))
        return SQLITE_ERROR;
    static_cast<Cursor*>(c)->it = dataOf(c).rows.cbegin();
    return SQLITE_OK;
}

int vtabNext(sqlite3_vtab_cursor* c) {
    ++static_cast<Cursor*>(c)->it;
    return SQLITE_OK;
}

int vtabEof(sqlite3_vtab_cursor* c) { return static_cast<Cursor*>(c)->it == dataOf(c).rows.cend(); }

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

int vtabRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(c)->it->first;
    return SQLITE_OK;
}

int vtabUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto* vtab = static_cast<VTab*>(v);
    TableData& t = *vtab->data;
    if (!t.layout.readOnlyReason.isEmpty()) {
        const QString why = QStringLiteral("Table %1 cannot be changed here: %2.").arg(t.name, t.layout.readOnlyReason);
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
        const int64_t rowid = sqlite3_value_int64(argv[0]);
        const auto old = t.rows.find(rowid);
        if (old != t.rows.end()) {
            remember(t, rowid);
            if (keyFields > 0)
                forgetKey(t, rowid);
            t.rows.erase(old);
        }
        t.dirty = true;
        return SQLITE_OK;
    }
    Row row;
    row.reserve(t.fields.size());
    for (size_t c = 0; c < t.fields.size(); ++c) {
        QString why;
        std::optional<Cell> cell = toCell(t.fields[c], argv[2 + c], &why);
        if (!cell) {
            vtab->link->pending = engineError(EngineCondition::RequiredValue, 0,
                                              QStringLiteral("%1: %2").arg(t.name, why));
            setError(v, why);
            return SQLITE_CONSTRAINT;
        }
        row.push_back(std::move(*cell));
    }
    const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    // Autoinc fields: a new row without a value gets the next number; a number given moves the
    // counter on.
    for (size_t c = 0; c < t.layout.columns.size() && c < row.size(); ++c) {
        if (!t.layout.columns[c].autoIncrement)
            continue;
        if (insert && std::holds_alternative<std::monostate>(row[c]))
            row[c] = ++t.lastAutoIncrement;
        else if (const auto* given = std::get_if<int64_t>(&row[c]))
            t.lastAutoIncrement = std::max(t.lastAutoIncrement, *given);
    }
    int64_t rowid = sqlite3_value_type(argv[1]) == SQLITE_NULL ? t.nextRowid : sqlite3_value_int64(argv[1]);
    const int64_t oldRowid = insert ? 0 : sqlite3_value_int64(argv[0]);
    if (insert && t.rows.count(rowid)) {
        setError(v, QStringLiteral("Row %1 of %2 already exists").arg(rowid).arg(t.name));
        return SQLITE_CONSTRAINT;
    }
    if (keyFields > 0) {
        std::string key = keyOf(row, keyFields);
        const auto other = t.keys.find(key);
        if (other != t.keys.end() && (insert || other->second != oldRowid)) {
            QStringList names;
            for (int c = 0; c < keyFields; ++c)
                names << t.fields[size_t(c)].name;
            const QString why = QStringLiteral("Key violation in %1: a row with the same %2 already exists.")
                                    .arg(t.name, names.join(QStringLiteral(", ")));
            vtab->link->pending = engineError(EngineCondition::DuplicateKey, 0, why);
            setError(v, why);
            return SQLITE_CONSTRAINT;
        }
        if (!insert)
            forgetKey(t, oldRowid);
        t.keys[std::move(key)] = rowid;
    }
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
        const QString why = QStringLiteral("Table %1 (%2) was changed by another program since it was read; nothing "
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

sqlite3_module makeModule() {
    sqlite3_module m{};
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

const sqlite3_module fileTableModule = makeModule();

int denySchemaChanges(void* data, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        static_cast<Link*>(data)->pending =
            engineError(EngineCondition::InvalidParameter, SQLITE_AUTH,
                        QStringLiteral("The tables of a folder are files: this program does not create, change or "
                                       "drop tables, views, indexes or triggers with SQL on them."));
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// ---------------------------------------------------------------------------------------------
// Errors and statements

EngineError notConnected() {
    return engineError(EngineCondition::NotConnected, 0, QStringLiteral("The database is not connected"));
}

// The error of the last failed call: what a table callback raised itself, a table that is not
// in the folder, or SQLite's own error with its extended code.
EngineError lastError(Link& link) {
    if (link.pending) {
        EngineError e = *link.pending;
        link.pending.reset();
        return e;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(link.db));
    static const QLatin1String noTable("no such table: ");
    if (message.startsWith(noTable)) {
        QString table = message.mid(noTable.size());
        if (table.startsWith(QLatin1String("temp.")) || table.startsWith(QLatin1String("main.")))
            table = table.mid(5);
        const auto known = link.unreadable.constFind(table.toLower());
        if (known != link.unreadable.constEnd())
            return *known;
        return engineError(EngineCondition::MissingFileTable, sqlite3_extended_errcode(link.db),
                           QStringLiteral("Table does not exist: %1 (in %2)")
                               .arg(table, QDir::toNativeSeparators(link.folder)));
    }
    return engineError(EngineCondition::ServerSqlError, sqlite3_extended_errcode(link.db), message);
}

StatementType typeOfStatement(const QString& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    const qsizetype start = i;
    while (i < n && (sql[i].isLetter() || sql[i] == QLatin1Char('_')))
        ++i;
    const QString w = sql.mid(start, i - start).toUpper();
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("VALUES") ||
        w == QLatin1String("PRAGMA") || w == QLatin1String("EXPLAIN"))
        return StatementType::Select;
    if (w == QLatin1String("INSERT") || w == QLatin1String("REPLACE"))
        return StatementType::Insert;
    if (w == QLatin1String("UPDATE"))
        return StatementType::Update;
    if (w == QLatin1String("DELETE"))
        return StatementType::Delete;
    if (w == QLatin1String("CREATE") || w == QLatin1String("ALTER") || w == QLatin1String("DROP"))
        return StatementType::DDL;
    if (w == QLatin1String("BEGIN"))
        return StatementType::StartTransaction;
    if (w == QLatin1String("COMMIT") || w == QLatin1String("END"))
        return StatementType::Commit;
    if (w == QLatin1String("ROLLBACK"))
        return StatementType::Rollback;
    if (w == QLatin1String("SAVEPOINT"))
        return StatementType::SavePoint;
    return w.isEmpty() ? StatementType::Unknown : StatementType::Other;
}

// Result columns that are not plain table columns take their type from the first row.
FieldDef defFromStorage(int storageClass) {
    FieldDef f;
    switch (storageClass) {
    case SQLITE_INTEGER:
        f.dataType = DataType::Largeint;
        f.storeKind = StoreKind::Int64;
        break;
    case SQLITE_FLOAT:
        f.dataType = DataType::Float;
        f.storeKind = StoreKind::Double;
        break;
    case SQLITE_BLOB:
        f.dataType = DataType::Blob;
        f.storeKind = StoreKind::Binary;
        break;
    default:
        f.dataType = DataType::String;
        f.size = 255;
        f.storeKind = StoreKind::Text;
        break;
    }
    return f;
}

class StandardStatement final : public DriverStatement {
public:
    StandardStatement(std::shared_ptr<Link> link, const QString& sql) : m_link(std::move(link)) {
        m_type = typeOfStatement(sql);
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        m_link->pending.reset();
        if (sqlite3_prepare_v2(m_link->db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw lastError(*m_link);
        }
        if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw engineError(EngineCondition::ServerSqlError, SQLITE_ERROR,
                              QStringLiteral("Only one statement can run at a time"));
        }
        if (!m_stmt) // nothing but blanks or comments
            throw engineError(EngineCondition::ServerSqlError, SQLITE_ERROR, QStringLiteral("Empty statement"));
        m_link->statements.push_back(this);
    }
    ~StandardStatement() override {
        detach();
        if (m_link) {
            auto& list = m_link->statements;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }

    void detach() {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_rowPending = false;
    }

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override { return m_defs; }
    void fetchAll(ResultStore& store) override { fetchSome(store, -1); }
    bool fetchSome(ResultStore& store, qsizetype maxRows) override;
    qint64 rowsAffected() const override { return m_affected; }

private:
    void bind(int index, const QVariant& v);
    int step();
    void appendColumn(ResultStore& store, int col);

    std::shared_ptr<Link> m_link;
    sqlite3_stmt* m_stmt = nullptr;
    StatementType m_type = StatementType::Unknown;
    std::vector<FieldDef> m_defs;
    bool m_rowPending = false;
    qint64 m_affected = -1;
};

int StandardStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    // A table file that could not be moved in place at the commit leaves an error behind.
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || (rc == SQLITE_DONE && m_link->pending)) {
        const EngineError e = lastError(*m_link);
        sqlite3_reset(m_stmt);
        m_rowPending = false;
        throw e;
    }
    return rc;
}

void StandardStatement::bind(int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            if (v.toULongLong() > quint64(INT64_MAX))
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            else
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QDate: {
            const QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QByteArray t = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw lastError(*m_link);
}

void StandardStatement::execute(const QVector<QVariant>& params) {
    if (!m_stmt)
        throw notConnected();
    if (params.size() != paramCount())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("The statement has %1 parameters, %2 values were given")
                              .arg(paramCount())
                              .arg(params.size()));
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_rowPending = false;
    m_defs.clear();
    m_affected = -1;
    m_link->pending.reset();
    for (qsizetype i = 0; i < params.size(); ++i)
        bind(int(i) + 1, params[i]);

    const int columnCount = sqlite3_column_count(m_stmt);
    if (columnCount == 0) {
        while (step() == SQLITE_ROW) {
        }
        m_affected = sqlite3_changes(m_link->db);
        sqlite3_reset(m_stmt);
        return;
    }
    // The first row is read now: columns that are no table column take their type from it.
    m_rowPending = step() == SQLITE_ROW;
    m_affected = 0;
    for (int i = 0; i < columnCount; ++i) {
        FieldDef def;
        bool fromTable = false;
        const char* table = sqlite3_column_table_name(m_stmt, i);
        const char* origin = sqlite3_column_origin_name(m_stmt, i);
        if (table && origin) {
            if (const auto t = m_link->tables.value(QString::fromUtf8(table).toLower())) {
                const QString column = QString::fromUtf8(origin);
                for (const auto& f : t->fields)
                    if (f.name.compare(column, Qt::CaseInsensitive) == 0) {
                        def = f;
                        fromTable = true;
                        break;
                    }
            }
        }
        if (!fromTable)
            def = defFromStorage(m_rowPending ? sqlite3_column_type(m_stmt, i) : SQLITE_NULL);
        def.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        m_defs.push_back(def);
    }
    if (!m_rowPending)
        sqlite3_reset(m_stmt);
}

void StandardStatement::appendColumn(ResultStore& store, int col) {
    const FieldDef& f = m_defs[size_t(col)];
    const int type = sqlite3_column_type(m_stmt, col);
    if (type == SQLITE_NULL) {
        store.appendNull(col);
        return;
    }
    if (isBytesKind(f.storeKind)) {
        const char* p = f.storeKind == StoreKind::Binary
                            ? static_cast<const char*>(sqlite3_column_blob(m_stmt, col))
                            : reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        store.appendBytes(col, p ? p : "", size_t(sqlite3_column_bytes(m_stmt, col)));
        return;
    }
    if (f.storeKind == StoreKind::Double) {
        store.appendDouble(col, sqlite3_column_double(m_stmt, col));
        return;
    }
    const QString text = type == SQLITE_TEXT
                             ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)))
                             : QString();
    switch (f.dataType) {
    case DataType::Date: {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        d.isValid() ? store.appendInt(col, temporal::fromDate(d)) : store.appendNull(col);
        return;
    }
    case DataType::Time: {
        const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        t.isValid() ? store.appendInt(col, temporal::fromTime(t)) : store.appendNull(col);
        return;
    }
    case DataType::DateTime: {
        QString iso = text;
        if (iso.size() > 10)
            iso[10] = QLatin1Char('T');
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        dt.isValid() ? store.appendInt(col, temporal::fromDateTime(dt.date(), dt.time())) : store.appendNull(col);
        return;
    }
    default:
        break;
    }
    if (f.exact && f.scale > 0) {
        const int64_t p = pow10(f.scale);
        if (type == SQLITE_INTEGER)
            store.appendInt(col, sqlite3_column_int64(m_stmt, col) * p);
        else
            store.appendInt(col, int64_t(std::llround(sqlite3_column_double(m_stmt, col) * double(p))));
        return;
    }
    if (type == SQLITE_FLOAT)
        store.appendInt(col, int64_t(std::llround(sqlite3_column_double(m_stmt, col))));
    else
        store.appendInt(col, sqlite3_column_int64(m_stmt, col));
}

bool StandardStatement::fetchSome(ResultStore& store, qsizetype maxRows) {
    if (!m_stmt)
        return false;
    qsizetype read = 0;
    const int n = int(m_defs.size());
    while (m_rowPending && (maxRows < 0 || read < maxRows)) {
        for (int i = 0; i < n; ++i)
            appendColumn(store, i);
        store.finishRow();
        ++read;
        ++m_affected;
        m_rowPending = step() == SQLITE_ROW;
    }
    if (!m_rowPending)
        sqlite3_reset(m_stmt);
    return m_rowPending;
}

// ---------------------------------------------------------------------------------------------
// The connection

class StandardConnection final : public DriverConnection {
public:
    ~StandardConnection() override { close(); }

    void open(const ConnectParams& params) override;
    void close() override;
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        if (!m_link)
            throw notConnected();
        return std::make_unique<StandardStatement>(m_link, sql);
    }
    void startTransaction() override {
        if (m_inTransaction)
            return;
        exec("BEGIN");
        m_inTransaction = true;
    }
    void commit() override {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        try {
            exec("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(m_link->db))
                sqlite3_exec(m_link->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    void rollback() override {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        if (!sqlite3_get_autocommit(m_link->db))
            exec("ROLLBACK");
    }
    bool inTransaction() const override { return m_inTransaction; }
    // Outside an explicit transaction SQLite commits (and writes the files) per statement.
    void finishStatement(bool) override {}

private:
    void exec(const char* sql) {
        if (!m_link)
            throw notConnected();
        m_link->pending.reset();
        if (sqlite3_exec(m_link->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK || m_link->pending)
            throw lastError(*m_link);
    }

    std::shared_ptr<Link> m_link;
    bool m_inTransaction = false;
};

void StandardConnection::open(const ConnectParams& params) {
    close();
    const QString folder = params.value(QStringLiteral("PATH")).trimmed();
    if (folder.isEmpty())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("No folder is given for %1 (PATH)").arg(params.databaseName));
    if (!QFileInfo(folder).isDir())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          QStringLiteral("The table folder does not exist: %1").arg(QDir::toNativeSeparators(folder)));
    auto link = std::make_shared<Link>();
    link->folder = QFileInfo(folder).absoluteFilePath();
    if (sqlite3_open_v2(":memory:", &link->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString message = link->db ? QString::fromUtf8(sqlite3_errmsg(link->db)) : QStringLiteral("out of memory");
        sqlite3_close(link->db);
        throw engineError(EngineCondition::ServerSqlError, SQLITE_CANTOPEN, message);
    }
    auto collator = std::make_unique<QCollator>(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // SQLite owns the collator once the collation is created (and only then).
    if (sqlite3_create_collation_v2(link->db, collationName, SQLITE_UTF8, collator.get(), compareHungarian,
                                    [](void* p) { delete static_cast<QCollator*>(p); }) == SQLITE_OK)
        collator.release();
    if (collator || sqlite3_create_module_v2(link->db, moduleName, &fileTableModule, link.get(), nullptr) != SQLITE_OK) {
        const EngineError e = lastError(*link);
        sqlite3_close(link->db);
        throw e;
    }
    for (const QString& name : StandardDriver::tableNames(link->folder)) {
        const QString path = StandardDriver::tableFile(link->folder, name);
        const QByteArray ddl = QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2(%3)")
                                   .arg(quotedName(name), QLatin1String(moduleName), quotedText(path))
                                   .toUtf8();
        // A table that cannot be read is left out; using it reports why (lastError).
        if (sqlite3_exec(link->db, ddl.constData(), nullptr, nullptr, nullptr) != SQLITE_OK &&
            !link->unreadable.contains(name.toLower()))
            link->unreadable.insert(name.toLower(),
                                    engineError(EngineCondition::InvalidFile, sqlite3_extended_errcode(link->db),
                                                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                                             QString::fromUtf8(sqlite3_errmsg(link->db)))));
    }
    // From here on SQL reaches only the tables' rows: a table, view, index or trigger made or
    // dropped by SQL would live in the in-memory database only and be gone at disconnect, and
    // an attached database would be a file of SQLite's.
    sqlite3_set_authorizer(link->db, denySchemaChanges, link.get());
    m_link = std::move(link);
}

void StandardConnection::close() {
    m_inTransaction = false;
    if (!m_link)
        return;
    std::shared_ptr<Link> link = std::move(m_link);
    for (StandardStatement* s : link->statements)
        s->detach();
    // Uncommitted changes are dropped with the database; the files keep what was committed.
    sqlite3_close_v2(link->db);
    link->db = nullptr;
    link->tables.clear();
}

} // namespace

std::unique_ptr<DriverConnection> createStandardDriver() { return std::make_unique<StandardConnection>(); }

QStringList StandardDriver::tableNames(const QString& folder) {
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const auto& f : files) {
        const QString suffix = f.suffix().toLower();
        if (suffix != QLatin1String("dbf") && suffix != QLatin1String("db"))
            continue;
        // Paradox keeps its network control and lock files next to the tables.
        const QString base = f.completeBaseName();
        if (base.compare(QLatin1String("pdoxusrs"), Qt::CaseInsensitive) == 0 ||
            base.compare(QLatin1String("paradox"), Qt::CaseInsensitive) == 0)
            continue;
        // SQL names are not case-sensitive: one table per name.
        if (names.contains(base, Qt::CaseInsensitive))
            continue;
        names << base;
    }
    return names;
}

QString StandardDriver::tableFile(const QString& folder, const QString& table) {
    if (folder.isEmpty())
        return {};
    if (!tableNames(folder).contains(table, Qt::CaseInsensitive))
        return {};
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const auto& f : files) {
        const QString suffix = f.suffix().toLower();
        if ((suffix == QLatin1String("dbf") || suffix == QLatin1String("db")) &&
            f.completeBaseName().compare(table, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    }
    return {};
}
