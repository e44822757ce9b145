// Runs SELECT * of the BENCH table (made by bench_open_select prepare) the way the Run SQL
// window does: through the command executor, whose sink hands the open query to the grid model
// and reads what the grid paints first. Beside it, in the same process, the plain
// Query::open() of the same SELECT.
//   bench_exec_select grid DB [exec-first]   a warm-up open of each kind, then five of each,
//                                            prints the medians and the median ratio of
//                                            neighbouring pairs in one line (each open on stderr)
#include "benchdb.h"
#include "benchmain.h"
#include "benchsink.h"
#include "output/querymodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString selectText = QStringLiteral("SELECT * FROM BENCH");

double plainOpen() {
    Query q(QStringLiteral("plain"), QStringLiteral("bench"));
    q.setSql(selectText);
    QElapsedTimer t;
    t.start();
    q.open();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (q.recordCount() <= 0)
        std::fprintf(stderr, "the plain open read no rows\n");
    return seconds;
}

struct GridRun {
    double toRowsText = 0; // until "Rows affected" shows the row count
    double toFirstPaint = 0; // until the grid's first 50 rows were read
    qsizetype rows = 0;
    bool rowsTextOk = false;
    qint64 paintedChars = 0;
};

GridRun executorOpen() {
    Query q(QStringLiteral("exec"), QStringLiteral("bench"));
    QueryModel model;
    CommandCounters counters;
    bool halt = false;
    bench::MemorySink sink;
    CommandExecutor executor(q, counters, halt, sink);
    GridRun r;
    QElapsedTimer t;
    sink.onSelectOpened = [&] {
        model.setQuery(&q);
        // What a grid asks for to paint its first screen: headers, texts and alignments.
        const int columns = model.columnCount();
        const int rows = std::min(50, model.rowCount());
        for (int c = 0; c < columns; ++c)
            r.paintedChars += model.headerData(c, Qt::Horizontal).toString().size();
        for (int row = 0; row < rows; ++row) {
            r.paintedChars += model.headerData(row, Qt::Vertical).toString().size();
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model.index(row, c);
                r.paintedChars += model.data(index).toString().size();
                r.paintedChars += model.data(index, Qt::TextAlignmentRole).toInt() & 1;
            }
        }
        r.toFirstPaint = t.nsecsElapsed() / 1e9;
    };
    sink.onRowsAffected = [&](const QString& text) {
        if (q.active() && text == QString::number(q.recordCount())) {
            r.toRowsText = t.nsecsElapsed() / 1e9;
            r.rowsTextOk = true;
        }
    };
    t.start();
    executor.run(QStringList{selectText}, false, ExecutorOptions());
    r.rows = q.recordCount();
    if (!sink.errorLog.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(sink.errorLog.join(QLatin1Char('\n'))));
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int grid(const QString& path, bool execFirst) {
    bench::connect(path);
    // The engine's page cache and the allocator start warm for both; the first open after the
    // warm-up is slower whichever kind it is, so both kinds warm up.
    plainOpen();
    executorOpen();
    // Five of each in the order A B B A A B B A A B, so neither always comes first. The machine's
    // pace can shift between one open and the next, so the ratio is the median of the ratios of
    // the five neighbouring pairs (opens 1-2, 3-4, ...), each pair one of either kind.
    std::vector<double> plain, exec, paint, pairRatios;
    bool rowsTextOk = true;
    qsizetype rows = 0;
    qint64 painted = 0;
    const char* pattern = "ABBAABBAAB";
    for (int i = 0; pattern[i]; ++i) {
        const bool execTurn = (pattern[i] == 'A') == execFirst;
        if (execTurn) {
            const GridRun g = executorOpen();
            exec.push_back(g.toRowsText);
            paint.push_back(g.toFirstPaint);
            rowsTextOk = rowsTextOk && g.rowsTextOk;
            rows = g.rows;
            painted = g.paintedChars;
            std::fprintf(stderr, "  executor %.3f s\n", g.toRowsText);
        } else {
            plain.push_back(plainOpen());
            std::fprintf(stderr, "  plain    %.3f s\n", plain.back());
        }
        if (i % 2 == 1)
            pairRatios.push_back(exec.back() / plain.back());
    }
    std::printf("grid rows=%lld plain_seconds=%.3f exec_seconds=%.3f first_paint_seconds=%.3f ratio=%.3f "
                "painted_chars=%lld order=%s %s\n",
                static_cast<long long>(rows), median(plain), median(exec), median(paint), median(pairRatios),
                static_cast<long long>(painted), execFirst ? "exec-first" : "plain-first",
                rowsTextOk ? "ok" : "ROWS-TEXT-MISSING");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runCommand(app.arguments(),
                             {{"grid", 1,
                               [](const QStringList& a) {
                                   return grid(a[2], a.size() >= 4 && a[3] == QLatin1String("exec-first"));
                               }}},
                             "grid DB [exec-first]");
}
