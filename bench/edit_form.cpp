// Builds and shows the generated data-entry form of a 200-column table from its 200 VEZERLO rows,
// several times, and prints the median time: one catalogue read for all fields, then widgets.
//   bench_edit_form DBFILE [RUNS]
#include "benchdb.h"
#include "framework/editform.h"
#include "framework/tdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <algorithm>
#include <vector>

namespace {
// Sets the number of WIDE's columns and of the VEZERLO rows alike: row i describes column Fi, so
// the two loops must run equally far.
constexpr int kColumns = 200;

// Creates the file anew with the table WIDE and its field descriptions in VEZERLO. It runs before
// the timed part and leaves the connection "bench" open.
void prepare(const QString& path) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    bench::connect(path);
    Query q(QStringLiteral("prep"), QStringLiteral("bench"));
    q.setParamCheck(false);
    QStringList columns;
    const char* types[] = {"VARCHAR(40)", "INTEGER", "NUMERIC(15,2)", "DATE", "D_NEV", "BLOB SUB_TYPE 1"};
    // Types repeat every 6 columns and NOT NULL every 7, so the two combine in varying ways: F7
    // becomes "F7 INTEGER NOT NULL", F8 "F8 NUMERIC(15,2)".
    for (int i = 0; i < kColumns; ++i)
        columns << QStringLiteral("F%1 %2%3")
                       .arg(i)
                       .arg(QString::fromLatin1(types[i % 6]),
                            i % 7 == 0 ? QStringLiteral(" NOT NULL") : QString());
    // The order matters: WIDE has columns of the domain D_NEV, which must exist first.
    const QStringList ddl{
        QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(60) NOT NULL"),
        QStringLiteral("CREATE TABLE WIDE (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral(
            "CREATE TABLE VEZERLO (MODUL VARCHAR(63) NOT NULL, SORREND INTEGER NOT NULL, MEZO VARCHAR(31), "
            "MEGNEVEZES VARCHAR(30), OSZLOPNEV VARCHAR(30), NEZHETI_JOG VARCHAR(1), IRHATJA_JOG VARCHAR(1), "
            "EDITMASK VARCHAR(30), CHARCASE VARCHAR(1), PWDCHAR VARCHAR(1), NOTNULL VARCHAR(1), "
            "ECOLOR VARCHAR(20), VALID INTEGER, VALT_MEZO VARCHAR(63), VALT_ VARCHAR(31), BUTTON "
            "VARCHAR(20), "
            "FUNKCIO INTEGER, SZOT_ VARCHAR(63), KEYNUM INTEGER, SZOTMEZO VARCHAR(31), SZOTWHERE "
            "VARCHAR(250), "
            "PVEZERLO VARCHAR(31), PLUSFIELD1 VARCHAR(250), PLUSFIELD2 VARCHAR(250), PLUSFIELD3 "
            "VARCHAR(250), "
            "PLUSFIELD1H INTEGER, PLUSFIELD2H INTEGER, PLUSFIELD3H INTEGER, PRIMARY KEY (MODUL, SORREND))")};
    for (const QString& s : ddl) {
        q.setSql(s);
        q.execSql();
    }
    // Varies the button and VALID from row to row: i = 5 gives SORREND 50, button SZOT and VALID
    // 0; i = 8 gives 80, no button and VALID 2. One arg(i) fills both places marked %2, the
    // field's name and its caption.
    for (int i = 0; i < kColumns; ++i) {
        const char* button = i % 5 == 0 ? "SZOT" : i % 5 == 1 ? "DATE" : "";
        q.setSql(QStringLiteral(
                     "INSERT INTO VEZERLO (MODUL, SORREND, MEZO, MEGNEVEZES, OSZLOPNEV, EDITMASK, VALID, "
                     "VALT_MEZO, VALT_, BUTTON, FUNKCIO, SZOT_, KEYNUM, SZOTMEZO, SZOTWHERE, PLUSFIELD1, "
                     "PLUSFIELD2, PLUSFIELD3, PLUSFIELD1H, PLUSFIELD2H, PLUSFIELD3H) VALUES ('WIDE', %1, "
                     "'F%2', 'Mező %2', '', '', %3, '', '', '%4', 0, 'WIDE', 0, '', '', '', '', '', 0, 0, 0)")
                     .arg(i * 10)
                     .arg(i)
                     .arg(i % 4 == 0 ? 2 : 0)
                     .arg(QString::fromLatin1(button)));
        q.execSql();
    }
    q.close();
}
} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_edit_form DBFILE [RUNS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    prepare(path);
    Tdm dm;
    bench::openEmbedded(dm.d_alap, path);

    std::vector<double> ms;
    // Each run gets a new scroll area and query, so the form is built from nothing every time.
    for (int r = 0; r < runs; ++r) {
        QScrollArea area;
        area.resize(900, 600);
        Query q(QStringLiteral("q_torzs"));
        // The condition is never true: the query supplies the columns but no data.
        q.setSql(QStringLiteral("SELECT * FROM WIDE WHERE 1=2"));
        QElapsedTimer t;
        t.start();
        const int rows = BuildEditForm(&area, QStringLiteral("WIDE"), q);
        // Showing the form and handling the pending events fall inside the measured time, so it
        // covers more than creating the widgets.
        area.show();
        app.processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        std::printf("run %d: %d rows, %.1f ms\n", r + 1, rows, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    // After sorting, the middle entry is the median: the third of 5 runs. With an even number it
    // is the upper of the two middle ones, again the third of 4.
    std::printf("median: %.1f ms for %d fields\n", ms[ms.size() / 2], kColumns);
    return 0;
}
