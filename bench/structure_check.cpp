// Check Structure against the structure script on a large schema, beside the time of writing that
// script (its yardstick: the check reads the same catalogue once more and parses the file):
//   bench_structure_check prepare DB TABLES KEYS  a new database of TABLES tables (5 columns, a
//                                                 primary key, every tenth an index) and KEYS
//                                                 foreign keys with engine-made names
//   bench_structure_check structure DB FILE       writes the structure script of every table
//   bench_structure_check check DB FILE           compares the database with the script
#include "benchdb.h"
#include "benchmain.h"
#include "common/textfile.h"
#include "framework/tdm.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"
#include "schema/td.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

// The CPU time of the process (the embedded engine's threads included): on a shared machine it
// moves far less with the load than the wall-clock time does.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QString tableName(int i) {
    return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
}

void connectWorking(Tdm& tdm, const QString& db) {
    tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
    QStringList params{QStringLiteral("SERVER NAME=") + db,
                       QStringLiteral("USER NAME=") +
                           qEnvironmentVariable("VELMOR_FB_USER", QStringLiteral("SYSDBA"))};
    const QString password = qEnvironmentVariable("VELMOR_FB_PASSWORD");
    if (!password.isEmpty())
        params << QStringLiteral("PASSWORD=") + password;
    tdm.d_alap.setParams(params);
    tdm.d_alap.open();
}

QStringList allTables() {
    Query q(QStringLiteral("tables"));
    q.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                            "ORDER BY RDB$RELATION_NAME"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0)->asString();
    q.close();
    return out;
}

int prepare(const QString& path, int tables, int keys) {
    QFile::remove(path);
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QString());
    Tdm tdm;
    connectWorking(tdm, path);
    // One transaction and one commit: a commit per statement (a disk sync and the metadata
    // work of each) made a 2,000-table schema take longer than the measure itself.
    tdm.d_alap.startTransaction();
    Query q(QStringLiteral("prep"));
    q.setParamCheck(false);
    const auto run = [&](const QString& sql) {
        q.setSql(sql);
        q.execSql();
    };
    for (int i = 0; i < tables; ++i) {
        run(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, NAME VARCHAR(40), AMOUNT NUMERIC(15,2), "
                           "PARENT INTEGER, NOTE BLOB SUB_TYPE 1, CONSTRAINT PK_%1 PRIMARY KEY (ID))")
                .arg(tableName(i)));
        if (i % 10 == 0)
            run(QStringLiteral("CREATE INDEX IX_%1 ON %1 (NAME)").arg(tableName(i)));
    }
    // Chains and a few self-references, as a real schema has them; the engine names every key.
    for (int k = 0; k < keys; ++k) {
        const int child = k % tables;
        const int parent = k % 50 == 0 ? child : (child * 7 + 3) % tables;
        run(QStringLiteral("ALTER TABLE %1 ADD FOREIGN KEY (PARENT) REFERENCES %2 (ID)")
                .arg(tableName(child), tableName(parent)));
    }
    tdm.d_alap.commit();
    std::printf("prepared %d tables and %d foreign keys in %s\n", tables, keys, qPrintable(path));
    return 0;
}

int structure(const QString& db, const QString& file) {
    Tdm tdm;
    Td td;
    connectWorking(tdm, db);
    QElapsedTimer t;
    t.start();
    const double cpu = cpuSeconds();
    StructureInput in{db, {}, allTables(), QStringLiteral("INTRBASE")};
    Query probe(QStringLiteral("q_tabla"));
    const QStringList script = BuildStructureScript(in, probe);
    TextFileWriter::writeAllLines(file, script);
    std::printf("structure tables=%lld lines=%lld seconds=%.3f cpu=%.3f\n",
                static_cast<long long>(in.tables.size()), static_cast<long long>(script.size()),
                t.nsecsElapsed() / 1e9, cpuSeconds() - cpu);
    return 0;
}

int check(const QString& db, const QString& file) {
    Tdm tdm;
    Td td;
    connectWorking(tdm, db);
    QElapsedTimer t;
    t.start();
    const double cpu = cpuSeconds();
    QStringList result;
    CompareStructure(file, result);
    std::printf("check statements=%lld seconds=%.3f cpu=%.3f\n", static_cast<long long>(result.size()),
                t.nsecsElapsed() / 1e9, cpuSeconds() - cpu);
    for (qsizetype i = 0; i < result.size() && i < 5; ++i)
        std::printf("  %s\n", qPrintable(result[i]));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using A = const QStringList&;
    return bench::runCommand(app.arguments(),
                             {{"prepare", 3, [](A a) { return prepare(a[2], a[3].toInt(), a[4].toInt()); }},
                              {"structure", 2, [](A a) { return structure(a[2], a[3]); }},
                              {"check", 2, [](A a) { return check(a[2], a[3]); }}},
                             "prepare DB TABLES KEYS | structure DB FILE | check DB FILE");
}
