// Moves through the rows of a master data window row by row, as the arrow keys do, and prints
// the time per row: the form shows the row and its five info texts look their codes up in five
// dictionary tables. The same walk without info texts shows what the look-ups cost.
//   bench_info_texts DBFILE [ROWS_WALKED] [RUNS]
#include "benchdb.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// The INSERT into MOZGAS spells out five MOD terms, one for each K column, so a different count
// here needs that statement changed as well: its values must match the columns in number.
constexpr int kDictionaries = 5;
// Codes run from 0 to this minus one, in the dictionaries as well as in MOZGAS, where they are
// taken modulo this number. So every code in a row has its dictionary entry.
constexpr int kDictionaryRows = 1000;
constexpr int kRows = 10000;

void run(Query& q, const QString& sql) {
    q.setSql(sql);
    q.execSql();
}

// Deletes whatever file stands at `path` before creating the database, so each start of the
// program measures freshly built tables.
void prepare(const QString& path) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    bench::connect(path);
    Query q(QStringLiteral("prep"), QStringLiteral("bench"));
    q.setParamCheck(false);
    run(q,
        QStringLiteral(
            "CREATE TABLE VEZERLO (MODUL VARCHAR(63) NOT NULL, SORREND INTEGER NOT NULL, MEZO VARCHAR(31), "
            "MEGNEVEZES VARCHAR(30), OSZLOPNEV VARCHAR(30), NEZHETI_JOG VARCHAR(1), VALID INTEGER, "
            "VALT_MEZO VARCHAR(63), VALT_ VARCHAR(31), BUTTON VARCHAR(20), FUNKCIO INTEGER, SZOT_ "
            "VARCHAR(63), "
            "KEYNUM INTEGER, SZOTMEZO VARCHAR(31), SZOTWHERE VARCHAR(250), PVEZERLO VARCHAR(31), "
            "PLUSFIELD1 VARCHAR(250), PLUSFIELD2 VARCHAR(250), PLUSFIELD3 VARCHAR(250), PLUSFIELD1H INTEGER, "
            "PLUSFIELD2H INTEGER, PLUSFIELD3H INTEGER, PRIMARY KEY (MODUL, SORREND))"));
    QStringList codes;
    for (int d = 1; d <= kDictionaries; ++d) {
        run(q, QStringLiteral("CREATE TABLE SZOTAR%1 (KOD INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40))")
                   .arg(d));
        // One statement fills the table on the server. For d = 3 the row with KOD 7 gets the name
        // "Szótárelem 3/7", so a description tells both its table and its code.
        run(q, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                              "INSERT INTO SZOTAR%2 VALUES (:I, 'Szótárelem %2/' || :I); I = I + 1; END END")
                   .arg(kDictionaryRows)
                   .arg(d));
        codes << QStringLiteral("K%1 INTEGER").arg(d);
    }
    run(q, QStringLiteral("CREATE TABLE MOZGAS (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40), %1)")
               .arg(codes.join(QStringLiteral(", "))));
    // The multipliers share no factor with 1000, so each K column goes through all 1000 codes
    // before one repeats, and neighbouring rows never share a code. Row 150 gets K1 = 1050 mod
    // 1000 = 50 and K2 = 1650 mod 1000 = 650.
    run(q, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO MOZGAS VALUES (:I, 'Tétel ' || :I, MOD(:I * 7, %2), MOD(:I * 11, %2), "
                          "MOD(:I * 13, %2), MOD(:I * 17, %2), MOD(:I * 19, %2)); I = I + 1; END END")
               .arg(kRows)
               .arg(kDictionaryRows));
    // Module INFO: every code field with its description; module NOINFO: the same form without.
    // A window opened on "MOZGAS,INFO" reads the rows of the module text "INFO;MOZGAS".
    for (const char* module : {"INFO", "NOINFO"}) {
        // Decides the one difference between the two forms: without it PLUSFIELD1 stays empty,
        // while fields, order, buttons and dictionaries are the same.
        const bool info = QLatin1String(module) == QLatin1String("INFO");
        auto row = [&](int order, const QString& field, const QString& button, const QString& dict,
                       const QString& source) {
            // The field name fills three columns through the repeated %3. The last arg() call
            // replaces %3 to %6 in one pass. Values go between the quotes unescaped, so they must
            // not contain an apostrophe.
            run(q, QStringLiteral(
                       "INSERT INTO VEZERLO (MODUL, SORREND, MEZO, MEGNEVEZES, OSZLOPNEV, VALID, BUTTON, "
                       "FUNKCIO, SZOT_, KEYNUM, PLUSFIELD1, PLUSFIELD1H) VALUES ('%1', %2, '%3', '%3', "
                       "'%3', 0, '%4', 0, '%5', 0, '%6', 30)")
                       .arg(QLatin1String(module) + QStringLiteral(";MOZGAS"))
                       .arg(order)
                       .arg(field, button, dict, info ? source : QString()));
        };
        row(10, QStringLiteral("ID"), QString(), QString(), QString());
        row(20, QStringLiteral("NEV"), QString(), QString(), QString());
        // The code fields take SORREND 30 to 70, after ID and NEV; the number must differ within a
        // module, being part of the primary key. For d = 2 the source reads "SZOTAR2.NEV,KOD=K2".
        for (int d = 1; d <= kDictionaries; ++d)
            row(20 + 10 * d, QStringLiteral("K%1").arg(d), QStringLiteral("SZOT"),
                QStringLiteral("SZOTAR%1").arg(d), QStringLiteral("SZOTAR%1.NEV,KOD=K%1").arg(d));
    }
    q.close();
}

