/*
 * Runs SQL on a MariaDB server through its C client library and moves the rows into a ResultStore.
 * A connection opens the client handle, puts it in a Link shared with its statements, and hands
 * each prepare to a new statement. Text without parameters travels as a plain query; text with
 * parameters is prepared on the server and read in the binary protocol. Results are streamed, so
 * one statement at a time may own the wire, and its leftovers must be cleared before the next
 * command. Closing the connection detaches its statements first. An alias with an ODBC DSN is
 * delegated to another driver.
 */
#include "engine/mariadbdriver.h"

#include "engine/configfiles.h"
#include "engine/errormap.h"
#include "engine/mariadbvalues.h"
#include "engine/qtsqldriver.h"
#include "engine/qtsqlodbc.h"
#include "engine/temporal.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <mysql.h>

using namespace mariadb;

namespace {

// Long enough for a slow network, short enough that a wrong host does not freeze the program.
constexpr unsigned connectTimeoutSeconds = 5;
// The server's code for a statement it cannot prepare; such a text is then sent as a plain query
// instead of failing.
constexpr unsigned errUnsupportedPreparedStatement = 1295;
// Binary-protocol text buffers start this large and grow for longer values.
constexpr unsigned long firstTextBuffer = 4096;

// Builds the error to throw from a client code and text, which the caller must read before a later
// client call replaces them. The password is masked in the message, and an empty text gives a
// message with just the code.
EngineError errorOf(unsigned code, const char* text, const QString& password) {
    QString message = QString::fromUtf8(text).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("MariaDB error %1").arg(code);
    // Very short passwords would match ordinary words of the message.
    if (password.size() >= 3)
        message.replace(password, QStringLiteral("****"));
    const bool broken = code == 2006 || code == 2013; // server gone away, lost connection
    return engineError(broken ? EngineCondition::LostConnection : EngineCondition::ServerSqlError,
                       int32_t(code), message);
}

// The login data kept after connecting, because a cancel request has to log in a second time.
struct Reach {
    QByteArray host, user, password;
    unsigned port = 0;
};

// Returns an open handle that the caller must close, or null with the reason in error and code. On
// success the two outputs are left untouched.
MYSQL* connectTo(const Reach& r, const QByteArray& database, QString* error, unsigned* code) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        *error = QStringLiteral("Out of memory");
        *code = 0;
        return nullptr;
    }
    // Options take effect at connect time, so they are set between mysql_init and
    // mysql_real_connect.
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeoutSeconds);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned noLocalFiles = 0; // a server must not read the user's files
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    // An empty database name becomes null, which logs in without a default database; the cancel
    // connection uses that. CLIENT_MULTI_RESULTS is what allows a procedure to send result sets
    // back.
    if (!mysql_real_connect(m, r.host.constData(), r.user.constData(), r.password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), r.port, nullptr,
                            CLIENT_MULTI_RESULTS)) {
        *error = QString::fromUtf8(mysql_error(m));
        *code = mysql_errno(m);
        // The handle owns the error text, so message and code are copied out before it is closed.
        mysql_close(m);
        return nullptr;
    }
    return m;
}

class MariaDbStatement;

// What a connection's statements need of it; it outlives the connection while statements remain.
struct Link {
    // Null once the connection is closed; statements that still exist test this and report that
    // they are not connected.
    MYSQL* mysql = nullptr;
    QString password;
    // Upper bound of bytes per character in the connection character set, handed to planColumn.
    // The default is replaced when the server's character set is known.
    int bytesPerChar = 4;
    // Not owned: a statement adds itself at the end of its constructor and removes itself in its
    // destructor, unless it was detached before.
    std::vector<MariaDbStatement*> statements;
    MariaDbStatement* reading = nullptr; // the statement whose result is still on the wire
    // Stops the statement running on this connection from a second one (set by the connection).
    std::function<bool()> stopServerSide;

    // Must be called right after the failing call, since the next client call on the handle
    // overwrites its error.
    EngineError lastError() const { return errorOf(mysql_errno(mysql), mysql_error(mysql), password); }
    // Frees the connection for a new command by discarding whatever result is still being read,
    // whichever statement owns it.
    void settle();
};

