/*
 * Runs SQL through the Firebird client library and decodes the rows into a result store. The
 * connection owns the attachment and the current transaction, which starts on demand and, outside
 * an explicit one, ends with finishStatement(). A statement is prepared and described in its
 * constructor; execute() binds the values and either opens a cursor or receives a single row, and
 * fetchSome() then decodes rows through one function per column. Statements share a flag with
 * their connection that tells them whether the attachment still exists. The functions at the end
 * reach the Firebird-only features through the general driver interface.
 */
#include "engine/firebirddriver.h"

#include "engine/errormap.h"
#include "engine/firebirdbasics.h"
#include "engine/temporal.h"

#include <QByteArray>
#include <atomic>
#include <cstring>
#include <ibase.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace firebirdbasics;

class FirebirdConnection;
class FirebirdStatement;

// How one fetched column goes from the message buffer into the store, chosen once when the
// statement is described: the row loop calls the decoder without looking at the type again.
struct ColumnReader;
using ReadFn = void (*)(const ColumnReader&, ResultStore&, qsizetype at);
struct ColumnReader {
    ReadFn read;
    // Points into the statement's m_outBuf, as ind points into m_outInd. Neither vector may be
    // resized without describing the columns again, or the readers would follow stale addresses.
    const char* data; // the column's place in the message buffer
    const short* ind; // its null indicator
    int col;
    int maxChars;   // CHAR(n): n
    int bytes;      // CHAR(n): its bytes in the message, n times the widest character
    bool binary;    // CHAR(n) CHARACTER SET OCTETS: kept whole
    StoreKind kind; // what the store column must be
    FirebirdStatement* statement;
};

// The message buffer is an array of char, so a value is copied out instead of being read through a
// cast pointer, which would break the aliasing rules.
template <class Src> Src load(const char* p) {
    Src v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Integers, also NUMERIC/DECIMAL as scaled integers (then always 64 bits in the store).
template <class Src, StoreKind Kind> void readInt(const ColumnReader& r, ResultStore& store, qsizetype at) {
    const Src v = load<Src>(r.data);
    // Chosen at compile time from the store's kind, not from the width on the wire. A NUMERIC(4,2)
    // value of 12.34 arrives as the 16-bit number 1234 and is stored as the 64-bit number 1234;
    // the scale is kept in the FieldDef.
    if constexpr (Kind == StoreKind::Int16)
        store.putInt16(r.col, at, int16_t(v));
    else if constexpr (Kind == StoreKind::Int32)
        store.putInt32(r.col, at, int32_t(v));
    else
        store.putInt64(r.col, at, int64_t(v));
}

void readFloat(const ColumnReader& r, ResultStore& store, qsizetype at) {
    store.putDouble(r.col, at, double(load<float>(r.data)));
}

void readDouble(const ColumnReader& r, ResultStore& store, qsizetype at) {
    store.putDouble(r.col, at, load<double>(r.data));
}

void readDate(const ColumnReader& r, ResultStore& store, qsizetype at) {
    // Turns Firebird's day count into a Julian day number: 2000-01-01 arrives as 51544 and is
    // stored as 51544 + 2400001 = 2451545.
    store.putInt32(r.col, at, int32_t(load<ISC_DATE>(r.data) + firebirdDateEpoch));
}

void readTime(const ColumnReader& r, ResultStore& store, qsizetype at) {
    // ISC_TIME counts ten-thousandths of a second since midnight, so noon is 432000000. Even the
    // end of the day, 864000000, fits a signed 32-bit integer.
    store.putInt32(r.col, at, int32_t(load<ISC_TIME>(r.data)));
}

void readTimestamp(const ColumnReader& r, ResultStore& store, qsizetype at) {
    const auto ts = load<ISC_TIMESTAMP>(r.data);
    // Days and time of day become one tick count: 2000-01-01 at noon is 2451545 * ticksPerDay +
    // 432000000. The date is widened before the multiplication so that the product is computed in
    // 64 bits.
    store.putInt64(r.col, at,
                   (int64_t(ts.timestamp_date) + firebirdDateEpoch) * temporal::ticksPerDay +
                       int64_t(ts.timestamp_time));
}

void readBoolean(const ColumnReader& r, ResultStore& store, qsizetype at) {
    store.putInt16(r.col, at, *r.data ? 1 : 0);
}

void readVarying(const ColumnReader& r, ResultStore& store, qsizetype at) {
    // A VARCHAR starts with its length in two bytes: "abc" arrives as 3, a, b, c. The column's
    // remaining bytes are not part of the value.
    store.putBytes(r.col, at, r.data + 2, load<uint16_t>(r.data));
}

// Arrays and the like: shown as null.
void readNothing(const ColumnReader& r, ResultStore& store, qsizetype at) {
    store.putNull(r.col, at);
}

void readFixedText(const ColumnReader& r, ResultStore& store, qsizetype at);
void readBlobValue(const ColumnReader& r, ResultStore& store, qsizetype at);

// Held by shared_ptr in the connection and in its statements, so a statement destroyed after its
// connection can still read the flag.
struct Alive {
    bool value = true;
};

class FirebirdStatement final : public DriverStatement {
public:
    FirebirdStatement(FirebirdConnection* conn, std::shared_ptr<Alive> alive, const QString& sql);
    ~FirebirdStatement() override;

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_in->sqld; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override { return m_defs; }
    void fetchAll(ResultStore& store) override;
    bool fetchSome(ResultStore& store, qsizetype maxRows) override;
    // Closes only the cursor. The prepared statement stays and can be executed again.
    void dropRows() override {
        m_singletonReady = false;
        if (m_cursorOpen) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_stmt, DSQL_close);
            m_cursorOpen = false;
        }
    }
    // Asked of the server only when wanted: on a server connection it is one more round trip.
    qint64 rowsAffected() const override {
        // The answer is kept, so the server is asked at most once per execution however often the
        // caller looks.
        if (m_affectedPending) {
            m_affected = const_cast<FirebirdStatement*>(this)->readAffected();
            m_affectedPending = false;
        }
        return m_affected;
    }
    void setTrimFixedChar(bool on) override { m_trimChar = on; }

