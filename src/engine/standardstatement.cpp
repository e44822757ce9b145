/*
 * Runs one SQL statement on the folder's SQLite database and moves its rows into a ResultStore.
 * The constructor prepares the statement, execute binds the values and steps to the first row, and
 * fetchSome copies rows from there; m_rowPending says that a row is waiting in SQLite to be
 * copied. A statement without result columns runs to its end within execute. Failures in SQLite
 * are thrown as the error lastError picks. Each statement lists itself in the shared Link so that
 * closing the connection can detach it, after which execute throws and fetchSome delivers nothing.
 */
#include "engine/standardstatement.h"

#include "engine/errormap.h"
#include "engine/statementwords.h"
#include "engine/temporal.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cmath>

namespace standardsql {
namespace {

StatementType typeOfStatement(const QString& sql) {
    const QString w = firstSqlWord(sql, false);
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("VALUES") ||
        w == QLatin1String("PRAGMA") || w == QLatin1String("EXPLAIN"))
        return StatementType::Select;
    if (const auto change = rowChangeType(w))
        return *change;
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
    // Also the case of a null in the first row or of no row at all.
    default:
        f.dataType = DataType::String;
        f.size = 255;
        f.storeKind = StoreKind::Text;
        break;
    }
    return f;
}

} // namespace

EngineError lastError(Link& link) {
    // An error noted by the table callbacks says more than SQLite's own message, so it goes first.
    // It is cleared so that it is not thrown again for a later failure.
    if (link.pending) {
        EngineError e = *link.pending;
        link.pending.reset();
        return e;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(link.db));
    // SQLite has no error code of its own for a missing table, so the name is cut from the
    // message.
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

StandardStatement::StandardStatement(std::shared_ptr<Link> link, const QString& sql)
    : m_link(std::move(link)) {
    m_type = typeOfStatement(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // Drops an error left by an earlier call, which lastError would otherwise take for this one's.
    m_link->pending.reset();
    if (sqlite3_prepare_v2(m_link->db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw lastError(*m_link);
    }
    // SQLite compiles up to the first semicolon and points tail behind it: 'SELECT 1;' leaves
    // nothing, 'SELECT 1; SELECT 2' leaves a second statement and is refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        // The destructor does not run when the constructor throws, so the statement is freed here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw engineError(EngineCondition::ServerSqlError, SQLITE_ERROR,
                          QStringLiteral("Only one statement can run at a time"));
    }
    if (!m_stmt) // nothing but blanks or comments
        throw engineError(EngineCondition::ServerSqlError, SQLITE_ERROR, QStringLiteral("Empty statement"));
    m_link->statements.push_back(this);
}

StandardStatement::~StandardStatement() {
    detach();
    if (m_link) {
        // Without this the connection's close would call detach on a deleted object.
        auto& list = m_link->statements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Also called by the connection's close, before the database goes. A second call does nothing,
// since m_stmt is null by then.
void StandardStatement::detach() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_rowPending = false;
}

int StandardStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    // A table file that could not be moved in place at the commit leaves an error behind.
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || (rc == SQLITE_DONE && m_link->pending)) {
        // The error is fetched before the reset. The reset leaves the statement ready for another
        // execute, and fetchSome finds no row waiting.
        const EngineError e = lastError(*m_link);
        sqlite3_reset(m_stmt);
        m_rowPending = false;
        throw e;
    }
    return rc;
}

// index counts from 1, as SQLite does. Dates and times are bound as texts in the forms resultCell
// writes, because SQL compares the two as texts; another form of the same time would not be equal.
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
            // SQLite integers are signed: 18446744073709551615 would turn into -1, so it is bound
            // as a double of about 1.8e19 instead.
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
        throw notConnectedError();
    if (params.size() != paramCount())
        throw parameterCountError(paramCount(), params.size());
    // SQLite refuses to bind to a statement that is still running, so the reset comes first. Rows
    // of an earlier execute not yet fetched are lost with it.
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
        // Outside an explicit transaction the commit, and with it the writing of the files,
        // happens inside this step, so its errors are thrown from here.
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
        // Both are null for an expression such as COUNT(*). For a column they are the names in the
        // table even under an alias, so SELECT name AS n still finds the field name.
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
        // Set last because the copied field carries the table's own name, while the result must
        // show the alias.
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
        // p is fetched before the length, since a conversion to text can change the length; it is
        // null for an empty blob.
        store.appendBytes(col, p ? p : "", size_t(sqlite3_column_bytes(m_stmt, col)));
        return;
    }
    if (f.storeKind == StoreKind::Double) {
        store.appendDouble(col, sqlite3_column_double(m_stmt, col));
        return;
    }
    const QString text =
        type == SQLITE_TEXT
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)))
            : QString();
    switch (f.dataType) {
    case DataType::Date: {
        // A value that does not read as a date becomes null here instead of an error, and the same
        // holds for times and timestamps below.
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
        dt.isValid() ? store.appendInt(col, temporal::fromDateTime(dt.date(), dt.time()))
                     : store.appendNull(col);
        return;
    }
    default:
        break;
    }
    if (f.exact && f.scale > 0) {
        // Back to the scaled integer: 12.34 at scale 2 is stored as 1234. Rounding is needed
        // because 0.29 * 100 is 28.999999999999996, which a cast would cut to 28.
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

// Stays one row ahead, so the result tells whether more rows wait; a negative maxRows takes them
// all. With three rows and maxRows 2, the first call copies two, steps to the third and returns
// true; the second copies it and returns false.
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

} // namespace standardsql