// One SQL text that can be executed repeatedly. A non-null m_stmt means it has parameters and uses
// the binary protocol; otherwise the text is sent on each execute.
class MariaDbStatement final : public DriverStatement {
public:
    MariaDbStatement(std::shared_ptr<Link> link, const QString& sql);
    ~MariaDbStatement() override;

    StatementType type() const override { return m_type; }
    int paramCount() const override { return m_paramCount; }
    void execute(const QVector<QVariant>& params) override;
    std::vector<FieldDef> columns() const override;
    void fetchAll(ResultStore& store) override {
        while (fetchSome(store, std::numeric_limits<qsizetype>::max())) {
        }
    }
    bool fetchSome(ResultStore& store, qsizetype maxRows) override;
    void dropRows() override { finishResult(); }
    qint64 rowsAffected() const override { return m_affected; }

    // Reads and drops what is left of the result, so that the connection can take a new command.
    void finishResult();
    // The connection closes: the server-side statement goes with it.
    void detach() {
        // The pending result is read through m_stmt and the connection handle, so it is ended
        // while both still exist.
        finishResult();
        if (m_stmt)
            mysql_stmt_close(m_stmt);
        m_stmt = nullptr;
        // Tells the destructor that nothing is left to release, and keeps it from touching the
        // connection's list.
        m_detached = true;
    }

private:
    void executePrepared(const QVector<QVariant>& params);
    void executeText();
    void planColumns(const MYSQL_FIELD* fields, unsigned n);
    void bindResults();
    bool fetchTextRows(ResultStore& store, qsizetype maxRows);
    bool fetchBinaryRows(ResultStore& store, qsizetype maxRows);
    void storeBinaryRow(ResultStore& store);

    std::shared_ptr<Link> m_link;
    QByteArray m_sql;
    StatementType m_type = StatementType::Unknown;
    int m_paramCount = 0;
    MYSQL_STMT* m_stmt = nullptr;  // only for statements with parameters
    MYSQL_RES* m_result = nullptr; // text protocol, streamed
    bool m_binaryRows = false;     // rows pending on m_stmt
    bool m_rowsEnded = false;      // the last row or an error was read: nothing left to stop
    bool m_detached = false;
    std::vector<ColumnPlan> m_plans;
    // These binds hold raw pointers into the four vectors below. Those vectors must not change
    // size while a result is open, and a buffer that grows must be bound again.
    std::vector<MYSQL_BIND> m_out;
    std::vector<std::vector<char>> m_outBuf;
    std::vector<unsigned long> m_outLen;
    std::vector<my_bool> m_outNull, m_outError;
    // -1 before a result is known, the server's count for a statement without rows, and otherwise
    // the number of rows fetched so far.
    qint64 m_affected = -1;
};

void Link::settle() {
    if (reading)
        reading->finishResult();
}

// Prepares on the server when the text may hold parameters, so SQL errors of such a text appear
// here, while those of a plain text appear in execute.
MariaDbStatement::MariaDbStatement(std::shared_ptr<Link> link, const QString& sql)
    : m_link(std::move(link)), m_sql(sql.toUtf8()) {
    if (!m_link->mysql)
        throw notConnectedError();
    m_type = mySqlStatementType(sql);
    // Only the server knows for sure which '?' are markers (quotes, comments, escapes), so a
    // text with one is prepared there; the rest goes as plain text when executed.
    if (m_sql.contains('?')) {
        // Preparing is a command of its own and cannot be sent while another statement's rows are
        // on the wire.
        m_link->settle();
        m_stmt = mysql_stmt_init(m_link->mysql);
        if (!m_stmt)
            throw m_link->lastError();
        if (mysql_stmt_prepare(m_stmt, m_sql.constData(), static_cast<unsigned long>(m_sql.size()))) {
            // Code and message belong to the statement handle, so they are copied before it is
            // closed. It is closed by hand because the destructor does not run when a constructor
            // throws.
            const unsigned code = mysql_stmt_errno(m_stmt);
            const EngineError e = errorOf(code, mysql_stmt_error(m_stmt), m_link->password);
            mysql_stmt_close(m_stmt);
            m_stmt = nullptr;
            if (code != errUnsupportedPreparedStatement)
                throw e;
        } else {
            m_paramCount = int(mysql_stmt_param_count(m_stmt));
            // The question mark was not a marker, as in SELECT '?'. The server-side statement is
            // dropped and the text goes the plain way.
            if (m_paramCount == 0) {
                mysql_stmt_close(m_stmt);
                m_stmt = nullptr;
            }
        }
    }
    // Registered last, so that a constructor that throws leaves no dangling pointer in the list.
    m_link->statements.push_back(this);
}