// Walks `steps` rows forward from the first and returns the time of each step in milliseconds.
std::vector<double> walk(QApplication& app, const QString& module, int steps) {
    TableWindowRequest request;
    PrepareTableWindow(QStringLiteral("MOZGAS,") + module, QString(), QString(), true, false, request);
    // Set after PrepareTableWindow, so whatever it chose for these two flags is overridden and
    // every run starts from the same request.
    request.mustRebuild = request.mustReload = true;
    TTorzsfm window(request.table, request.module);
    window.show();
    window.prepare(request);
    // Handles the events left over from showing and filling the window, which would otherwise be
    // counted in the first step.
    app.processEvents();
    std::vector<double> ms;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer t;
        t.start();
        window.Navigate(2);
        app.processEvents(); // the grid and the form repaint
        // Nanoseconds divided down keep the fraction of a millisecond, which elapsed() would cut
        // off.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The walk must have shown something: the last row's first description.
    if (const auto* l = window.findChild<QLabel*>(QStringLiteral("PF1_K1")))
        std::printf("last row's K1 description: \"%s\"\n", qPrintable(l->text()));
    return ms;
}

// Sorts its own copy, so the caller's values keep their order. The index is p times the size, cut
// down to a whole number: 1000 values at 0.95 give index 950, five at 0.5 give index 2, the middle
// one. The min() keeps p = 1 inside the vector. `v` must hold at least one value.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin; with
    // "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_info_texts DBFILE [ROWS_WALKED] [RUNS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    prepare(path);
    Tdm dm;
    bench::openEmbedded(dm.d_alap, path);
    dm.AfterConnect();

    for (const char* module : {"INFO", "NOINFO"}) {
        std::vector<double> medians, p95s, maxima, means;
        for (int r = 0; r < runs; ++r) {
            const std::vector<double> ms = walk(app, QLatin1String(module), steps);
            medians.push_back(percentile(ms, 0.5));
            p95s.push_back(percentile(ms, 0.95));
            maxima.push_back(*std::max_element(ms.begin(), ms.end()));
            means.push_back(std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size()));
            std::printf(
                "%s run %d: %d rows, mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms per row\n",
                module, r + 1, steps, means.back(), medians.back(), p95s.back(), maxima.back());
        }
        // Each figure is the median of its own list, so the four may come from different runs.
        std::printf("%s: medians of runs: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms per row\n",
                    module, percentile(means, 0.5), percentile(medians, 0.5), percentile(p95s, 0.5),
                    percentile(maxima, 0.5));
    }
    return 0;
}
