// The listing viewer on a large result, offscreen: from show() until the window has painted its
// first screen of the listing, until every row is in the viewer, then the jump to the last row
// painted. Prints each run and the medians, wall and CPU time.
//   bench_listing_view DBFILE [ROWS] [RUNS]   (bench_open_select prepare DBFILE N builds the table)
#include "benchdb.h"
#include "output/listing.h"
#include "output/rtfview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of this thread: on a machine shared with other builds the wall time says little.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listing_view DBFILE [ROWS] [RUNS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long rows = argc > 2 ? std::atol(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    bench::connect(path);
    Query q(QStringLiteral("list"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT FIRST %1 * FROM BENCH").arg(rows));
    q.open();

    std::vector<double> shown, shownCpu, all, allCpu, last, text;
    for (int r = 0; r < runs; ++r) {
        const double textStart = cpuMs();
        const QString listing = listingText(q, QStringLiteral("BENCH"));
        text.push_back(cpuMs() - textStart);
        TRtfViewfm viewer;
        viewer.Query = &q;
        viewer.Title = QStringLiteral("BENCH");
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuMs();
        viewer.show();
        viewer.repaint(); // paints now, the listing's first screen included
        app.processEvents();
        shown.push_back(ms(t));
        shownCpu.push_back(cpuMs() - cpuStart);
        // The rest of a long listing goes in from the event loop.
        while (!viewer.listingComplete())
            app.processEvents();
        all.push_back(ms(t));
        allCpu.push_back(cpuMs() - cpuStart);
        t.restart();
        QScrollBar* bar = viewer.re1->verticalScrollBar();
        bar->setValue(bar->maximum());
        viewer.re1->viewport()->repaint();
        app.processEvents();
        last.push_back(ms(t));
        const QString lastLine = viewer.re1->document()->lastBlock().text();
        std::printf(
            "run %d: %lld rows, %d lines; first screen shown in %.1f ms (CPU %.1f ms), all rows in %.1f ms "
            "(CPU %.1f ms); the listing text alone: CPU %.1f ms; last row painted %.1f ms later (%s)\n",
            r + 1, qlonglong(q.recordCount()), viewer.re1->document()->blockCount(), shown.back(),
            shownCpu.back(), all.back(), allCpu.back(), text.back(), last.back(),
            qPrintable(lastLine.left(20)));
    }
    std::printf(
        "median: first screen %.1f ms (CPU %.1f ms), all rows %.1f ms (CPU %.1f ms), listing text CPU %.1f "
        "ms, last row %.1f ms (%ld rows)\n",
        median(shown), median(shownCpu), median(all), median(allCpu), median(text), median(last), rows);
    return 0;
}
