// Compare in both modes on the 8-column BENCH table of bench_open_select, beside reading both
// tables in full (Query::open of SELECT * ... ORDER BY ID on each, before and after, averaged):
//   bench_compare_modes prepare DIR ROWS   DIR/modes1.fdb and DIR/modes2.fdb: of every 1,000 rows
//                                          10 updated, 5 only in the main table, 5 only in the
//                                          second, 5 with a value NULL in the main table
//   bench_compare_modes run DB1 DB2        reading both, the default mode, the exact mode
#include "benchdb.h"
#include "benchmain.h"
#include "compare/tablecompare.h"
#include "framework/tdm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Opens a database under a name that queries can refer to. The static list keeps the connection
// alive after the caller returns, and since it stores pointers, its growth does not move earlier
// connections.
Connection& open(const QString& name, const QString& database) {
    static std::vector<std::unique_ptr<Connection>> all;
    all.push_back(std::make_unique<Connection>(name));
    Connection& c = *all.back();
    c.setDriverName(QStringLiteral("INTRBASE"));
    const QString p = qEnvironmentVariable("VELMOR_FB_PASSWORD");
    c.setParams({QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=SYSDBA"),
                 QStringLiteral("PASSWORD=") + (p.isEmpty() ? QStringLiteral("plumcider") : p)});
    Session::instance().registerConnection(&c);
    c.open();
    return c;
}

// For statements without a result set. The text is passed on as it stands, with no search for
// parameters.
void exec(const QString& db, const QString& sql) {
    Query q(QStringLiteral("x"), db);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
}

// Starts from two equal files and changes each side. The remainders 7 and 107, 3, 5 and 11 by 200
// do not overlap, so no row is changed twice: 1,000 rows give 10 + 5 + 5 + 5 = 25 differences.
int prepare(const QString& dir, long rows) {
    const QString one = dir + QStringLiteral("/modes1.fdb");
    const QString two = dir + QStringLiteral("/modes2.fdb");
    bench::prepareSelectTable(one, rows);
    // The copy below needs a file that this process no longer has open.
    Session::instance().findConnection(QStringLiteral("bench"))->close();
    QFile::remove(two);
    QFile::copy(one, two);
    open(QStringLiteral("one"), one);
    open(QStringLiteral("two"), two);
    exec(QStringLiteral("two"), QStringLiteral("UPDATE BENCH SET NEV = NEV || ' (changed)' WHERE MOD(ID, 100) = 7"));
    // A row deleted here remains in the main table only; the next DELETE, on the other file,
    // leaves rows only in the second.
    exec(QStringLiteral("two"), QStringLiteral("DELETE FROM BENCH WHERE MOD(ID, 200) = 3"));
    exec(QStringLiteral("one"), QStringLiteral("DELETE FROM BENCH WHERE MOD(ID, 200) = 5"));
    // ARANY is filled as ID / 7.0 and so is never NULL before this; each row hit here therefore
    // differs from its copy.
    exec(QStringLiteral("one"), QStringLiteral("UPDATE BENCH SET ARANY = NULL WHERE MOD(ID, 200) = 11"));
    for (const QString& f : {one, two})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteOther);
    std::printf("prepared %s and %s from %ld rows\n", qPrintable(one), qPrintable(two), rows);
    return 0;
}

// Only the number of script lines is kept, so a long script takes no memory here.
class CountingSink : public CompareSink {
public:
    qint64 lines = 0;
    void addLines(const QStringList& l) override { lines += l.size(); }
    void message(const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
    void progressStart(qint64) override {}
    void progressSet(qint64) override {}
    void processEvents() override { QCoreApplication::processEvents(); }
};

// Needs db1 and db2 registered and open. The rows are left unused: the time of the two ordered
// reads is the yardstick.
double readBoth() {
    QElapsedTimer t;
    t.start();
    for (const char* db : {"db1", "db2"}) {
        Query q(QStringLiteral("read"), QString::fromLatin1(db));
        q.setSql(QStringLiteral("SELECT * FROM BENCH ORDER BY ID"));
        q.open();
        q.close();
    }
    return t.nsecsElapsed() / 1e9;
}

int run(const QString& one, const QString& two) {
    Tdm tdm;
    open(QStringLiteral("db1"), one);
    open(QStringLiteral("db2"), two);
    const double readBefore = readBoth();
    double seconds[2];
    qint64 lines[2];
    QString summary[2];
    // The loop value is also the array index: 0 is the default mode, 1 the exact one.
    for (int exact = 0; exact < 2; ++exact) {
        QElapsedTimer t;
        t.start();
        // A new sink for each mode, so the line counts do not add up across the two.
        CountingSink sink;
        CompareOptions o;
        o.exact = exact == 1;
        const CompareResult r = CompareTables({QStringLiteral("BENCH")}, sink, o);
        seconds[exact] = t.nsecsElapsed() / 1e9;
        lines[exact] = sink.lines;
        // value(0) gives an empty string when the summary has no line, where indexing would be out
        // of range.
        summary[exact] = r.summary.value(0);
    }
    const double read = (readBefore + readBoth()) / 2;
    for (int exact = 0; exact < 2; ++exact)
        std::printf("mode=%s read_both_seconds=%.3f compare_seconds=%.3f ratio=%.2f script_lines=%lld (%s)\n",
                    exact ? "exact" : "default", read, seconds[exact], seconds[exact] / read, lines[exact],
                    qPrintable(summary[exact]));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using A = const QStringList&;
    return bench::runCommand(app.arguments(),
                             {{"prepare", 2, [](A a) { return prepare(a[2], a[3].toLong()); }},
                              {"run", 2, [](A a) { return run(a[2], a[3]); }}},
                             "prepare DIR ROWS | run DB1 DB2");
}
