// Runs a script of single-row INSERTs through the command executor and through the script-file
// runner, so their pace can be set beside isql-fb running the same statements.
//   bench_exec_script write DIR N      writes DIR/insert_N.sql (the configured code page, CR LF)
//                                      and DIR/insert_commit_N.sql (UTF-8, COMMIT after each
//                                      INSERT, for isql-fb)
//   bench_exec_script newdb DB         a new database file DB with the empty table T_INS
//   bench_exec_script exec DB SCRIPT   the script's lines through CommandExecutor::run
//   bench_exec_script runfile DB SCRIPT  a copy of the script through RunScriptFile
//   bench_exec_script count DB [TABLE] the rows of T_INS (or TABLE)
//   bench_exec_script write-commit DIR N EVERY  writes DIR/insert_N_every_EVERY.sql (UTF-8), a
//                                      COMMIT after every EVERY INSERTs: one file for both
//   bench_exec_script write-big DIR MB writes DIR/big_MB.sql (UTF-8): INSERTs of about 4 KB each
//                                      into T_BIG, a COMMIT after every 1,000, MB megabytes
//   bench_exec_script runfile DB SCRIPT [TABLE]  as above; rows counted in TABLE
// exec and runfile print one result line and check that every statement landed in T_INS.
#include "benchdb.h"
#include "benchmain.h"
#include "benchsink.h"
#include "common/textfile.h"
#include "exec/scriptrunner.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

QString insertLine(long i) {
    static const QString names[] = {
        QStringLiteral("Árvíztűrő tükörfúrógép"), QStringLiteral("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"),
        QStringLiteral("Őszi ügyfél, Kőbánya-Kispest"), QStringLiteral("Ötvös Éva, Győr")};
    const long cents = (i * 37) % 100000000;
    const QString amount = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    const QString date = QDate(2000, 1, 1).addDays(i % 9000).toString(QStringLiteral("yyyy-MM-dd"));
    const QString stamp = QDateTime(QDate(2020, 6, 15), QTime(8, 0))
                              .addSecs(i % 86400)
                              .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QStringLiteral(
               "INSERT INTO T_INS (ID, NEV, OSSZEG, DATUM, IDO) VALUES (%1, '%2 %1', %3, '%4', '%5');")
        .arg(i)
        .arg(names[i % 4], amount, date, stamp);
}

int write(const QString& dir, long n) {
    QDir().mkpath(dir);
    const QString plain = QStringLiteral("%1/insert_%2.sql").arg(dir).arg(n);
    const QString commits = QStringLiteral("%1/insert_commit_%2.sql").arg(dir).arg(n);
    TextFileWriter out(plain); // the configured code page: Windows-1250 by default
    QFile isql(commits);
    if (!isql.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(commits));
        return 1;
    }
    for (long i = 1; i <= n; ++i) {
        const QString line = insertLine(i);
        out.writeLine(line);
        isql.write(line.toUtf8());
        isql.write("\nCOMMIT;\n");
    }
    out.commit();
    isql.close();
    std::printf("wrote %s (%s) and %s (UTF-8)\n", qPrintable(plain), qPrintable(out.encoding()),
                qPrintable(commits));
    return 0;
}

int writeCommit(const QString& dir, long n, long every) {
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/insert_%2_every_%3.sql").arg(dir).arg(n).arg(every);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    for (long i = 1; i <= n; ++i) {
        out.write(insertLine(i).toUtf8());
        out.write(i % every == 0 || i == n ? "\nCOMMIT;\n" : "\n");
    }
    std::printf("wrote %s\n", qPrintable(path));
    return 0;
}

// One INSERT of about 4 KB: a long text value made of varied words, so that it compresses as
// real text does, not as a run of one letter.
QByteArray bigInsert(long i) {
    static const char* words[] = {"árvíztűrő",     "tükörfúrógép", "számla",  "tétel", "ügyfél",   "raktár",
                                  "szállítólevél", "megrendelés",  "Kőbánya", "Győr",  "határidő", "összeg"};
    QByteArray text;
    text.reserve(4000);
    for (unsigned long k = static_cast<unsigned long>(i); text.size() < 3900; k = k * 1103515245UL + 12345UL)
        text += QByteArray(words[(k >> 8) % 12]) + ' ';
    return "INSERT INTO T_BIG (ID, TXT) VALUES (" + QByteArray::number(qlonglong(i)) + ", '" +
           text.trimmed() + "');\n";
}

int writeBig(const QString& dir, long megabytes) {
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/big_%2.sql").arg(dir).arg(megabytes);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 limit = qint64(megabytes) * 1048576;
    long i = 0;
    while (out.size() < limit) {
        out.write(bigInsert(++i));
        if (i % 1000 == 0)
            out.write("COMMIT;\n");
    }
    out.write("COMMIT;\n");
    std::printf("wrote %s: %ld INSERTs, %.1f MB\n", qPrintable(path), i, double(out.size()) / 1048576.0);
    return 0;
}

