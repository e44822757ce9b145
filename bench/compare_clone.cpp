// Compare and clone on the 8-column BENCH table of bench_open_select, each beside its yardstick:
//   bench_compare_clone prepare-compare DIR ROWS  DIR/cmp1.fdb and DIR/cmp2.fdb, 1% of rows changed
//   bench_compare_clone compare DB1 DB2           reading both tables in full, then CompareTable
//   bench_compare_clone clone SRC DST             CloneRun of BENCH into a new database DST
//   bench_compare_clone plain SRC DST             a plain copy loop on the Firebird client API
//   bench_compare_clone plain-info SRC DST        the same, asking for the rows affected after each row
// DB arguments are what SERVER NAME holds: a path (embedded engine) or host:path (server).
#include "benchdb.h"
#include "benchmain.h"
#include "clone/dbclone.h"
#include "compare/tablecompare.h"
#include "engine/engineerror.h"
#include "framework/tdm.h"
#include "schema/td.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <ibase.h>
#include <vector>

namespace {

// Falls back to a fixed test login when the variable is unset or empty. open, attach and the
// createFirebirdDatabase calls below all take it from here, so they agree on the login.
QString password() {
    const QString p = qEnvironmentVariable("VELMOR_FB_PASSWORD");
    return p.isEmpty() ? QStringLiteral("plumcider") : p;
}

// The static list owns the connections until the process ends. It holds pointers, so a reference
// returned earlier stays valid when the list grows.
Connection& open(const QString& name, const QString& database) {
    static std::vector<std::unique_ptr<Connection>> all;
    all.push_back(std::make_unique<Connection>(name));
    Connection& c = *all.back();
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=SYSDBA"),
                 QStringLiteral("PASSWORD=") + password()});
    // Queries name their connection by a string, so it has to be in the session's registry before
    // a Query can use it.
    Session::instance().registerConnection(&c);
    c.open();
    return c;
}

// Runs one statement that returns no rows on the registered connection db. With the parameter
// check off, a colon in the text is not taken for a parameter.
void exec(const QString& db, const QString& sql) {
    Query q(QStringLiteral("x"), db);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
}

// Fills the first file, copies it and changes the copy, so the two tables differ in nothing but
// the rows of the UPDATE.
int prepareCompare(const QString& dir, long rows) {
    const QString one = dir + QStringLiteral("/cmp1.fdb");
    const QString two = dir + QStringLiteral("/cmp2.fdb");
    bench::prepareSelectTable(one, rows);
    // prepareSelectTable leaves "bench" open; it is closed here so that the file is not in use
    // while it is copied.
    Session::instance().findConnection(QStringLiteral("bench"))->close();
    // QFile::copy refuses to overwrite, so a file from an earlier run has to go first.
    QFile::remove(two);
    QFile::copy(one, two);
    open(QStringLiteral("two"), two);
    // IDs start at 0, so 1,000 rows give 7, 107, ... 907: ten rows, 1%. The suffix adds 10
    // characters; "Ügyfél neve 999907" has 18, so the result of 28 still fits VARCHAR(40).
    exec(QStringLiteral("two"),
         QStringLiteral("UPDATE BENCH SET NEV = NEV || ' (changed)' WHERE MOD(ID, 100) = 7"));
    // A server may run under another account than this program, and it needs to read and write
    // both files.
    for (const QString& f : {one, two})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteOther);
    std::printf("prepared %s and %s, 1%% of %ld rows changed\n", qPrintable(one), qPrintable(two), rows);
    return 0;
}

