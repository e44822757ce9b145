// Opens SELECT * of a table of mixed columns into the result store and reports time and memory.
//   bench_open_select prepare DB ROWS   builds the table BENCH with ROWS rows in database file DB
//   bench_open_select open DB           opens SELECT * FROM BENCH once, prints one result line
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace {
long rssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

Connection& connect(const QString& path) {
    static Connection c(QStringLiteral("bench"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=SYSDBA")});
    Session::instance().registerConnection(&c);
    c.open();
    return c;
}

int prepare(const QString& path, long rows) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    connect(path);
    Query q(QStringLiteral("prep"), QStringLiteral("bench"));
    q.setParamCheck(false);
    q.setSql(QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "OSSZEG NUMERIC(15,2), DATUM DATE, IDO TIMESTAMP, DB SMALLINT, "
                            "ARANY DOUBLE PRECISION, MEGJ VARCHAR(200))"));
    q.execSql();
    // Filled on the server side: the benchmark is about reading.
    q.setSql(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO BENCH VALUES (:I, 'Ügyfél neve ' || :I, MOD(:I * 37, 1000000) / 100.0, "
        "DATEADD(MOD(:I, 9000) DAY TO DATE '2000-01-01'), "
        "DATEADD(MOD(:I, 86400) SECOND TO TIMESTAMP '2020-06-15 08:00:00'), MOD(:I, 1000), :I / 7.0, "
        "IIF(MOD(:I, 10) = 0, NULL, 'Árvíztűrő tükörfúrógép, hosszú megjegyzés a(z) ' || :I || "
        "'. sorhoz, ékezetes betűkkel: őŐűŰáéíóöúü')); I = I + 1; END END")
                 .arg(rows));
    q.execSql();
    std::printf("prepared %ld rows in %s\n", rows, qPrintable(path));
    return 0;
}

// Bytes of the values as the server sends them (texts as UTF-8, without length words).
double rawBytes(const Query& q) {
    const ResultStore& s = q.store();
    double bytes = 0;
    const int widths[] = {4, 0, 8, 4, 8, 2, 8, 0};
    for (int c = 0; c < q.fieldCount(); ++c) {
        for (qsizetype r = 0; r < s.rowCount(); ++r) {
            if (s.isNull(r, c))
                continue;
            bytes += widths[c] ? widths[c] : double(s.bytesAt(r, c).size());
        }
    }
    return bytes;
}

int open(const QString& path) {
    connect(path);
    Query q(QStringLiteral("q"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT * FROM BENCH"));
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    q.open();
    const double seconds = t.nsecsElapsed() / 1e9;
    const long peak = peakKb();
    const double raw = rawBytes(q);
    std::printf("rows=%lld seconds=%.3f raw_mb=%.1f store_mb=%.1f peak_delta_mb=%.1f\n",
                static_cast<long long>(q.recordCount()), seconds, raw / 1048576.0,
                q.store().memoryUsed() / 1048576.0, (peak - before) / 1024.0);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 4 && args[1] == QLatin1String("prepare"))
            return prepare(args[2], args[3].toLong());
        if (args.size() >= 3 && args[1] == QLatin1String("open"))
            return open(args[2]);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: %s prepare DB ROWS | open DB\n", argv[0]);
    return 2;
}