private:
    // What the prepare call told about the statement. A type left at 0 matches no known statement
    // and ends as StatementType::Other.
    struct Shape {
        int type = 0;
        int columns = -1; // -1: not known
        int parameters = -1;
    };
    static Shape shapeOf(const char* info, size_t size);
    void describe(const Shape& shape);
    void bind(const QVector<QVariant>& params);
    void storeRow(ResultStore& store);
    void checkStoreKinds(const ResultStore& store) const;
    qint64 readAffected();
    friend void readFixedText(const ColumnReader& r, ResultStore& store, qsizetype at);
    friend void readBlobValue(const ColumnReader& r, ResultStore& store, qsizetype at);
    QByteArray readBlob(ISC_QUAD* id);
    ISC_QUAD writeBlob(const QByteArray& data);

    // Not owned. The destructor looks at m_alive before it uses any handle of the attachment.
    FirebirdConnection* m_conn;
    std::shared_ptr<Alive> m_alive;
    isc_stmt_handle m_stmt = 0;
    SqldaPtr m_out;
    SqldaPtr m_in;
    // One row as the client library delivers it. Each fetch overwrites it, so a row must be stored
    // before the next one is fetched.
    std::vector<char> m_outBuf;
    std::vector<short> m_outInd;
    std::vector<char> m_inBuf;
    std::vector<short> m_inInd;
    std::vector<ColumnReader> m_readers;
    std::vector<FieldDef> m_defs;
    StatementType m_type = StatementType::Unknown;
    bool m_cursorOpen = false;
    // Set while the single row of an executed procedure waits in m_outBuf. It has no cursor, and
    // fetchSome() hands it out once.
    bool m_singletonReady = false;
    bool m_trimChar = false;
    // -1 means not known. For a cursor it counts the rows fetched so far; for other statements it
    // is read from the server on request.
    mutable qint64 m_affected = -1;
    mutable bool m_affectedPending = false;
};

class FirebirdConnection final : public DriverConnection {
public:
    ~FirebirdConnection() override {
        // An exception leaving a destructor would end the program.
        try {
            close();
        } catch (...) {
        }
    }

    void open(const ConnectParams& p) override {
        QString database = p.value(QStringLiteral("SERVER NAME"));
        if (database.isEmpty())
            database = p.value(QStringLiteral("DATABASE NAME"));
        const QByteArray db = database.toUtf8();
        const QByteArray user = p.value(QStringLiteral("USER NAME")).toUtf8();
        const QByteArray password = p.value(QStringLiteral("PASSWORD")).toUtf8();
        // The parameter block is a version byte followed by items of tag, length and value. The
        // user SYSDBA becomes its tag, the number 6 and six letters. Empty values are left out
        // altogether.
        std::vector<char> dpb{isc_dpb_version1};
        auto add = [&](char tag, const QByteArray& v) {
            if (v.isEmpty())
                return;
            dpb.push_back(tag);
            // The length has only one byte, so length and value are both cut at 255. If only one
            // were cut, the library would read the following items at the wrong place.
            dpb.push_back(static_cast<char>(std::min<qsizetype>(v.size(), 255)));
            dpb.insert(dpb.end(), v.begin(), v.begin() + std::min<qsizetype>(v.size(), 255));
        };
        add(isc_dpb_user_name, user);
        add(isc_dpb_password, password);
        // Text is converted to and from UTF-8 throughout this driver, which relies on this
        // connection character set.
        add(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
        // An unreachable server answers after this many seconds instead of the client's three minutes.
        const int timeout = 15;
        // The value is a four-byte integer with its lowest byte first, hence 15, 0, 0, 0.
        dpb.insert(dpb.end(), {char(isc_dpb_connect_timeout), 4, char(timeout), 0, 0, 0});
        ISC_STATUS_ARRAY status;
        if (isc_attach_database(status, 0, db.constData(), &m_db, static_cast<short>(dpb.size()), dpb.data()))
            throw errorFromStatus(status);
        // Each attachment gets its own flag. Statements left from an earlier attachment keep the
        // old one, which close() has set to false, even when the same connection object is opened
        // again.
        m_alive = std::make_shared<Alive>();
        m_cancelHandle.store(m_db);
    }

    void close() override {
        if (!m_db)
            return;
        ISC_STATUS_ARRAY status;
        // Both transactions end before the detach, because Firebird refuses to detach while a
        // transaction is active. Work that was not committed is undone.
        if (m_tr)
            isc_rollback_transaction(status, &m_tr);
        if (m_parked)
            isc_rollback_transaction(status, &m_parked);
        m_tr = m_parked = 0;
        m_explicit = false;
        // From here on statement destructors leave their handles alone, and new cancel requests
        // find no attachment. Both are set before the detach makes the handle invalid.
        m_alive->value = false;
        m_cancelHandle.store(0);
        isc_detach_database(status, &m_db);
        m_db = 0;
    }

    bool cancelRunningStatement() override {
        // The client library takes a cancel request from any thread while another one waits
        // for the statement; the statement then fails with "operation was cancelled" and the
        // attachment stays usable.
        isc_db_handle handle = m_cancelHandle.load();
        if (!handle)
            return false;
        ISC_STATUS_ARRAY status;
        return fb_cancel_operation(status, &handle, fb_cancel_raise) == 0;
    }

    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        return std::make_unique<FirebirdStatement>(this, m_alive, sql);
    }

