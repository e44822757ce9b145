// The master data window on the benchmark table BENCH (generic form, all fields):
//   bench_torzs_window prepare DBFILE ROWS
//   bench_torzs_window save DBFILE [SAVES]   one field of a row changed and stored, SAVES times:
//       the time from "OK" until the reloaded rows are shown on the stored row (the statement,
//       its commit, the reload of every row, finding the row again, the form and the grid)
//   bench_torzs_window search DBFILE TEXT... types each TEXT into the search box, one key at a
//       time, sorted by NEV: the time from each keystroke until the found row is shown
// Each line printed ends in key=value figures that bench/run_torzs.sh reads.
#include "benchdb.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

std::unique_ptr<TTorzsfm> openWindow(QApplication& app) {
    TableWindowRequest request;
    PrepareTableWindow(QStringLiteral("BENCH,X"), QString(), QString(), true, false, request);
    request.mustRebuild = request.mustReload = true;
    auto window = std::make_unique<TTorzsfm>(request.table, request.module);
    window->show();
    QElapsedTimer t;
    t.start();
    window->prepare(request);
    app.processEvents();
    std::printf("window opened on %lld rows in %.0f ms\n", qlonglong(window->core().rows().recordCount()),
                msSince(t));
    return window;
}

template <typename W> W* child(TTorzsfm& w, const char* name) {
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return c;
}

int save(QApplication& app, int saves) {
    auto window = openWindow(app);
    Query& rows = window->core().rows();
    auto* nev = child<QLineEdit>(*window, "E_NEV");
    std::vector<double> ms;
    for (int i = 0; i < saves; ++i) {
        // A row in the middle of the table, a different one each time.
        rows.setRecNo(rows.recordCount() / 2 + i * 997 % (rows.recordCount() / 4));
        child<QToolButton>(*window, "b_next")->click(); // shown as the user would have it
        const qlonglong id = rows.fieldByName(QStringLiteral("ID"))->asLargeInt();
        child<QToolButton>(*window, "b_edit")->click();
        const QString text = QStringLiteral("Átírt név %1/%2").arg(id).arg(i);
        nev->setText(text);
        QElapsedTimer t;
        t.start();
        child<QToolButton>(*window, "b_post")->click();
        app.processEvents(); // the form and the grid repaint
        ms.push_back(msSince(t));
        // The stored row must be the one shown, with the new text, among all the rows.
        if (rows.fieldByName(QStringLiteral("ID"))->asLargeInt() != id ||
            rows.fieldByName(QStringLiteral("NEV"))->asString() != text || nev->text() != text) {
            std::fprintf(stderr, "save %d: the window is not on the stored row\n", i + 1);
            return 1;
        }
        std::printf("save %d: row ID %lld, %lld rows reloaded, %.1f ms\n", i + 1, id,
                    qlonglong(rows.recordCount()), ms.back());
    }
    std::printf("saves=%d rows=%lld median_ms=%.1f min_ms=%.1f\n", saves, qlonglong(rows.recordCount()),
                median(ms), *std::min_element(ms.begin(), ms.end()));
    return 0;
}

int search(QApplication& app, const QStringList& texts) {
    auto window = openWindow(app);
    auto* sort = child<QComboBox>(*window, "cb_sorrend");
    sort->setCurrentIndex(sort->findText(QStringLiteral("NEV")));
    app.processEvents();
    Query& rows = window->core().rows();
    auto* box = child<QLineEdit>(*window, "e_keres");
    std::vector<double> all, allCpu;
    for (const QString& text : texts) {
        box->clear();
        box->setFocus();
        std::vector<double> ms, cpu;
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QElapsedTimer t;
            const double cpu0 = threadCpuMs();
            t.start();
            QApplication::sendEvent(box, &press);
            app.processEvents(); // the found row in the form and the grid
            ms.push_back(msSince(t));
            // The window's thread does all the work: its CPU time leaves out the waits for a
            // core on a machine shared with other work.
            cpu.push_back(threadCpuMs() - cpu0);
        }
        all.insert(all.end(), ms.begin(), ms.end());
        allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
        QStringList each;
        for (size_t i = 0; i < ms.size(); ++i)
            each << QString::number(ms[i], 'f', 1) + QStringLiteral(" (") + QString::number(cpu[i], 'f', 1) +
                        QLatin1Char(')');
        std::printf("typed \"%s\": row %lld \"%s\"; per keystroke, ms (CPU ms): %s\n", qPrintable(text),
                    qlonglong(rows.recNo()), qPrintable(rows.fieldByName(QStringLiteral("NEV"))->asString()),
                    qPrintable(each.join(QStringLiteral(", "))));
    }
    std::printf("keystrokes=%zu rows=%lld median_ms=%.1f p95_ms=%.1f max_ms=%.1f cpu_max_ms=%.1f\n",
                all.size(), qlonglong(rows.recordCount()), median(all), percentile(all, 0.95),
                *std::max_element(all.begin(), all.end()), *std::max_element(allCpu.begin(), allCpu.end()));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_torzs_window prepare|save|search DBFILE [ROWS|SAVES|TEXT...]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == u"prepare")
        return bench::prepareSelectTable(path, argc > 3 ? std::atol(argv[3]) : 100000);
    Tdm dm;
    dm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
    dm.d_alap.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=SYSDBA")});
    dm.d_alap.open();
    dm.AfterConnect();
    if (mode == u"save")
        return save(app, argc > 3 ? std::atoi(argv[3]) : 5);
    if (mode == u"search") {
        QStringList texts;
        for (int i = 3; i < argc; ++i)
            texts << QString::fromLocal8Bit(argv[i]);
        return search(app, texts);
    }
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
