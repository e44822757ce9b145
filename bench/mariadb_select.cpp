// SELECT * of the benchmark table over MariaDB into the result store: time and memory.
//   bench_mariadb_select prepare ROWS   builds velmor_bench with ROWS rows in the test database
//   bench_mariadb_select fetch DRIVER   reads SELECT * once through DRIVER ("mariadb": the driver on
//                                       the client library, "qt": Qt's QMYSQL), prints one line
// The server and login come from VELMOR_MYSQL_HOST, _PORT, _USER, _PASSWORD and _DB.
#include "benchdb.h"
#include "engine/engineerror.h"
#include "engine/mariadbdriver.h"
#include "engine/qtsqldriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
using bench::peakKb;
using bench::rssKb;

// A variable that is set but empty counts as unset and gives the fallback.
QString env(const char* name, const char* fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// Both drivers get the same parameters, so two fetches differ only in the driver that reads. The
// caller owns the connection, already opened.
std::unique_ptr<DriverConnection> connectTo(const QString& driver) {
    ConnectParams p;
    p.databaseName = QStringLiteral("bench");
    p.driverName = QStringLiteral("MYSQL");
    p.lines = {QStringLiteral("SERVER NAME=") + env("VELMOR_MYSQL_HOST", "127.0.0.1"),
               QStringLiteral("PORT=") + env("VELMOR_MYSQL_PORT", "3306"),
               QStringLiteral("USER NAME=") + env("VELMOR_MYSQL_USER", "velmor_test"),
               QStringLiteral("PASSWORD=") + env("VELMOR_MYSQL_PASSWORD", ""),
               QStringLiteral("DATABASE NAME=") + env("VELMOR_MYSQL_DB", "velmor_test")};
    // Only "qt" selects Qt's driver; any other name gets the one on the client library.
    auto c = driver == QLatin1String("qt") ? createQtSqlDriver(QtSqlFlavor::MySql) : createMariaDbDriver();
    c->open(p);
    return c;
}

// For statements without parameters whose result is of no interest: nothing is fetched after
// execute.
void run(DriverConnection& c, const QString& sql) {
    c.prepare(sql)->execute({});
}

// Drops the table first, so it can be repeated with another row count. The INSERT selects from
// MariaDB's sequence table seq_0_to_N, which includes N, hence rows - 1: 1000 rows get the ids 0
// to 999. Every tenth row has NULL in megj, so the fetch meets nulls too.
int prepare(long rows) {
    auto c = connectTo(QStringLiteral("mariadb"));
    run(*c, QStringLiteral("DROP TABLE IF EXISTS velmor_bench"));
    run(*c, QStringLiteral("CREATE TABLE velmor_bench (id int NOT NULL PRIMARY KEY, nev varchar(40), "
                           "osszeg decimal(15,2), datum date, ido datetime, db smallint, arany double, "
                           "megj varchar(200)) CHARACTER SET utf8mb4 ENGINE=InnoDB"));
    // Filled on the server side: the benchmark is about reading.
    run(*c,
        QStringLiteral("INSERT INTO velmor_bench SELECT seq, CONCAT('Ügyfél neve ', seq), "
                       "MOD(seq * 37, 1000000) / 100.0, DATE '2000-01-01' + INTERVAL MOD(seq, 9000) DAY, "
                       "TIMESTAMP '2020-06-15 08:00:00' + INTERVAL MOD(seq, 86400) SECOND, MOD(seq, 1000), "
                       "seq / 7.0, IF(MOD(seq, 10) = 0, NULL, CONCAT('Árvíztűrő tükörfúrógép, hosszú "
                       "megjegyzés a(z) ', seq, '. sorhoz, ékezetes betűkkel: őŐűŰáéíóöúü')) "
                       "FROM seq_0_to_%1")
            .arg(rows - 1));
    std::printf("prepared %ld rows in velmor_bench\n", rows);
    return 0;
}

int fetch(const QString& driver) {
    auto c = connectTo(driver);
    // Taken once the connection is open, so memory already resident by then is left out of
    // peak_delta_mb.
    const long before = rssKb();
    QElapsedTimer t;
    // Starts after connecting: the time covers prepare, execute and fetching, not the login.
    t.start();
    auto s = c->prepare(QStringLiteral("SELECT * FROM velmor_bench"));
    s->execute({});
    // The store needs the kind of each column, in column order, before the first row goes in. They
    // come from the executed statement.
    std::vector<StoreKind> kinds;
    for (const FieldDef& d : s->columns())
        kinds.push_back(d.storeKind);
    ResultStore store;
    store.reset(kinds);
    double firstScreen = -1;
    // Each call adds rows to the same store until one returns false. The first call that returns
    // true sets the first chunk's time; if none does, the -1 is printed.
    while (s->fetchSome(store, ResultStore::rowsPerChunk))
        if (firstScreen < 0)
            firstScreen = t.nsecsElapsed() / 1e9;
    // Read before the memory figures and the printing, so neither adds to the time.
    const double seconds = t.nsecsElapsed() / 1e9;
    const long peak = peakKb();
    std::printf(
        "driver=%s rows=%lld seconds=%.3f first_chunk_seconds=%.3f store_mb=%.1f peak_delta_mb=%.1f\n",
        qPrintable(driver), static_cast<long long>(store.rowCount()), seconds, firstScreen,
        store.memoryUsed() / 1048576.0, (peak - before) / 1024.0);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    // Must exist before connectTo, because Qt's SQL drivers are plugins and need the application
    // object to load.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 3 && args[1] == QLatin1String("prepare"))
            return prepare(args[2].toLong());
        if (args.size() >= 3 && args[1] == QLatin1String("fetch"))
            return fetch(args[2]);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // Reached when no command matched or an argument is missing. Exit code 2 means wrong usage, 1
    // a database error.
    std::fprintf(stderr, "usage: %s prepare ROWS | fetch mariadb|qt\n", argv[0]);
    return 2;
}