    void startTransaction() override {
        if (m_explicit)
            return;
        // A transaction that is already open is kept and becomes the explicit one, together with
        // whatever was done in it.
        ensureTransaction();
        m_explicit = true;
    }
    void commit() override {
        // With a suspended transaction, the commit is meant for that one: it is brought back
        // first, and what ran apart and is still open is rolled back.
        resumeTransaction();
        // Cleared before the commit, which can throw. After a failed commit the connection is
        // therefore no longer in an explicit transaction.
        m_explicit = false;
        endTransaction(true);
    }
    void rollback() override {
        resumeTransaction();
        m_explicit = false;
        endTransaction(false);
    }
    // A suspended transaction still counts, as it is waiting to be resumed.
    bool inTransaction() const override { return m_explicit || m_parked; }
    void startTransactionAs(const QString& statement) {
        if (m_explicit)
            return;
        // Ends an open implicit transaction without committing it, so that m_tr is zero and free
        // to take the handle of the new one.
        endTransaction(false);
        // The engine starts the transaction the statement describes and hands back its handle.
        const QByteArray text = statement.toUtf8();
        ISC_STATUS_ARRAY status;
        if (isc_dsql_execute_immediate(status, &m_db, &m_tr, 0, text.constData(), SQL_DIALECT_V6, nullptr))
            throw errorFromStatus(status);
        // If the statement ran but gave no transaction handle, a default transaction takes its
        // place, so that the explicit state has a handle behind it.
        if (!m_tr)
            ensureTransaction();
        m_explicit = true;
    }
    void suspendTransaction() {
        if (!m_explicit || m_parked)
            return;
        // A zero m_parked means that nothing is suspended, so there must be a real handle to park.
        // Afterwards m_tr is empty and m_explicit is off: the next statement starts a transaction
        // of its own, which finishStatement() ends.
        ensureTransaction();
        m_parked = m_tr;
        m_tr = 0;
        m_explicit = false;
    }
    void resumeTransaction() {
        if (!m_parked)
            return;
        endTransaction(false); // whatever ran apart has been committed or undone already
        m_tr = m_parked;
        m_parked = 0;
        m_explicit = true;
    }
    void finishStatement(bool succeeded) override {
        // Outside an explicit transaction this gives autocommit: a statement that succeeded is
        // committed, and a failed one is undone. Inside one, the decision is left to commit() and
        // rollback().
        if (!m_explicit)
            endTransaction(succeeded);
    }

    isc_db_handle* db() { return &m_db; }
    // Starts a transaction when none is open, so each library call that goes through here has one.
    // The pointer leads to the member itself, which lets the library update the handle.
    isc_tr_handle* tr() {
        ensureTransaction();
        return &m_tr;
    }

private:
    void ensureTransaction() {
        if (m_tr)
            return;
        // Read committed with record versions: a reader gets the last committed version of a row
        // that another transaction is changing. With nowait, a lock conflict is reported at once
        // instead of blocking the caller.
        static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
        ISC_STATUS_ARRAY status;
        if (isc_start_transaction(status, &m_tr, 1, &m_db, static_cast<unsigned short>(sizeof tpb), tpb))
            throw errorFromStatus(status);
    }
    void endTransaction(bool commitIt) {
        if (!m_tr)
            return;
        ISC_STATUS_ARRAY status;
        if (commitIt) {
            // A failed commit leaves the transaction open in Firebird, so it is rolled back here.
            // The error is read first and the rollback gets a status vector of its own, so the
            // caller sees why the commit failed.
            if (isc_commit_transaction(status, &m_tr)) {
                const EngineError e = errorFromStatus(status);
                ISC_STATUS_ARRAY ignored;
                isc_rollback_transaction(ignored, &m_tr);
                m_tr = 0;
                throw e;
            }
        } else {
            isc_rollback_transaction(status, &m_tr);
        }
        m_tr = 0;
    }

    isc_db_handle m_db = 0;
    std::atomic<isc_db_handle> m_cancelHandle{0}; // read by the thread that cancels
    isc_tr_handle m_tr = 0;
    // At most one transaction can be parked; suspendTransaction() does nothing while this is set.
    isc_tr_handle m_parked = 0; // the explicit transaction while a statement runs apart
    bool m_explicit = false;
    std::shared_ptr<Alive> m_alive;
};

FirebirdStatement::FirebirdStatement(FirebirdConnection* conn, std::shared_ptr<Alive> alive,
                                     const QString& sql)
    : m_conn(conn), m_alive(std::move(alive)) {
    ISC_STATUS_ARRAY status;
    if (isc_dsql_allocate_statement(status, m_conn->db(), &m_stmt))
        throw errorFromStatus(status);
    const QByteArray text = sql.toUtf8();
    // The statement's type and how many columns and parameters it has come with the prepare.
    // The descriptors are asked for only when there is something to describe: isc_dsql_prepare
    // has the engine describe every statement, which costs a small INSERT nearly as much again
    // as its prepare.
    const char items[] = {isc_info_sql_stmt_type,    isc_info_sql_bind,   isc_info_sql_describe_vars,
                          isc_info_sql_describe_end, isc_info_sql_select, isc_info_sql_describe_vars,
                          isc_info_sql_describe_end};
    char info[512];
    // Preparing needs a transaction, and tr() starts one if necessary. The type and the counts
    // arrive in info with this same call, and shapeOf() takes them apart.
    if (isc_dsql_prepare_m(status, m_conn->tr(), &m_stmt, static_cast<unsigned short>(0), text.constData(),
                           SQL_DIALECT_V6, sizeof items, items, sizeof info, info)) {
        const EngineError e = errorFromStatus(status);
        // A constructor that throws gets no destructor call, so the handle allocated above is
        // dropped here. The error text is taken beforehand, because this call reuses the status
        // vector.
        isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
        m_stmt = 0;
        throw e;
    }
    describe(shapeOf(info, sizeof info));
}