// A statement that was not detached still has a live connection, so its unread rows are cleared
// and its server-side handle closed before it leaves the list.
MariaDbStatement::~MariaDbStatement() {
    if (m_detached)
        return;
    finishResult();
    if (m_stmt)
        mysql_stmt_close(m_stmt);
    auto& list = m_link->statements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Does nothing unless this statement owns the wire, so it may be called repeatedly. It is also how
// a result ends normally, after the last row or an error.
void MariaDbStatement::finishResult() {
    if (m_link->reading != this)
        return;
    m_link->reading = nullptr;
    // Rows left unread (a fetch stopped early) would all be sent and read off the wire before
    // the connection takes its next command: the server is told to stop first, so that only
    // what is already under way is read and dropped.
    const bool rowsLeft = !m_rowsEnded && (m_result || m_binaryRows);
    // The outcome is ignored: if the stop request fails, the remaining rows are simply read and
    // dropped below, which takes longer.
    if (rowsLeft && m_link->stopServerSide)
        m_link->stopServerSide();
    if (m_result) {
        // The current result has to be released before mysql_next_result can move on to the
        // following one.
        mysql_free_result(m_result); // reads the rest of the rows off the wire
        m_result = nullptr;
    }
    if (m_binaryRows) {
        mysql_stmt_free_result(m_stmt);
        // A procedure called with parameters can send further results and a final status; these
        // are consumed on the statement handle, so the connection-level loop below is not needed.
        while (mysql_stmt_more_results(m_stmt) && mysql_stmt_next_result(m_stmt) == 0)
            mysql_stmt_free_result(m_stmt);
        m_binaryRows = false;
        return;
    }
    // A procedure's further results and its closing status.
    MYSQL* m = m_link->mysql;
    // mysql_next_result gives 0 while another result follows, -1 at the end and a positive value
    // on error, so the loop stops in both last cases. A null from mysql_use_result is a status
    // without rows.
    while (m && mysql_more_results(m) && mysql_next_result(m) == 0)
        if (MYSQL_RES* r = mysql_use_result(m))
            mysql_free_result(r);
}

// Starts a fresh run and leaves the rows to fetchSome. The parameter count must match exactly, and
// this is checked before an earlier result is disturbed.
void MariaDbStatement::execute(const QVector<QVariant>& params) {
    if (m_detached || !m_link->mysql)
        throw notConnectedError();
    if (params.size() != m_paramCount)
        throw parameterCountError(int(m_paramCount), params.size());
    // The result cleared here may be this statement's own from an earlier run. finishResult reads
    // m_rowsEnded, so the flag is reset only afterwards.
    m_link->settle();
    m_plans.clear();
    m_affected = -1;
    m_rowsEnded = false;
    if (m_stmt)
        executePrepared(params);
    else
        executeText();
}

void MariaDbStatement::planColumns(const MYSQL_FIELD* fields, unsigned n) {
    m_plans.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        m_plans.push_back(planColumn(fields[i], m_link->bytesPerChar));
}

// Sends the text as it is and, when rows follow, opens them as a stream rather than loading them
// into memory. Of several result sets the first is delivered; finishResult drops the others.
void MariaDbStatement::executeText() {
    MYSQL* m = m_link->mysql;
    if (mysql_real_query(m, m_sql.constData(), static_cast<unsigned long>(m_sql.size())))
        throw m_link->lastError();
    if (mysql_field_count(m) == 0) {
        // Read before the results are drained, because moving to a further result replaces this
        // count.
        m_affected = qint64(mysql_affected_rows(m));
        // finishResult returns at once for a statement that does not own the wire, so ownership is
        // taken just to drain what may follow, such as a procedure's status.
        m_link->reading = this;
        finishResult();
        return;
    }
    m_result = mysql_use_result(m);
    if (!m_result)
        throw m_link->lastError();
    m_link->reading = this;
    planColumns(mysql_fetch_fields(m_result), mysql_num_fields(m_result));
    m_affected = 0;
}

// Binds parameter values in the binary protocol: nothing in a value is ever read as SQL.
struct ParamBinds {
    // The binds point into the elements of the other vectors, which are therefore sized once in
    // the constructor and never grown. The object has to live until mysql_stmt_execute has
    // returned.
    std::vector<MYSQL_BIND> binds;
    std::vector<QByteArray> bytes;
    std::vector<long long> ints;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;

    explicit ParamBinds(const QVector<QVariant>& params) {
        const size_t n = size_t(params.size());
        binds.assign(n, MYSQL_BIND{});
        bytes.resize(n);
        ints.resize(n);
        doubles.resize(n);
        times.assign(n, MYSQL_TIME{});
        for (size_t i = 0; i < n; ++i)
            bind(i, params[qsizetype(i)]);
    }

    // Copies just the valid parts, so a pure date keeps a zero time and a pure time a zero date.
    void setTime(size_t i, enum_field_types type, const QDate& d, const QTime& t) {
        MYSQL_TIME& v = times[i];
        if (d.isValid()) {
            v.year = unsigned(d.year());
            v.month = unsigned(d.month());
            v.day = unsigned(d.day());
        }
        if (t.isValid()) {
            v.hour = unsigned(t.hour());
            v.minute = unsigned(t.minute());
            v.second = unsigned(t.second());
            // Milliseconds become microseconds: 250 ms is stored as 250000.
            v.second_part = static_cast<unsigned long>(t.msec()) * 1000;
        }
        v.time_type = type == MYSQL_TYPE_DATE   ? MYSQL_TIMESTAMP_DATE
                      : type == MYSQL_TYPE_TIME ? MYSQL_TIMESTAMP_TIME
                                                : MYSQL_TIMESTAMP_DATETIME;
        binds[i].buffer_type = type;
        binds[i].buffer = &v;
    }

    // Numbers, dates and times are sent in native form, byte arrays as binary data, and other
    // types as their UTF-8 text.
    void bind(size_t i, const QVariant& p) {
        MYSQL_BIND& b = binds[i];
        if (!p.isValid() || p.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        switch (p.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            ints[i] = p.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
            return;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // The bits are kept and is_unsigned tells how to read them: 18446744073709551615 is
            // held here as -1 and still arrives as the large number.
            ints[i] = static_cast<long long>(p.toULongLong());
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = 1;
            b.buffer = &ints[i];
            return;
        case QMetaType::Float:
        case QMetaType::Double:
            doubles[i] = p.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
            return;
        case QMetaType::QDate:
            setTime(i, MYSQL_TYPE_DATE, p.toDate(), QTime());
            return;
        case QMetaType::QTime:
            setTime(i, MYSQL_TYPE_TIME, QDate(), p.toTime());
            return;
        case QMetaType::QDateTime: {
            // The wall-clock time as given: no conversion between zones.
            const QDateTime dt = p.toDateTime();
            setTime(i, MYSQL_TYPE_DATETIME, dt.date(), dt.time());
            return;
        }
        case QMetaType::QByteArray:
            bytes[i] = p.toByteArray();
            b.buffer_type = MYSQL_TYPE_BLOB;
            break;
        default:
            bytes[i] = p.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        // Reached by the byte array and text cases alone; the others have set their buffer and
        // returned. The pointer refers to the copy in bytes, not to the caller's variant.
        b.buffer = bytes[i].data();
        b.buffer_length = static_cast<unsigned long>(bytes[i].size());
    }
};

// Sends the values, then either records the affected rows or prepares one output buffer per column
// for fetchBinaryRows.
void MariaDbStatement::executePrepared(const QVector<QVariant>& params) {
    ParamBinds in(params);
    if (mysql_stmt_bind_param(m_stmt, in.binds.data()) || mysql_stmt_execute(m_stmt))
        throw errorOf(mysql_stmt_errno(m_stmt), mysql_stmt_error(m_stmt), m_link->password);
    if (mysql_stmt_field_count(m_stmt) == 0) {
        m_affected = qint64(mysql_stmt_affected_rows(m_stmt));
        while (mysql_stmt_more_results(m_stmt) && mysql_stmt_next_result(m_stmt) == 0) {
        }
        return;
    }
    MYSQL_RES* meta = mysql_stmt_result_metadata(m_stmt);
    if (!meta)
        throw errorOf(mysql_stmt_errno(m_stmt), mysql_stmt_error(m_stmt), m_link->password);
    planColumns(mysql_fetch_fields(meta), mysql_num_fields(meta));
    // The field descriptions belong to meta, so the types and lengths needed below are copied
    // before it is freed.
    std::vector<enum_field_types> types;
    for (unsigned i = 0; i < mysql_num_fields(meta); ++i)
        types.push_back(mysql_fetch_fields(meta)[i].type);
    std::vector<unsigned long> lengths;
    for (unsigned i = 0; i < mysql_num_fields(meta); ++i)
        lengths.push_back(mysql_fetch_fields(meta)[i].length);
    mysql_free_result(meta);

    const size_t n = m_plans.size();
    // Sized in full before the loop takes addresses of their elements.
    m_out.assign(n, MYSQL_BIND{});
    m_outBuf.assign(n, {});
    m_outLen.assign(n, 0);
    m_outNull.assign(n, 0);
    m_outError.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        MYSQL_BIND& b = m_out[i];
        std::vector<char>& buf = m_outBuf[i];
        switch (m_plans[i].read) {
        case ReadAs::Int:
        case ReadAs::UInt:
            buf.resize(8);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = m_plans[i].read == ReadAs::UInt;
            break;
        case ReadAs::Float:
            buf.resize(4);
            b.buffer_type = MYSQL_TYPE_FLOAT;
            break;
        case ReadAs::Double:
            buf.resize(8);
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            break;
        case ReadAs::Date:
        case ReadAs::DateTime:
        case ReadAs::Interval:
            buf.resize(sizeof(MYSQL_TIME));
            // Fetched in the column's own type, for which the client fills a MYSQL_TIME structure.
            b.buffer_type = types[i];
            break;
        case ReadAs::Bits:
        case ReadAs::Scaled:
        case ReadAs::Bytes:
        case ReadAs::Text: {
            const bool asText = m_plans[i].read == ReadAs::Scaled || m_plans[i].read == ReadAs::Text;
            // Starts between 72 and 4096 bytes: a declared length of 10 gives 72, 1020 gives 1021,
            // and a megabyte gives 4096. Longer values are handled when they are fetched.
            buf.resize(std::clamp<unsigned long>(lengths[i] + 1, 72, firstTextBuffer));
            b.buffer_type = asText ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
            break;
        }
        }
        b.buffer = buf.data();
        b.buffer_length = static_cast<unsigned long>(buf.size());
        // Receives the value's full length even when the buffer was too short, which tells
        // fetchBinaryRows how far to grow it.
        b.length = &m_outLen[i];
        b.is_null = &m_outNull[i];
        b.error = &m_outError[i];
    }
    if (mysql_stmt_bind_result(m_stmt, m_out.data()))
        throw errorOf(mysql_stmt_errno(m_stmt), mysql_stmt_error(m_stmt), m_link->password);
    m_binaryRows = true;
    m_link->reading = this;
    m_affected = 0;
}

// Empty before the first execute and after a statement that returns no rows.
std::vector<FieldDef> MariaDbStatement::columns() const {
    std::vector<FieldDef> defs;
    defs.reserve(m_plans.size());
    for (const auto& p : m_plans)
        defs.push_back(p.def);
    return defs;
}

// True means that maxRows rows were stored and more may follow; false means the result is over.
// With 100 rows and maxRows 50 the calls give true, true, false. It is also false when another
// command has taken over the connection and dropped the rest.
bool MariaDbStatement::fetchSome(ResultStore& store, qsizetype maxRows) {
    if (m_link->reading != this)
        return false;
    return m_binaryRows ? fetchBinaryRows(store, maxRows) : fetchTextRows(store, maxRows);
}

bool MariaDbStatement::fetchTextRows(ResultStore& store, qsizetype maxRows) {
    const int n = int(m_plans.size());
    for (qsizetype fetched = 0; fetched < maxRows; ++fetched) {
        MYSQL_ROW row = mysql_fetch_row(m_result);
        if (!row) {
            // Set before finishResult, so that it does not ask the server to stop a query that has
            // already ended.
            m_rowsEnded = true;
            // A null row means either the end or a failure, and only the error code tells them
            // apart. It is read before finishResult, whose client calls would reset it.
            const unsigned code = mysql_errno(m_link->mysql);
            const EngineError e = m_link->lastError();
            finishResult();
            if (code)
                throw e;
            return false;
        }
        // Values can contain zero bytes, so their size comes from here and not from a terminator.
        // The array is valid for the current row only.
        const unsigned long* lengths = mysql_fetch_lengths(m_result);
        for (int i = 0; i < n; ++i) {
            if (!row[i])
                store.appendNull(i);
            else
                appendText(store, i, m_plans[size_t(i)], row[i], lengths[i]);
        }
        store.finishRow();
        ++m_affected;
    }
    return true;
}

bool MariaDbStatement::fetchBinaryRows(ResultStore& store, qsizetype maxRows) {
    for (qsizetype fetched = 0; fetched < maxRows; ++fetched) {
        const int r = mysql_stmt_fetch(m_stmt);
        // A fetch returns 1 on error; in that case too there is nothing left to stop on the
        // server.
        if (r == MYSQL_NO_DATA || r == 1)
            m_rowsEnded = true;
        if (r == MYSQL_NO_DATA) {
            finishResult();
            return false;
        }
        if (r == 1) {
            const EngineError e =
                errorOf(mysql_stmt_errno(m_stmt), mysql_stmt_error(m_stmt), m_link->password);
            finishResult();
            throw e;
        }
        if (r == MYSQL_DATA_TRUNCATED) {
            // Values longer than their buffer: the buffer grows and the column is read again.
            for (size_t i = 0; i < m_out.size(); ++i) {
                // The error flag alone is not enough, since a lossy number conversion can raise it
                // too; only a length above the buffer size calls for a larger buffer.
                if (!m_outError[i] || m_outLen[i] <= m_out[i].buffer_length)
                    continue;
                // A value of 10000 bytes in a 4096-byte buffer grows it to 10001. Resizing may
                // move the memory, so the bind gets the new address as well.
                m_outBuf[i].resize(m_outLen[i] + 1);
                m_out[i].buffer = m_outBuf[i].data();
                m_out[i].buffer_length = static_cast<unsigned long>(m_outBuf[i].size());
                // Reads the column of the current row again from offset 0, so it has to happen
                // before the next fetch.
                if (mysql_stmt_fetch_column(m_stmt, &m_out[i], unsigned(i), 0))
                    throw errorOf(mysql_stmt_errno(m_stmt), mysql_stmt_error(m_stmt), m_link->password);
            }
            mysql_stmt_bind_result(m_stmt, m_out.data()); // the grown buffers for the next rows
        }
        storeBinaryRow(store);
        ++m_affected;
    }
    return true;
}

void MariaDbStatement::storeBinaryRow(ResultStore& store) {
    const int n = int(m_plans.size());
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // Tested first, because for a null the buffer may still hold the value of an earlier row.
        if (m_outNull[k]) {
            store.appendNull(i);
            continue;
        }
        const ColumnPlan& plan = m_plans[k];
        const char* d = m_outBuf[k].data();
        switch (plan.read) {
        case ReadAs::Int: {
            long long x;
            // The buffer is a plain char array, so values are copied out rather than read through
            // a cast pointer.
            std::memcpy(&x, d, 8);
            store.appendInt(i, x);
            break;
        }
        case ReadAs::UInt: {
            uint64_t x;
            std::memcpy(&x, d, 8);
            appendUnsigned(store, i, x);
            break;
        }
        case ReadAs::Float: {
            float x;
            std::memcpy(&x, d, 4);
            store.appendDouble(i, floatAsDouble(x));
            break;
        }
        case ReadAs::Double: {
            double x;
            std::memcpy(&x, d, 8);
            store.appendDouble(i, x);
            break;
        }
        case ReadAs::Date:
        case ReadAs::DateTime: {
            MYSQL_TIME t;
            std::memcpy(&t, d, sizeof t);
            appendTime(store, i, plan, t);
            break;
        }
        case ReadAs::Interval: {
            MYSQL_TIME t;
            std::memcpy(&t, d, sizeof t);
            appendInterval(store, i, plan, t);
            break;
        }
        default:
            // Takes the same route as a value of the text protocol. The length is capped at the
            // buffer size so that the read stays inside it.
            appendText(store, i, plan, d, std::min<unsigned long>(m_outLen[k], m_out[k].buffer_length));
            break;
        }
    }
    store.finishRow();
}

// Either m_odbc or m_link is set while open. With m_odbc set, calls are passed on to that driver
// and the rest of the state stays unused.
class MariaDbConnection final : public DriverConnection {
public:
    ~MariaDbConnection() override {
        // An exception leaving a destructor would end the program.
        try {
            close();
        } catch (...) {
        }
    }

    void open(const ConnectParams& p) override;
    void close() override;
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override {
        if (m_odbc)
            return m_odbc->prepare(sql);
        if (!m_link || !m_link->mysql)
            throw notConnectedError();
        // The statement shares ownership of the Link, so it can be destroyed after the connection.
        return std::make_unique<MariaDbStatement>(m_link, sql);
    }
    void startTransaction() override {
        if (m_odbc)
            return m_odbc->startTransaction();
        if (m_inTransaction)
            return;
        // The flag is set after the command, so a failed start does not count as an open
        // transaction.
        run("START TRANSACTION");
        m_inTransaction = true;
    }
    void commit() override {
        if (m_odbc)
            return m_odbc->commit();
        if (!m_inTransaction)
            return;
        // Cleared first because the transaction is treated as over either way: a failed commit is
        // followed by a rollback.
        m_inTransaction = false;
        MYSQL* m = mysql();
        if (mysql_commit(m)) {
            // Saved before the rollback, which would overwrite it.
            const EngineError e = m_link->lastError();
            mysql_rollback(m);
            throw e;
        }
    }
    void rollback() override {
        if (m_odbc)
            return m_odbc->rollback();
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        if (mysql_rollback(mysql()))
            throw m_link->lastError();
    }
    bool inTransaction() const override { return m_odbc ? m_odbc->inTransaction() : m_inTransaction; }
    // Without an explicit transaction the server commits every statement itself.
    void finishStatement(bool succeeded) override {
        if (m_odbc)
            m_odbc->finishStatement(succeeded);
    }
    bool cancelRunningStatement() override;

private:
    // Gives the handle ready for a new command. As a side effect, starting or ending a transaction
    // discards a result that is still being read.
    MYSQL* mysql() {
        if (!m_link || !m_link->mysql)
            throw notConnectedError();
        m_link->settle();
        return m_link->mysql;
    }
    void run(const char* sql) {
        if (mysql_query(mysql(), sql))
            throw m_link->lastError();
    }

    std::unique_ptr<DriverConnection> m_odbc; // an alias with ODBC DSN
    std::shared_ptr<Link> m_link;
    bool m_inTransaction = false;
    // How to reach the server again: KILL QUERY has to come through a second connection.
    std::mutex m_reachMutex;
    // Guarded by the mutex together with m_threadId, so a cancel request from another thread sees
    // a matching pair.
    Reach m_reach;
    // The server's id of this connection; 0 means there is nothing to cancel.
    unsigned long m_threadId = 0;
};

void MariaDbConnection::open(const ConnectParams& p) {
    // Opening again first ends the previous connection, its statements and its open transaction.
    close();
    if (!p.value(QStringLiteral("ODBC DSN")).isEmpty()) {
        m_odbc = createQtSqlDriver(QtSqlFlavor::MySql);
        m_odbc->open(p);
        return;
    }
    const QString server = p.value(QStringLiteral("SERVER NAME")).trimmed();
    QString host = server, port;
    // Exactly one colon separates host and port, as in dbhost:3307. An IPv6 address has several
    // and is kept whole. A port given here wins over the PORT parameter.
    if (server.count(QLatin1Char(':')) == 1) {
        host = server.section(QLatin1Char(':'), 0, 0).trimmed();
        port = server.section(QLatin1Char(':'), 1).trimmed();
    }
    if (port.isEmpty())
        port = p.value(QStringLiteral("PORT")).trimmed();
    Reach r;
    // A numeric loopback address makes the client use TCP, so the port counts; on Unix a null host
    // or localhost would select the local socket.
    r.host = host.isEmpty() ? QByteArrayLiteral("127.0.0.1") : host.toUtf8();
    r.port = unsigned(qtsql::portNumber(port));
    const QString password = p.value(QStringLiteral("PASSWORD"));
    r.user = p.value(QStringLiteral("USER NAME")).toUtf8();
    r.password = password.toUtf8();
    QString error;
    unsigned code = 0;
    MYSQL* m = connectTo(r, p.value(QStringLiteral("DATABASE NAME")).toUtf8(), &error, &code);
    if (!m)
        throw errorOf(code, error.toUtf8().constData(), password);
    // Created after a successful login, so a failed open leaves the object closed.
    m_link = std::make_shared<Link>();
    m_link->mysql = m;
    m_link->password = password;
    MY_CHARSET_INFO cs{};
    mysql_get_character_set_info(m, &cs);
    if (cs.mbmaxlen > 0)
        m_link->bytesPerChar = int(cs.mbmaxlen);
    // Captures this connection, which is why close has to clear it before the Link is left to the
    // remaining statements.
    m_link->stopServerSide = [this] { return cancelRunningStatement(); };
    std::lock_guard<std::mutex> lock(m_reachMutex);
    m_reach = r;
    m_threadId = mysql_thread_id(m);
}

void MariaDbConnection::close() {
    m_inTransaction = false;
    if (m_odbc) {
        m_odbc->close();
        m_odbc.reset();
    }
    if (!m_link)
        return;
    // Taken out of the member first, so the connection already counts as closed while its
    // statements are detached.
    std::shared_ptr<Link> link = std::move(m_link);
    // A result still being read is stopped on the server (that needs the thread id) and dropped.
    for (MariaDbStatement* s : link->statements)
        s->detach();
    link->stopServerSide = nullptr; // the statements may outlive this connection
    {
        std::lock_guard<std::mutex> lock(m_reachMutex);
        // From here on a cancel request finds 0 and returns false, before the id loses its meaning
        // with mysql_close.
        m_threadId = 0;
    }
    link->statements.clear();
    mysql_close(link->mysql); // the server rolls back what is not committed
    link->mysql = nullptr;
}

// MariaDB stops a statement only when asked from another connection: one is opened for the
// request with the same host, port and login, and closed again.
bool MariaDbConnection::cancelRunningStatement() {
    if (m_odbc)
        return m_odbc->cancelRunningStatement();
    Reach r;
    unsigned long id;
    {
        // Copied under the lock and used after it, so that a slow second login does not block open
        // or close.
        std::lock_guard<std::mutex> lock(m_reachMutex);
        r = m_reach;
        id = m_threadId;
    }
    if (id == 0)
        return false;
    QString error;
    unsigned code = 0;
    MYSQL* killer = connectTo(r, QByteArray(), &error, &code);
    if (!killer)
        return false;
    // KILL QUERY ends the running statement but leaves the connection itself alive.
    const QByteArray sql = "KILL QUERY " + QByteArray::number(qulonglong(id));
    const bool done = mysql_query(killer, sql.constData()) == 0;
    mysql_close(killer);
    // True means that the server accepted the request; the statement itself reports the
    // interruption where it is being executed or fetched.
    return done;
}

} // namespace

// The connection comes back closed; open has to be called before prepare.
std::unique_ptr<DriverConnection> createMariaDbDriver() {
    return std::make_unique<MariaDbConnection>();
}
