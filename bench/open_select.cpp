// Opens SELECT * of a table of mixed columns into the result store and reports time and memory.
//   bench_open_select prepare DB ROWS   builds the table BENCH with ROWS rows in database file DB
//   bench_open_select open DB           opens SELECT * FROM BENCH once, prints one result line
#include "benchdb.h"
#include "engine/engineerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
using bench::peakKb;
using bench::rssKb;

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
    bench::connect(path);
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
            return bench::prepareSelectTable(args[2], args[3].toLong());
        if (args.size() >= 3 && args[1] == QLatin1String("open"))
            return open(args[2]);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: %s prepare DB ROWS | open DB\n", argv[0]);
    return 2;
}