FirebirdStatement::~FirebirdStatement() {
    // Closing the connection ends the attachment and its statements with it. Dropping the handle
    // after that would refer to something that no longer exists.
    if (m_stmt && m_alive && m_alive->value) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
    }
}

// What the engine answered about the statement's type, columns and parameters. The engine
// follows each variable with an end mark: a count the buffer could not hold stays unknown (-1).
FirebirdStatement::Shape FirebirdStatement::shapeOf(const char* info, size_t size) {
    Shape s;
    // Points at the count that the next describe_vars item fills. The select and bind marks carry
    // no value of their own; they only say whose count follows.
    int* count = nullptr;
    const char* p = info;
    const char* end = info + size;
    // For a query with three columns and one parameter the walk meets the type, then bind and a
    // count of 1, then select and a count of 3. The order does not matter, as each mark redirects
    // count.
    while (p < end && *p != isc_info_end && *p != isc_info_truncated) {
        const char tag = *p++;
        if (tag == isc_info_sql_select || tag == isc_info_sql_bind) {
            count = tag == isc_info_sql_select ? &s.columns : &s.parameters;
            continue;
        }
        if (tag == isc_info_sql_describe_end)
            continue;
        if (end - p < 2)
            break;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        // A length that reaches past the buffer ends the walk. Counts found up to then are kept,
        // and the others stay at -1.
        if (len < 0 || end - p < len)
            break;
        const auto value = static_cast<int>(isc_vax_integer(p, len));
        p += len;
        if (tag == isc_info_sql_stmt_type)
            s.type = value;
        else if (tag == isc_info_sql_describe_vars && count)
            *count = value;
    }
    return s;
}

// A descriptor of `count` variables filled by describeFn; count -1: as many as there are.
template <typename DescribeFn> SqldaPtr describedSqlda(int count, DescribeFn describeFn) {
    // With an unknown count, room for 20 variables is tried first.
    SqldaPtr d = allocSqlda(count < 0 ? 20 : count);
    // The zeroed descriptor already says sqld = 0, so the loops over it do nothing and no call to
    // the server is needed.
    if (count == 0)
        return d;
    describeFn(d.get());
    // The library reports the number it needs in sqld even when there is too little room. With 35
    // columns and room for 20, sqld is 35, and a second call fills a descriptor of that size.
    if (d->sqld > d->sqln) {
        d = allocSqlda(d->sqld);
        describeFn(d.get());
    }
    return d;
}

