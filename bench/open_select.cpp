// Opens SELECT * of a table of mixed columns into the result store and reports time and memory.
//   bench_open_select prepare DB ROWS   builds the table BENCH with ROWS rows in database file DB
//   bench_open_select open DB           opens SELECT * FROM BENCH once, prints one result line
//   bench_open_select plain DB          the limit: the same rows fetched on the client API into
//                                       its own buffers and dropped, one result line
//   bench_open_select stream DB         the same open on a worker thread as the window runs it,
//                                       while this thread watches the rows arrive as the grid
//                                       does: the time to the first screen (50 rows) and in all
#include "benchdb.h"
#include "engine/engineerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ibase.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
// The window's side of a streamed open: it polls the rows finished so far, as the grid's model
// does on its timer (every 50 ms; until the first screen every millisecond, to time it finely).
int stream(const QString& path) {
    constexpr qsizetype screenRows = 50;
    bench::connect(path);
    Query q(QStringLiteral("q"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT * FROM BENCH"));
    const long before = rssKb();
    std::atomic<bool> stop{false}, finished{false};
    QElapsedTimer t;
    t.start();
    std::thread worker([&] {
        try {
            q.openStreaming(stop, [] {});
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        }
        finished = true;
    });
    qint64 firstScreenNs = -1;
    while (!finished.load()) {
        if (firstScreenNs < 0 && q.recordCount() >= screenRows)
            firstScreenNs = t.nsecsElapsed();
        // Every millisecond until the first screen, to time it finely; then as the grid's timer.
        std::this_thread::sleep_for(std::chrono::milliseconds(firstScreenNs < 0 ? 1 : 50));
    }
    worker.join();
    const double seconds = t.nsecsElapsed() / 1e9;
    q.endStreaming();
    if (firstScreenNs < 0)
        firstScreenNs = t.nsecsElapsed();
    std::printf("stream rows=%lld seconds=%.3f first_screen_ms=%.1f peak_delta_mb=%.1f\n",
                static_cast<long long>(q.recordCount()), seconds, firstScreenNs / 1e6,
                (peakKb() - before) / 1024.0);
    return 0;
}

void check(const ISC_STATUS* status, ISC_STATUS r, const char* what) {
    if (!r)
        return;
    char buf[512];
    std::string msg = what;
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p))
        msg += std::string(" ") + buf;
    throw std::runtime_error(msg);
}

int plainFetch(const QString& path) {
    ISC_STATUS_ARRAY st{};
    const QByteArray pw = qEnvironmentVariable("VELMOR_FB_PASSWORD").toUtf8();
    const QByteArray user = qEnvironmentVariable("VELMOR_FB_USER", QStringLiteral("SYSDBA")).toUtf8();
    const QByteArray file = path.toUtf8();
    std::vector<char> dpb{isc_dpb_version1};
    for (const auto& [tag, value] : {std::pair<char, QByteArray>{isc_dpb_user_name, user},
                                     {isc_dpb_password, pw},
                                     {isc_dpb_lc_ctype, "UTF8"}}) {
        if (value.isEmpty())
            continue;
        dpb.push_back(tag);
        dpb.push_back(char(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    }
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    check(st, isc_attach_database(st, 0, file.constData(), &db, short(dpb.size()), dpb.data()), "attach");
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    check(st, isc_start_transaction(st, &tr, 1, &db, 0, nullptr), "start");
    auto* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(16)));
    out->version = SQLDA_VERSION1;
    out->sqln = 16;
    check(st, isc_dsql_allocate_statement(st, &db, &stmt), "allocate");
    check(st, isc_dsql_prepare(st, &tr, &stmt, 0, "SELECT * FROM BENCH", 3, out), "prepare");
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        buffers[size_t(i)].resize(size_t(v.sqllen) + 2);
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    check(st, isc_dsql_execute(st, &tr, &stmt, 3, nullptr), "execute");
    long long rows = 0;
    ISC_STATUS r;
    while ((r = isc_dsql_fetch(st, &stmt, 3, out)) == 0)
        ++rows;
    if (r != 100)
        check(st, r, "fetch");
    const double seconds = t.nsecsElapsed() / 1e9;
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
    std::free(out);
    std::printf("plain rows=%lld seconds=%.3f peak_delta_mb=%.1f\n", rows, seconds,
                (peakKb() - before) / 1024.0);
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
        if (args.size() >= 3 && args[1] == QLatin1String("plain"))
            return plainFetch(args[2]);
        if (args.size() >= 3 && args[1] == QLatin1String("stream"))
            return stream(args[2]);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s prepare DB ROWS | open DB | plain DB | stream DB\n", argv[0]);
    return 2;
}
