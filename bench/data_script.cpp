// Writes the data script (INSERT statements) of the first ROWS rows of the table BENCH that
// bench_open_select builds, and reports the written file's size and speed and the peak memory.
//   bench_data_script write DB ROWS OUT   one run; prints one result line
#include "benchdb.h"
#include "benchmain.h"
#include "engine/engineerror.h"
#include "schema/datascript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

int write(const QString& path, long rows, const QString& out) {
    bench::connect(path);
    Query q(QStringLiteral("q_sql"), QStringLiteral("bench"));
    q.setSql(QStringLiteral("SELECT FIRST %1 * FROM BENCH").arg(rows));
    QFile::remove(out);
    const long before = bench::rssKb();
    QElapsedTimer t;
    t.start();
    WriteInsertScript(q, out, QStringLiteral("BENCH"), true, false);
    const double seconds = t.nsecsElapsed() / 1e9;
    const double mb = QFileInfo(out).size() / 1048576.0;
    const long peak = bench::peakKb();
    std::printf("rows=%ld seconds=%.3f file_mb=%.1f mb_per_s=%.1f peak_rss_mb=%.1f rss_before_mb=%.1f "
                "peak_delta_mb=%.1f\n",
                rows, seconds, mb, mb / seconds, peak / 1024.0, before / 1024.0, (peak - before) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runCommand(
        app.arguments(),
        {{"write", 3, [](const QStringList& a) { return write(a[2], a[3].toLong(), a[4]); }}},
        "write DB ROWS OUT");
}