// Sets the type, lays out the row buffer and chooses a reader for each column, then prepares the
// parameter descriptor. The columns take two passes: the first adds up the sizes, and the second
// takes addresses, which hold only once the buffer has its final size.
void FirebirdStatement::describe(const Shape& shape) {
    ISC_STATUS_ARRAY status;
    switch (shape.type) {
    case isc_info_sql_stmt_select:
        m_type = StatementType::Select;
        break;
    case isc_info_sql_stmt_insert:
        m_type = StatementType::Insert;
        break;
    case isc_info_sql_stmt_update:
        m_type = StatementType::Update;
        break;
    case isc_info_sql_stmt_delete:
        m_type = StatementType::Delete;
        break;
    case isc_info_sql_stmt_ddl:
        m_type = StatementType::DDL;
        break;
    case isc_info_sql_stmt_exec_procedure:
        m_type = StatementType::ExecProcedure;
        break;
    case isc_info_sql_stmt_select_for_upd:
        m_type = StatementType::SelectForUpdate;
        break;
    case isc_info_sql_stmt_set_generator:
        m_type = StatementType::SetGenerator;
        break;
    case isc_info_sql_stmt_start_trans:
        m_type = StatementType::StartTransaction;
        break;
    case isc_info_sql_stmt_commit:
        m_type = StatementType::Commit;
        break;
    case isc_info_sql_stmt_rollback:
        m_type = StatementType::Rollback;
        break;
    case isc_info_sql_stmt_savepoint:
        m_type = StatementType::SavePoint;
        break;
    // Also taken when the answer gave no type. Such a statement still runs and reports its changed
    // rows.
    default:
        m_type = StatementType::Other;
        break;
    }

    // Output columns.
    m_out = describedSqlda(shape.columns, [&](XSQLDA* d) {
        if (isc_dsql_describe(status, &m_stmt, SQL_DIALECT_V6, d))
            throw errorFromStatus(status);
    });
    const int n = m_out->sqld;
    size_t offset = 0;
    std::vector<size_t> offsets(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m_out->sqlvar[i];
        // The lowest bit of sqltype only says whether the column may be null; the type itself is
        // in the other bits.
        const int t = v.sqltype & ~1;
        // sqllen leaves out the two length bytes in front of a VARCHAR.
        size_t len = size_t(v.sqllen) + (t == SQL_VARYING ? 2 : 0);
        // Rounds up to a multiple of eight so that each column starts aligned. A VARCHAR(10) in
        // UTF8 takes 40 + 2 = 42 bytes from offset 0, so the next column starts at 48.
        offset = (offset + 7) & ~size_t(7);
        offsets[size_t(i)] = offset;
        offset += len;
    }
    // The extra bytes keep the buffer from being empty when there are no columns.
    m_outBuf.assign(offset + 8, 0);
    m_outInd.assign(size_t(n), 0);
    m_readers.clear();
    m_defs.clear();
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m_out->sqlvar[i];
        v.sqldata = m_outBuf.data() + offsets[size_t(i)];
        v.sqlind = &m_outInd[size_t(i)];
        v.sqltype |= 1; // every column may be null as far as reading goes
        FieldDef d;
        d.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        if (d.name.isEmpty())
            d.name = QString::fromUtf8(v.sqlname, v.sqlname_length);
        // Starts as a reader that stores null; the switch below replaces it for the types it
        // knows.
        ColumnReader r{readNothing, v.sqldata, v.sqlind, i, 0, v.sqllen, false, StoreKind::Binary, this};
        const int t = v.sqltype & ~1;
        // NUMERIC/DECIMAL arrive as scaled integers of any width and are kept in 64 bits.
        auto exact = [&](int precision, ReadFn plain, ReadFn scaled, StoreKind plainKind,
                         DataType plainType) {
            // A negative sqlscale gives the number of decimals: NUMERIC(9,2) arrives with -2, so
            // scale becomes 2 and 12.34 is kept as 1234. The precision passed in follows from the
            // integer width (4, 9 or 18 digits), not from the declaration.
            if (v.sqlscale < 0) {
                r.read = scaled;
                d.dataType = DataType::Float;
                d.exact = true;
                d.scale = -v.sqlscale;
                d.precision = precision;
                d.storeKind = StoreKind::Int64;
            } else {
                r.read = plain;
                d.dataType = plainType;
                d.storeKind = plainKind;
            }
        };
        switch (t) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const bool binary = (v.sqlsubtype & 0xFF) == charsetOctets;
            // sqllen counts bytes, and the field size counts characters: 40 bytes in UTF8 are 40 /
            // 4 = 10 characters. For OCTETS the divisor is 1.
            const int chars = v.sqllen / bytesPerChar(v.sqlsubtype);
            r.maxChars = chars;
            r.binary = binary;
            r.read = t == SQL_TEXT ? readFixedText : readVarying;
            d.size = chars;
            if (binary) {
                d.dataType = DataType::Bytes;
                d.storeKind = StoreKind::Binary;
            } else {
                d.dataType = t == SQL_TEXT ? DataType::FixedChar : DataType::String;
                d.storeKind = StoreKind::Text;
            }
            break;
        }
        case SQL_SHORT:
            exact(4, readInt<int16_t, StoreKind::Int16>, readInt<int16_t, StoreKind::Int64>, StoreKind::Int16,
                  DataType::Smallint);
            break;
        case SQL_LONG:
            exact(9, readInt<int32_t, StoreKind::Int32>, readInt<int32_t, StoreKind::Int64>, StoreKind::Int32,
                  DataType::Integer);
            break;
        case SQL_INT64:
            exact(18, readInt<int64_t, StoreKind::Int64>, readInt<int64_t, StoreKind::Int64>,
                  StoreKind::Int64, DataType::Largeint);
            break;
        case SQL_FLOAT:
            r.read = readFloat;
            d.dataType = DataType::Float;
            d.size = 4; // the float's bytes: scripts write it back as a float, not as a double
            d.storeKind = StoreKind::Double;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            r.read = readDouble;
            d.dataType = DataType::Float;
            d.storeKind = StoreKind::Double;
            break;
        case SQL_TYPE_DATE:
            r.read = readDate;
            d.dataType = DataType::Date;
            d.storeKind = StoreKind::Int32;
            break;
        case SQL_TYPE_TIME:
            r.read = readTime;
            d.dataType = DataType::Time;
            d.storeKind = StoreKind::Int32;
            break;
        case SQL_TIMESTAMP:
            r.read = readTimestamp;
            d.dataType = DataType::DateTime;
            d.storeKind = StoreKind::Int64;
            break;
        case SQL_BLOB:
            r.read = readBlobValue;
            // Subtype 1 is text. The other subtypes are passed on as plain bytes.
            if (v.sqlsubtype == 1) {
                d.dataType = DataType::Memo;
                d.storeKind = StoreKind::LongText;
            } else {
                d.dataType = DataType::Blob;
                d.storeKind = StoreKind::Binary;
            }
            break;
        case SQL_BOOLEAN:
            r.read = readBoolean;
            d.dataType = DataType::Boolean;
            d.storeKind = StoreKind::Int16;
            break;
        default: // arrays and the like: shown as null
            r.read = readNothing;
            d.dataType = DataType::Bytes;
            d.storeKind = StoreKind::Binary;
            break;
        }
        // Remembered so that checkStoreKinds() can compare it with the store before a reader
        // writes into it.
        r.kind = d.storeKind;
        m_readers.push_back(r);
        m_defs.push_back(d);
    }
    // Only these three types hand rows to the caller. For the others columns() is empty, whatever
    // the descriptor holds.
    if (m_type != StatementType::Select && m_type != StatementType::SelectForUpdate &&
        m_type != StatementType::ExecProcedure)
        m_defs.clear();

    // Input parameters.
    m_in = describedSqlda(shape.parameters, [&](XSQLDA* d) {
        if (isc_dsql_describe_bind(status, &m_stmt, SQL_DIALECT_V6, d))
            throw errorFromStatus(status);
    });
}

