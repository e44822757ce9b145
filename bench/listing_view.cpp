// The listing viewer on a large result, offscreen: from the viewer's creation until the window
// has painted its first screen with every row of the listing in the viewer (reachable by
// scrolling), then Ctrl+End and the painting of the last row. Prints each run and the medians,
// wall and CPU time.
//   bench_listing_view DBFILE [ROWS] [RUNS]   (bench_open_select prepare DBFILE N builds the table)
#include "benchdb.h"
#include "output/listing.h"
#include "output/listingview.h"
#include "output/rtfview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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

// Counts the paint events a widget receives, to be sure a timed repaint did paint it.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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

    std::vector<double> shown, shownCpu, last, text;
    for (int r = 0; r < runs; ++r) {
        const double textStart = cpuMs();
        const QString listing = listingText(q, QStringLiteral("BENCH"));
        text.push_back(cpuMs() - textStart);
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuMs();
        TRtfViewfm viewer;
        viewer.Query = &q;
        viewer.Title = QStringLiteral("BENCH");
        PaintCounter painted;
        viewer.re1->viewport()->installEventFilter(&painted);
        viewer.show();
        viewer.repaint(); // paints now, the listing's first screen included
        app.processEvents();
        shown.push_back(ms(t));
        shownCpu.push_back(cpuMs() - cpuStart);
        if (painted.paints == 0 || viewer.re1->lineCount() != q.recordCount() + 4) {
            std::fprintf(stderr, "the viewer did not paint, or does not hold every row\n");
            return 1;
        }
        t.restart();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(viewer.re1, &end);
        viewer.re1->viewport()->repaint();
        app.processEvents();
        last.push_back(ms(t));
        const QString lastLine = viewer.re1->line(viewer.re1->currentLine()).toString();
        std::printf(
            "run %d: %lld rows, %lld lines; created and first screen painted with every row in %.1f ms "
            "(CPU %.1f ms); the listing text alone: CPU %.1f ms; Ctrl+End painted the last row "
            "%.1f ms later (%s)\n",
            r + 1, qlonglong(q.recordCount()), qlonglong(viewer.re1->lineCount()), shown.back(),
            shownCpu.back(), text.back(), last.back(), qPrintable(lastLine.left(20)));
    }
    std::printf(
        "median: shown %.1f ms (CPU %.1f ms), listing text CPU %.1f ms, last row %.1f ms (%ld rows)\n",
        median(shown), median(shownCpu), median(text), median(last), rows);
    return 0;
}