// Counts the script instead of keeping it, so the script's own size does not build up in the
// memory figures.
class CountingSink : public CompareSink {
public:
    qint64 lines = 0;
    // Holds QString lengths, that is UTF-16 units; the report doubles it to get bytes. 1,048,576
    // units print as 2.00 MB.
    qint64 bytes = 0;
    void addLines(const QStringList& l) override {
        lines += l.size();
        for (const QString& s : l)
            bytes += s.size();
    }
    void message(const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
    void progressStart(qint64) override {}
    void progressSet(qint64) override {}
    void processEvents() override { QCoreApplication::processEvents(); }
};

// Times a plain read of both tables, then CompareTable on the same connections. CompareTable is
// passed no connection, so the names db1 and db2 are part of the setup and not free to change.
int compare(const QString& one, const QString& two) {
    Tdm tdm;
    open(QStringLiteral("db1"), one);
    open(QStringLiteral("db2"), two);
    QElapsedTimer t;
    t.start();
    qint64 rows = 0;
    for (const char* db : {"db1", "db2"}) {
        Query q(QStringLiteral("read"), QString::fromLatin1(db));
        q.setSql(QStringLiteral("SELECT * FROM BENCH ORDER BY ID"));
        q.open();
        // Adds up both tables: two tables of 1,000,000 rows report rows=2000000.
        rows += q.recordCount();
        q.close();
    }
    const double read = t.nsecsElapsed() / 1e9;
    // The printed delta is the process's peak since its start minus this value: a peak of 300,000
    // KiB with 197,600 here prints 100.0.
    const long before = bench::rssKb();
    t.restart();
    CountingSink sink;
    CompareTable(QStringLiteral("BENCH"), sink);
    const double cmp = t.nsecsElapsed() / 1e9;
    // The ratio is compare time over read time: 6.0 s against 4.0 s prints 1.50.
    std::printf("rows=%lld read_both_seconds=%.3f compare_seconds=%.3f ratio=%.2f script_lines=%lld "
                "script_mb=%.2f peak_delta_mb=%.1f\n",
                rows, read, cmp, cmp / read, sink.lines, sink.bytes * 2 / 1048576.0,
                (bench::peakKb() - before) / 1024.0);
    return 0;
}

// Keeps the log lines, from which clone prints those that mention BENCH, and never asks for a
// stop, so the run is not cut short from here.
class QuietSink : public CloneSink {
public:
    QStringList lines;
    void clearLog() override {}
    void log(const QString& line) override { lines.append(line); }
    void setTable(const QString&) override {}
    void progressStart(qint64) override {}
    void progressSet(qint64) override {}
    void processEvents() override { QCoreApplication::processEvents(); }
    bool stopRequested() override { return false; }
};

// Counts BENCH on whichever registered connection it is given; clone passes "dbc". COUNT(*)
// returns exactly one row, so the field is read without testing for an empty result.
qint64 sourceRows(const QString& db) {
    Query q(QStringLiteral("n"), db);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM BENCH"));
    q.open();
    return q.field(0)->asLargeInt();
}

int clone(const QString& src, const QString& dst) {
    Td d; // the structure scripts a clone makes new tables from
    Tdm tdm;
    createFirebirdDatabase(dst, QStringLiteral("SYSDBA"), password());
    // Both are registered without a driver, parameters or an open call. The paths travel to
    // CloneRun in the options instead.
    Connection dbo(QStringLiteral("dbo"));
    Connection dbc(QStringLiteral("dbc"));
    Session::instance().registerConnection(&dbo);
    Session::instance().registerConnection(&dbc);
    CloneOptions o;
    o.sourcePath = src;
    o.targetPath = dst;
    o.tables = {CloneTable{QStringLiteral("BENCH"), true}};
    o.createTables = true;
    QuietSink sink;
    const long before = bench::rssKb();
    QElapsedTimer t;
    t.start();
    CloneRun(o, sink);
    // The clock is read before the rows are counted, so the count is not part of the clone's time.
    const double s = t.nsecsElapsed() / 1e9;
    const qint64 rows = sourceRows(QStringLiteral("dbc"));
    std::printf("clone rows=%lld seconds=%.3f rows_per_s=%.0f peak_delta_mb=%.1f log=\"%s\"\n", rows, s,
                rows / s, (bench::peakKb() - before) / 1024.0,
                qPrintable(sink.lines.filter(QStringLiteral("BENCH")).join(' ')));
    dbo.close();
    dbc.close();
    return 0;
}

// The yardstick: fetch from one database and insert through one prepared statement into the other,
// the fetched row's own buffers bound as the parameters, a commit every 10,000 rows.
struct Status {
    // Each client call given this vector overwrites it, so a result has to be checked before the
    // next call. In st.check(call(st.v, ...), ...) the call runs first and check then reads its
    // status.
    ISC_STATUS_ARRAY v{};
    void check(ISC_STATUS r, const char* what) {
        if (r) {
            char buf[512];
            const ISC_STATUS* p = v;
            std::string msg;
            // fb_interpret writes one message per call and moves p forward, returning 0 when none
            // is left. The exception ends up in runCommand, which prints it and returns 1.
            while (fb_interpret(buf, sizeof buf, &p))
                msg += std::string(buf) + " ";
            throw std::runtime_error(std::string(what) + ": " + msg);
        }
    }
};

// Builds the parameter block by hand: a version byte, then for each item a tag, a length byte and
// the value without a terminator. The user name "SYSDBA" becomes its tag, 6 and six letters. With
// a single length byte, a value can have at most 255 bytes.
isc_db_handle attach(Status& st, const QString& db) {
    const QByteArray user = "SYSDBA", pw = password().toUtf8(), cs = "UTF8", path = db.toUtf8();
    std::vector<char> dpb{isc_dpb_version1};
    const auto add = [&](char tag, const QByteArray& v) {
        dpb.push_back(tag);
        dpb.push_back(char(v.size()));
        dpb.insert(dpb.end(), v.begin(), v.end());
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_password, pw);
    add(isc_dpb_lc_ctype, cs);
    isc_db_handle h = 0;
    // The length 0 tells the client library that the path ends with a null byte.
    st.check(isc_attach_database(st.v, 0, path.constData(), &h, short(dpb.size()), dpb.data()), "attach");
    return h;
}

// XSQLDA ends in an array of column entries, so its size depends on n and it cannot be a plain
// local. sqln states the room for entries. The caller releases it with std::free.
XSQLDA* sqlda(int n) {
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    d->version = SQLDA_VERSION1;
    d->sqln = short(n);
    return d;
}

// withInfo: after each INSERT also asks for the rows affected, as the engine's driver does.
int plain(const QString& src, const QString& dst, bool withInfo) {
    createFirebirdDatabase(dst, QStringLiteral("SYSDBA"), password());
    {
        Connection& c = open(QStringLiteral("plain_target"), dst);
        exec(QStringLiteral("plain_target"),
             QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "OSSZEG NUMERIC(15,2), DATUM DATE, IDO TIMESTAMP, DB SMALLINT, "
                            "ARANY DOUBLE PRECISION, MEGJ VARCHAR(200))"));
        // Closed before the client API attaches, so the copy loop does not share the target with
        // this connection.
        c.close();
    }
    Status st;
    isc_db_handle s = attach(st, src), d = attach(st, dst);
    isc_tr_handle ts = 0, td = 0;
    // One transaction per database, with default parameters: the target can commit in batches
    // while the source's transaction, and with it the open cursor, lives on.
    st.check(isc_start_transaction(st.v, &ts, 1, &s, 0, nullptr), "start");
    st.check(isc_start_transaction(st.v, &td, 1, &d, 0, nullptr), "start");
    isc_stmt_handle sel = 0, ins = 0;
    // Room for BENCH's 8 columns; the prepare below fills in their types and lengths, and sqld
    // tells how many there are.
    XSQLDA* out = sqlda(8);
    st.check(isc_dsql_allocate_statement(st.v, &s, &sel), "alloc");
    st.check(isc_dsql_prepare(st.v, &ts, &sel, 0, "SELECT * FROM BENCH", 3, out), "prepare select");
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // A VARCHAR value starts with a 2-byte length that sqllen leaves out, so a column with
        // sqllen 160 gets 162 bytes. The outer vectors already have their final size, so the
        // stored pointers stay valid.
        buffers[size_t(i)].resize(size_t(v.sqllen) + 2);
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    st.check(isc_dsql_allocate_statement(st.v, &d, &ins), "alloc");
    // Its parameters are never described: the loop passes the SELECT's descriptor as input. That
    // works because both tables have the same columns in the same order. NULLs travel along in the
    // indicators.
    st.check(isc_dsql_prepare(st.v, &td, &ins, 0, "INSERT INTO BENCH VALUES (?,?,?,?,?,?,?,?)", 3, nullptr),
             "prepare insert");
    const long before = bench::rssKb();
    QElapsedTimer t;
    t.start();
    st.check(isc_dsql_execute(st.v, &ts, &sel, 3, nullptr), "execute select");
    long rows = 0;
    ISC_STATUS r;
    while ((r = isc_dsql_fetch(st.v, &sel, 3, out)) == 0) {
        // The insert reads the very buffers the fetch has just filled, so it must run before the
        // next fetch.
        st.check(isc_dsql_execute(st.v, &td, &ins, 3, out), "insert");
        if (withInfo) {
            // The reply in buf is not looked at; the call is made for its cost alone.
            char item = isc_info_sql_records;
            char buf[64];
            st.check(isc_dsql_sql_info(st.v, &ins, 1, &item, sizeof buf, buf), "info");
        }
        // A commit clears the transaction handle, so a new one is started at once; the prepared
        // INSERT stays usable. With 25,000 rows this commits at 10,000 and 20,000, and the commit
        // after the loop takes the last 5,000.
        if (++rows % 10000 == 0) {
            st.check(isc_commit_transaction(st.v, &td), "commit");
            st.check(isc_start_transaction(st.v, &td, 1, &d, 0, nullptr), "start");
        }
    }
    st.check(isc_commit_transaction(st.v, &td), "commit");
    const double secs = t.nsecsElapsed() / 1e9;
    // Statements go first, then the source's transaction, then the attachments: a database cannot
    // be detached while a transaction on it is active.
    isc_dsql_free_statement(st.v, &sel, DSQL_drop);
    isc_dsql_free_statement(st.v, &ins, DSQL_drop);
    isc_commit_transaction(st.v, &ts);
    isc_detach_database(st.v, &s);
    isc_detach_database(st.v, &d);
    std::free(out);
    std::printf("%s rows=%ld seconds=%.3f rows_per_s=%.0f peak_delta_mb=%.1f\n",
                withInfo ? "plain_info" : "plain", rows, secs, rows / secs,
                (bench::peakKb() - before) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using A = const QStringList&;
    // The numbers count the arguments after the command's name. A ROWS that is not a number
    // becomes 0 in toLong, which gives empty tables.
    return bench::runCommand(
        app.arguments(),
        {{"prepare-compare", 2, [](A a) { return prepareCompare(a[2], a[3].toLong()); }},
         {"compare", 2, [](A a) { return compare(a[2], a[3]); }},
         {"clone", 2, [](A a) { return clone(a[2], a[3]); }},
         {"plain", 2, [](A a) { return plain(a[2], a[3], false); }},
         {"plain-info", 2, [](A a) { return plain(a[2], a[3], true); }}},
        "prepare-compare DIR ROWS | compare DB1 DB2 | clone SRC DST | plain SRC DST | plain-info SRC DST");
}