// Creates a blob in the current transaction and returns its id, which bind() sends in place of the
// contents. Empty data gives an empty blob, not null.
ISC_QUAD FirebirdStatement::writeBlob(const QByteArray& data) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (isc_create_blob2(status, m_conn->db(), m_conn->tr(), &blob, &id, 0, nullptr))
        throw errorFromStatus(status);
    qsizetype pos = 0;
    while (pos < data.size()) {
        // A segment's length is an unsigned short, so the data goes out in pieces: 70000 bytes
        // become segments of 32768, 32768 and 4464.
        const auto chunk = static_cast<unsigned short>(std::min<qsizetype>(data.size() - pos, 32768));
        if (isc_put_segment(status, &blob, chunk, data.constData() + pos)) {
            const EngineError e = errorFromStatus(status);
            // Discards the half-written blob. The error is read before, as this call overwrites
            // the status.
            isc_cancel_blob(status, &blob);
            throw e;
        }
        pos += chunk;
    }
    if (isc_close_blob(status, &blob))
        throw errorFromStatus(status);
    return id;
}

QByteArray FirebirdStatement::readBlob(ISC_QUAD* id) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, m_conn->db(), m_conn->tr(), &blob, id, 0, nullptr))
        throw errorFromStatus(status);
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof buf, buf);
        // isc_segment is not a failure: the segment was longer than the buffer, the bytes received
        // count, and the next call brings the rest. isc_segstr_eof is the normal end.
        if (r != 0 && r != isc_segment) {
            if (r == isc_segstr_eof)
                break;
            const EngineError e = errorFromStatus(status);
            isc_close_blob(status, &blob);
            throw e;
        }
        out.append(buf, got);
    }
    isc_close_blob(status, &blob);
    return out;
}

// Works in two passes, because the descriptor needs addresses inside m_inBuf and these are known
// only when each value's size is. The first pass picks a type and size for each value and keeps
// its text; the second writes the values and fills the descriptor.
void FirebirdStatement::bind(const QVector<QVariant>& params) {
    const int n = m_in->sqld;
    if (params.size() != n)
        throw engineError(
            EngineCondition::InvalidParameter, 0,
            QStringLiteral("The statement takes %1 parameters, %2 given").arg(n).arg(params.size()));
    // First pass: sizes.
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<size_t> sizes(static_cast<size_t>(n));
    std::vector<int> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m_in->sqlvar[i];
        const QVariant& p = params[i];
        const int target = v.sqltype & ~1;
        int t;
        size_t size;
        if (!p.isValid() || p.isNull()) {
            // A null still needs a type. Text is sent as an empty VARCHAR, which takes just its
            // two length bytes; other types stay as they are and get at least eight bytes.
            t = target == SQL_VARYING || target == SQL_TEXT ? SQL_VARYING : target;
            size = t == SQL_VARYING ? 2 : std::max<size_t>(size_t(v.sqllen), 8);
        } else if (target == SQL_BLOB) {
            // The message carries only the blob's id. The contents wait in texts until the second
            // pass writes the blob.
            t = SQL_BLOB;
            size = sizeof(ISC_QUAD);
            texts[size_t(i)] =
                p.metaType().id() == QMetaType::QByteArray ? p.toByteArray() : p.toString().toUtf8();
        } else {
            // The type follows the value given, not the column, and the engine converts it: an
            // integer goes as 64 bits even for a SMALLINT. Values of types not listed are sent as
            // text.
            switch (p.metaType().id()) {
            case QMetaType::Bool:
                t = target == SQL_BOOLEAN ? SQL_BOOLEAN : SQL_INT64;
                size = 8;
                break;
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                t = SQL_INT64;
                size = 8;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                t = SQL_DOUBLE;
                size = 8;
                break;
            case QMetaType::QDate:
                t = SQL_TYPE_DATE;
                size = 4;
                break;
            case QMetaType::QTime:
                t = SQL_TYPE_TIME;
                size = 4;
                break;
            case QMetaType::QDateTime:
                t = SQL_TIMESTAMP;
                size = 8;
                break;
            case QMetaType::QByteArray:
                t = SQL_VARYING;
                texts[size_t(i)] = p.toByteArray();
                size = 2 + size_t(texts[size_t(i)].size());
                break;
            default:
                t = SQL_VARYING;
                texts[size_t(i)] = p.toString().toUtf8();
                size = 2 + size_t(texts[size_t(i)].size());
                break;
            }
        }
        // Keeps the length within the descriptor's signed short and gives the number of the
        // parameter, counted from one. Blobs do not pass through this check and may be longer.
        if (t == SQL_VARYING && size - 2 > 32765)
            throw engineError(EngineCondition::InvalidParameter, 0,
                              QStringLiteral("Parameter %1 is longer than 32765 bytes").arg(i + 1));
        types[size_t(i)] = t;
        sizes[size_t(i)] = size;
    }
    size_t total = 0;
    std::vector<size_t> offsets(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Same alignment as for the columns: "abc" takes 2 + 3 = 5 bytes at offset 0, and a
        // following integer starts at 8.
        total = (total + 7) & ~size_t(7);
        offsets[size_t(i)] = total;
        total += sizes[size_t(i)];
    }
    m_inBuf.assign(total + 8, 0);
    m_inInd.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m_in->sqlvar[i];
        const QVariant& p = params[i];
        char* data = m_inBuf.data() + offsets[size_t(i)];
        const int target = v.sqltype & ~1;
        v.sqldata = data;
        v.sqlind = &m_inInd[size_t(i)];
        const int t = types[size_t(i)];
        const bool isNull = !p.isValid() || p.isNull();
        // When another type is sent than described, the described subtype and scale no longer fit.
        // An integer 5 sent for a NUMERIC(9,2) must go with scale 0, since with the column's -2 it
        // would mean 0.05. Text for a target that is not text is marked as UTF8, while text for a
        // text column keeps the column's character set.
        if (t != target) {
            if (t != SQL_VARYING || (target != SQL_TEXT && target != SQL_VARYING))
                v.sqlsubtype = t == SQL_VARYING ? charsetUtf8 : 0;
            v.sqlscale = 0;
        }
        // The low bit tells the library to look at the null indicator, so it is set for each
        // parameter.
        v.sqltype = static_cast<short>(t | 1);
        if (isNull) {
            // A negative indicator means null, and the value bytes are then ignored.
            m_inInd[size_t(i)] = -1;
            v.sqllen = static_cast<short>(t == SQL_VARYING ? 0 : v.sqllen);
            continue;
        }
        switch (t) {
        case SQL_BLOB: {
            // The blob must exist before the statement runs, so it is written now, in the
            // transaction that execute() goes on to use.
            const ISC_QUAD id = writeBlob(texts[size_t(i)]);
            std::memcpy(data, &id, sizeof id);
            v.sqllen = sizeof(ISC_QUAD);
            break;
        }
        case SQL_BOOLEAN:
            *data = p.toBool() ? 1 : 0;
            v.sqllen = 1;
            break;
        case SQL_INT64: {
            const qlonglong x = p.toLongLong();
            std::memcpy(data, &x, 8);
            v.sqllen = 8;
            break;
        }
        case SQL_DOUBLE: {
            const double x = p.toDouble();
            std::memcpy(data, &x, 8);
            v.sqllen = 8;
            break;
        }
        case SQL_TYPE_DATE: {
            // The reverse of readDate(): 2000-01-01 is 2451545 - 2400001 = 51544.
            const ISC_DATE d = temporal::fromDate(p.toDate()) - firebirdDateEpoch;
            std::memcpy(data, &d, 4);
            v.sqllen = 4;
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME tm = static_cast<ISC_TIME>(temporal::fromTime(p.toTime()));
            std::memcpy(data, &tm, 4);
            v.sqllen = 4;
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = p.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = temporal::fromDate(dt.date()) - firebirdDateEpoch;
            ts.timestamp_time = static_cast<ISC_TIME>(temporal::fromTime(dt.time()));
            std::memcpy(data, &ts, 8);
            v.sqllen = 8;
            break;
        }
        // Only SQL_VARYING gets here. The length goes in front in two bytes, but sqllen leaves
        // these out: "abc" fills five bytes and has sqllen 3.
        default: {
            const QByteArray& b = texts[size_t(i)];
            const auto len = static_cast<unsigned short>(b.size());
            std::memcpy(data, &len, 2);
            std::memcpy(data + 2, b.constData(), size_t(b.size()));
            v.sqllen = static_cast<short>(b.size());
            break;
        }
        }
    }
}

