// What the benchmark programs share: the embedded connection, the 1M-row SELECT table, and the
// process's memory figures.
#pragma once

#include "engine/connection.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace bench {

// Resident memory now, in KiB.
inline long rssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// The process's peak resident memory so far, in KiB.
inline long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// User and system CPU time of the process so far, in seconds (the engine runs in the process).
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Points a connection at a database (a file for the embedded engine, "host:path" for a server)
// and opens it.
inline void openEmbedded(Connection& c, const QString& path) {
    c.setDriverName(QStringLiteral("INTRBASE"));
    // The login of tools/test-env.sh: the embedded engine ignores it, a server needs it.
    const QString user = qEnvironmentVariable("VELMOR_FB_USER", QStringLiteral("SYSDBA"));
    QStringList params{QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user};
    const QString password = qEnvironmentVariable("VELMOR_FB_PASSWORD");
    if (!password.isEmpty())
        params << QStringLiteral("PASSWORD=") + password;
    c.setParams(params);
    c.open();
}

// The connection "bench" on a database file, opened by the embedded engine.
inline Connection& connect(const QString& path) {
    // The session first: a connection leaves the session's registry when it is destroyed, so
    // the session has to outlive this static connection at exit.
    Session& session = Session::instance();
    static Connection c(QStringLiteral("bench"));
    session.registerConnection(&c);
    openEmbedded(c, path);
    return c;
}

// Builds the table BENCH with ROWS rows of 8 mixed columns in a new database file.
inline int prepareSelectTable(const QString& path, long rows) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    connect(path);
    Query q(QStringLiteral("prep"), QStringLiteral("bench"));
    q.setParamCheck(false);
    q.setSql(QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "OSSZEG NUMERIC(15,2), DATUM DATE, IDO TIMESTAMP, DB SMALLINT, "
                            "ARANY DOUBLE PRECISION, MEGJ VARCHAR(200))"));
    q.execSql();
    // Filled on the server side: the benchmark is about reading.
    q.setSql(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO BENCH VALUES (:I, 'Ügyfél neve ' || :I, MOD(:I * 37, 1000000) / 100.0, "
        "DATEADD(MOD(:I, 9000) DAY TO DATE '2000-01-01'), "
        "DATEADD(MOD(:I, 86400) SECOND TO TIMESTAMP '2020-06-15 08:00:00'), MOD(:I, 1000), :I / 7.0, "
        "IIF(MOD(:I, 10) = 0, NULL, 'Árvíztűrő tükörfúrógép, hosszú megjegyzés a(z) ' || :I || "
        "'. sorhoz, ékezetes betűkkel: őŐűŰáéíóöúü')); I = I + 1; END END")
                 .arg(rows));
    q.execSql();
    std::printf("prepared %ld rows in %s\n", rows, qPrintable(path));
    return 0;
}

} // namespace bench