int newdb(const QString& path) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    bench::connect(path);
    Query q(QStringLiteral("prep"), QStringLiteral("bench"));
    q.setParamCheck(false);
    q.setSql(QStringLiteral("CREATE TABLE T_INS (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(60), "
                            "OSSZEG NUMERIC(15,2), DATUM DATE, IDO TIMESTAMP)"));
    q.execSql();
    q.setSql(QStringLiteral("CREATE TABLE T_BIG (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(4000))"));
    q.execSql();
    return 0;
}

long long tableRows(const QString& table = QStringLiteral("T_INS")) {
    Query q(QStringLiteral("count"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    q.open();
    return q.field(0)->asLargeInt();
}

// The engine's page cache (the most it holds) and the database's size, in MB: the engine runs
// in the process, so its cache counts in the process's resident memory.
QString engineMemory() {
    Query q(QStringLiteral("mon"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT MON$PAGE_BUFFERS, MON$PAGE_SIZE, MON$PAGES FROM MON$DATABASE"));
    q.open();
    const double pageSize = double(q.field(1)->asLargeInt());
    return QStringLiteral("engine_cache_mb=%1 db_mb=%2")
        .arg(double(q.field(0)->asLargeInt()) * pageSize / 1048576.0, 0, 'f', 1)
        .arg(double(q.field(2)->asLargeInt()) * pageSize / 1048576.0, 0, 'f', 1);
}

int count(const QString& path, const QString& table) {
    bench::connect(path);
    std::printf("rows=%lld\n", tableRows(table));
    return 0;
}

// The result line ends with "ok" when the table holds exactly the script's statements.
void report(const char* what, long statements, double seconds, long long rows, const QString& extra) {
    std::printf("%s statements=%ld seconds=%.3f per_s=%.1f rows=%lld %s %s\n", what, statements, seconds,
                statements / seconds, rows, qPrintable(extra), rows == statements ? "ok" : "MISMATCH");
}

int exec(const QString& path, const QString& script) {
    // The editor holds the text before Run is pressed: reading the file is not part of the run.
    const QStringList lines = TextFileReader::readAllLines(script);
    bench::connect(path);
    Query q(QStringLiteral("exec"), QStringLiteral("bench"));
    CommandCounters counters;
    bool halt = false;
    bench::MemorySink sink;
    CommandExecutor executor(q, counters, halt, sink);
    const ExecutorOptions options; // the Options page's defaults
    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    const RunEnd end = executor.run(lines, false, options);
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const long peak = bench::peakKb();
    q.close();
    const long long rows = tableRows();
    report("exec", long(lines.size()), seconds, rows,
           QStringLiteral("cpu_s=%6 done=%1 errors=%2 end=%3 log_lines=%4 peak_mb=%5")
               .arg(counters.done)
               .arg(counters.error)
               .arg(end == RunEnd::Completed ? QStringLiteral("completed") : QStringLiteral("stopped"))
               .arg(sink.archive.size())
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(cpu, 0, 'f', 2));
    if (!sink.errorLog.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(sink.errorLog.mid(0, 6).join(QLatin1Char('\n'))));
    return 0;
}

int runfile(const QString& path, const QString& script, const QString& table) {
    // The runner renames the file it ran, so it runs a copy.
    const QString copy = QFileInfo(script).absolutePath() + QStringLiteral("/runfile_copy.sql");
    QFile::remove(copy);
    if (!QFile::copy(script, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(script));
        return 1;
    }
    long statements = 0;
    {
        TextFileReader in(copy);
        QString line;
        while (in.readLine(line))
            statements += line.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ? 1 : 0;
    }
    bench::connect(path);
    Query q(QStringLiteral("runfile"), QStringLiteral("bench"));
    QString summary;
    const long before = bench::rssKb();
    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    const ScriptRunResult r = RunScriptFile(copy, true, q, {}, [&](const QString& text) { summary = text; });
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const long peak = bench::peakKb();
    QFile::remove(r.renamedTo);
    const long long rows = tableRows(table);
    report("runfile", statements, seconds, rows,
           QStringLiteral("cpu_s=%5 executed=%1 failed=%2 rss_before_mb=%3 peak_mb=%4 %6 committed=%7")
               .arg(r.executed)
               .arg(r.failed)
               .arg(before / 1024.0, 0, 'f', 1)
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(cpu, 0, 'f', 2)
               .arg(engineMemory())
               .arg(r.committed));
    std::printf("  summary: %s\n",
                qPrintable(summary.replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using A = const QStringList&;
    return bench::runCommand(
        app.arguments(),
        {{"write", 2, [](A a) { return write(a[2], a[3].toLong()); }},
         {"newdb", 1, [](A a) { return newdb(a[2]); }},
         {"exec", 2, [](A a) { return exec(a[2], a[3]); }},
         {"runfile", 2, [](A a) { return runfile(a[2], a[3], a.value(4, QStringLiteral("T_INS"))); }},
         {"count", 1, [](A a) { return count(a[2], a.value(3, QStringLiteral("T_INS"))); }},
         {"write-commit", 3, [](A a) { return writeCommit(a[2], a[3].toLong(), a[4].toLong()); }},
         {"write-big", 2, [](A a) { return writeBig(a[2], a[3].toLong()); }}},
        "write DIR N | write-commit DIR N EVERY | write-big DIR MB | newdb DB | "
        "exec DB SCRIPT | runfile DB SCRIPT [TABLE] | count DB [TABLE]");
}