void FirebirdStatement::execute(const QVector<QVariant>& params) {
    ISC_STATUS_ARRAY status;
    // Firebird does not execute a statement again while its cursor is open. Rows not yet fetched
    // are given up.
    if (m_cursorOpen) {
        isc_dsql_free_statement(status, &m_stmt, DSQL_close);
        m_cursorOpen = false;
    }
    // The results of the previous run are cleared before bind(), which can throw, so that they
    // cannot be taken for those of this run.
    m_singletonReady = false;
    m_affected = -1;
    m_affectedPending = false;
    bind(params);
    XSQLDA* in = m_in->sqld ? m_in.get() : nullptr;
    if (m_type == StatementType::Select || m_type == StatementType::SelectForUpdate) {
        // This only opens the cursor; no row is read until fetchSome() asks for one.
        if (isc_dsql_execute(status, m_conn->tr(), &m_stmt, SQL_DIALECT_V6, in))
            throw errorFromStatus(status);
        m_cursorOpen = true;
        return;
    }
    // A procedure's row comes back with the call itself and lands directly in m_outBuf, with no
    // cursor. Without output columns there is no row to wait for, and out stays null.
    XSQLDA* out = m_out->sqld && m_type == StatementType::ExecProcedure ? m_out.get() : nullptr;
    if (isc_dsql_execute2(status, m_conn->tr(), &m_stmt, SQL_DIALECT_V6, in, out))
        throw errorFromStatus(status);
    m_singletonReady = out != nullptr;
    m_affectedPending = true;
}

qint64 FirebirdStatement::readAffected() {
    ISC_STATUS_ARRAY status;
    char item = isc_info_sql_records;
    char buf[64];
    // A failure here gives -1 instead of an exception, since the statement itself has already
    // succeeded.
    if (isc_dsql_sql_info(status, &m_stmt, 1, &item, sizeof buf, buf))
        return -1;
    if (buf[0] != isc_info_sql_records)
        return -1;
    qint64 sel = 0, ins = 0, upd = 0, del = 0;
    // Skips the leading tag and the two bytes of the total length. The counts follow, each as tag,
    // two-byte length and value.
    const char* p = buf + 3;
    while (*p != isc_info_end && p < buf + sizeof buf - 3) {
        const char tag = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const qint64 value = isc_vax_integer(p, len);
        p += len;
        switch (tag) {
        case isc_info_req_select_count:
            sel = value;
            break;
        case isc_info_req_insert_count:
            ins = value;
            break;
        case isc_info_req_update_count:
            upd = value;
            break;
        case isc_info_req_delete_count:
            del = value;
            break;
        default:
            break;
        }
    }
    switch (m_type) {
    case StatementType::Insert:
    case StatementType::Update:
    case StatementType::Delete:
    case StatementType::ExecProcedure:
    case StatementType::Other:
        // The three counts are added because one statement can cause several kinds of change: a
        // procedure that updates three rows and inserts one reports 4.
        return ins + upd + del;
    case StatementType::Select:
    case StatementType::SelectForUpdate:
        return sel;
    default:
        return -1;
    }
}

void FirebirdStatement::storeRow(ResultStore& store) {
    const qsizetype at = store.beginRow();
    for (const ColumnReader& r : m_readers) {
        // With a negative indicator the column's bytes mean nothing, so its reader is not called.
        if (*r.ind < 0)
            store.putNull(r.col, at);
        else
            r.read(r, store, at);
    }
    store.finishRow();
}

// The decoders write each column at its own width: the store must have been set up from
// columns(), as every reader of a result does.
void FirebirdStatement::checkStoreKinds(const ResultStore& store) const {
    // The number of columns is compared first, so the loop does not ask the store for a column it
    // lacks.
    bool same = store.columnCount() == int(m_readers.size());
    for (size_t i = 0; same && i < m_readers.size(); ++i)
        same = store.kind(int(i)) == m_readers[i].kind;
    if (!same)
        throw std::logic_error("the result store does not have the statement's columns");
}

void readFixedText(const ColumnReader& r, ResultStore& store, qsizetype at) {
    // CHAR(n) arrives padded to the byte width of n characters in UTF8: keep n characters.
    const char* d = r.data;
    const auto len = size_t(r.bytes);
    // A CHAR(3) holding "ab" arrives as 12 bytes, a, b and ten blanks. Three characters are kept,
    // "ab" and one blank; with trimming on, that blank goes too.
    size_t keep = r.binary ? len : utf8Prefix(d, len, r.maxChars);
    if (r.statement->m_trimChar)
        while (keep > 0 && d[keep - 1] == ' ')
            --keep;
    store.putBytes(r.col, at, d, keep);
}

void readBlobValue(const ColumnReader& r, ResultStore& store, qsizetype at) {
    auto id = load<ISC_QUAD>(r.data);
    // The row holds only the blob's id, so each blob value costs further calls to the library
    // while the row is being stored.
    const QByteArray b = r.statement->readBlob(&id);
    store.putBytes(r.col, at, b.constData(), size_t(b.size()));
}

void FirebirdStatement::fetchAll(ResultStore& store) {
    while (fetchSome(store, std::numeric_limits<qsizetype>::max())) {
    }
}

// Returns true when maxRows rows were read and more may follow. A cursor of 250 rows read by 100
// gives true, true and false; one of 200 rows gives the same answers, and the last call adds
// nothing.
bool FirebirdStatement::fetchSome(ResultStore& store, qsizetype maxRows) {
    ISC_STATUS_ARRAY status;
    if (m_singletonReady || m_cursorOpen)
        checkStoreKinds(store);
    if (m_singletonReady) {
        storeRow(store);
        m_singletonReady = false;
        // The count is taken from the store, so the server is no longer asked for it.
        m_affectedPending = false;
        m_affected = store.rowCount();
        return false;
    }
    if (!m_cursorOpen)
        return false;
    // Only the first chunk turns the unknown count into 0; later chunks go on adding to it.
    if (m_affected < 0)
        m_affected = 0;
    bool atEnd = false;
    for (qsizetype fetched = 0; fetched < maxRows; ++fetched) {
        const ISC_STATUS r = isc_dsql_fetch(status, &m_stmt, SQL_DIALECT_V6, m_out.get());
        // The library returns 100 when the cursor has no more rows.
        if (r == 100) {
            atEnd = true;
            break;
        }
        if (r) {
            const EngineError e = errorFromStatus(status);
            // After an error the cursor is closed, so a later call returns false instead of
            // fetching from it again.
            isc_dsql_free_statement(status, &m_stmt, DSQL_close);
            m_cursorOpen = false;
            throw e;
        }
        storeRow(store);
        ++m_affected;
    }
    if (!atEnd)
        return true; // a full chunk: more rows may follow
    isc_dsql_free_statement(status, &m_stmt, DSQL_close);
    m_cursorOpen = false;
    return false;
}

QByteArray quoted(const QString& s) {
    QString q = s;
    // Doubling the apostrophes keeps them inside the literal: it's becomes 'it''s'.
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return (QLatin1Char('\'') + q + QLatin1Char('\'')).toUtf8();
}

} // namespace

void firebirdStartTransactionAs(DriverConnection* d, const QString& statement) {
    // A driver of another kind starts an ordinary transaction, and the statement's wording is not
    // used. A null connection is ignored.
    if (auto* f = dynamic_cast<FirebirdConnection*>(d))
        f->startTransactionAs(statement);
    else if (d)
        d->startTransaction();
}

void firebirdSuspendTransaction(DriverConnection* d) {
    // For other drivers and for null this does nothing, so callers need not check which driver
    // they have.
    if (auto* f = dynamic_cast<FirebirdConnection*>(d))
        f->suspendTransaction();
}

void firebirdResumeTransaction(DriverConnection* d) {
    if (auto* f = dynamic_cast<FirebirdConnection*>(d))
        f->resumeTransaction();
}

std::unique_ptr<DriverConnection> createFirebirdDriver() {
    return std::make_unique<FirebirdConnection>();
}

void createFirebirdDatabase(const QString& database, const QString& user, const QString& password,
                            int pageSize) {
    // The statement runs before any attachment exists, so the names are written into its text as
    // quoted literals instead of being passed as parameters.
    QByteArray sql = "CREATE DATABASE " + quoted(database);
    if (!user.isEmpty())
        sql += " USER " + quoted(user);
    if (!password.isEmpty())
        sql += " PASSWORD " + quoted(password);
    sql += " PAGE_SIZE " + QByteArray::number(pageSize) + " DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Runs with both handles at zero: the statement itself creates the database and leaves an
    // attachment to it in db.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw errorFromStatus(status);
    // That attachment is not kept. Work on the new database goes through a connection opened
    // separately.
    isc_detach_database(status, &db);
}
