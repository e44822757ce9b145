// Scripts run as isql runs them, on the real engine: the same table of scripts through the script
// runner and through the window's executor, each ending in the same rows and sequence values.
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "exec/scriptsteps.h"
#include "fbtempdb.h"
#include "mysqlfixture.h"
#include "qtprint.h"
#include "servers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// One script with the state it must leave. For example "T=1,3 G=0 U=0 D=" means rows 1 and 3 in T,
// a sequence never stepped, no table U and an empty D.
struct ScriptCase {
    const char* name;
    QStringList lines;
    const char* expected; // "T=<ids> G=<sequence> U=<table U exists> D=<ids>"
    // Statements that must fail. Cases that leave it out expect none.
    int failed = 0;
};

// U is made by some scripts; SP_FILL inserts 1..N into T and gives each back; D is dropped and
// made again by some (T cannot be: the procedure depends on it).
const QList<ScriptCase>& cases() {
    // Shared by both tests below, so the file runner and the window's executor are held to the
    // same results. G shows how often a gen_id select really ran: two selects must give 2, and
    // running one of them twice would give 3. In the AUTODDL case the rollback takes back row 1
    // but not U, because the CREATE was committed apart; with AUTODDL off the same rollback
    // removes U as well.
    static const QList<ScriptCase> all = {
        {"select of gen_id steps the sequence",
         {"select gen_id(G, 1) from rdb$database;", "select gen_id(G, 1) from rdb$database;"},
         "T= G=2 U=0 D="},
        {"selectable procedure that inserts", {"select * from sp_fill(3);"}, "T=1,2,3 G=0 U=0 D="},
        {"rollback undoes the open transaction",
         {"insert into T values (1);", "insert into T values (2);", "rollback;", "insert into T values (3);"},
         "T=3 G=0 U=0 D="},
        {"savepoint and rollback to savepoint",
         {"insert into T values (1);", "savepoint s1;", "insert into T values (2);",
          "select * from sp_fill(0);", "rollback to savepoint s1;", "insert into T values (3);", "commit;"},
         "T=1,3 G=0 U=0 D="},
        {"commit groups work, rollback after it undoes only the rest",
         {"insert into T values (1);", "insert into T values (2);", "commit;", "insert into T values (3);",
          "rollback;"},
         "T=1,2 G=0 U=0 D="},
        {"DDL is committed apart (AUTODDL)",
         {"insert into T values (1);", "create table U (A integer);", "rollback;"},
         "T= G=0 U=1 D="},
        {"SET AUTODDL OFF puts DDL into the script's transaction",
         {"set autoddl off;", "create table U (A integer);", "rollback;"},
         "T= G=0 U=0 D="},
        {"drop and re-create after a select, no transaction statements",
         {"insert into D values (1);", "select * from D;", "drop table D;",
          "create table D (ID integer not null primary key);", "insert into D values (9);"},
         "T= G=0 U=0 D=9"},
        {"recreate after a select and a commit",
         {"insert into D values (1);", "select * from D;", "commit;",
          "recreate table D (ID integer not null primary key);", "insert into D values (8);", "commit;"},
         "T= G=0 U=0 D=8"},
        {"SET TRANSACTION READ ONLY holds until the commit",
         {"set transaction read only;", "insert into T values (1);", "commit;", "insert into T values (2);"},
         "T=2 G=0 U=0 D=",
         1},
        {"a SET TRANSACTION the engine refuses fails alone",
         {"set transaction isolation level bogus;", "insert into T values (2);"},
         "T=2 G=0 U=0 D=",
         1},
        {"a failing statement inside a transaction undoes itself alone",
         {"insert into T values (1);", "insert into T values (1);", "insert into T values (2);", "commit;",
          "insert into T values (3);"},
         "T=1,2,3 G=0 U=0 D=",
         1},
    };
    return all;
}

// Google Test calls SetUp once for a test, but the tests here go through many scripts. They call
// db.reset() and SetUp() themselves, so that each script starts from an empty database.
class ScriptCases : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<FbTempDb>();
        // T has to exist before SP_FILL, whose body inserts into it. With an argument of 0 the
        // procedure's loop never runs, so it inserts nothing and returns no row.
        db->exec(
            {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"),
             QStringLiteral("CREATE TABLE D (ID INTEGER NOT NULL PRIMARY KEY)"),
             QStringLiteral("CREATE SEQUENCE G"),
             QStringLiteral("CREATE PROCEDURE SP_FILL (N INTEGER) RETURNS (ID INTEGER) AS\n"
                            "BEGIN\n  ID = 1;\n  WHILE (ID <= N) DO\n  BEGIN\n"
                            "    INSERT INTO T VALUES (:ID);\n    SUSPEND;\n    ID = ID + 1;\n  END\nEND")});
    }
    // What the database holds afterwards, read on a connection of its own.
    QString state() {
        // A second connection sees only what was committed. Work the script left in an open
        // transaction would therefore be absent from the result.
        Connection other(QStringLiteral("check"));
        other.setDriverName(QStringLiteral("INTRBASE"));
        other.setParams(db->params());
        Session::instance().registerConnection(&other);
        other.open();
        // Tied to the second connection by its name, so that connection has to be registered
        // before the query is used.
        Query q(QStringLiteral("q"), QStringLiteral("check"));
        // GEN_ID with a step of 0 reads the sequence without moving it. RDB$DATABASE has a single
        // row, so the subselects come back as one row, and an empty table gives nothing after its
        // "=".
        q.setSql(
            QStringLiteral("SELECT (SELECT LIST(ID, ',') FROM (SELECT ID FROM T ORDER BY ID)), GEN_ID(G, 0), "
                           "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'U'), "
                           "(SELECT LIST(ID, ',') FROM (SELECT ID FROM D ORDER BY ID)) FROM RDB$DATABASE"));
        q.open();
        const QString s = QStringLiteral("T=%1 G=%2 U=%3 D=%4")
                              .arg(q.field(0)->asString(), q.field(1)->asString(), q.field(2)->asString(),
                                   q.field(3)->asString());
        // Closed from the inside out: the query, then its connection, then the registration. The
        // connection is a local object, so the session must let go of it before it is destroyed,
        // and the next call registers the name "check" again.
        q.close();
        other.close();
        Session::instance().unregisterConnection(&other);
        return s;
    }

    std::unique_ptr<FbTempDb> db;
    QTemporaryDir dir;
};

// Stands in for the window: it keeps the archive and error log lines and ignores the calls for
// progress, counters and result pages.
struct QuietSink : ExecutorSink {
    QStringList archive;
    QStringList errorLog;
    void clearArchive() override { archive.clear(); }
    void appendArchive(const QStringList& lines) override { archive << lines; }
    void clearErrorLog() override { errorLog.clear(); }
    void appendErrorLog(const QStringList& lines) override { errorLog << lines; }
    void showResultPage(int) override {}
    void setRowsAffected(const QString&) override {}
    void showCounters(const CommandCounters&) override {}
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void processEvents() override {}
    void waiting() override {}
    // A fixed line replaces the exception's text, since the test here compares only the number of
    // errors.
    QStringList reportError(std::exception_ptr) override { return {QStringLiteral("ERR")}; }
    void selectOpened() override {}
    void queryClosed() override {}
};

} // namespace

TEST_F(ScriptCases, eachScriptLeavesTheRowsAndSequenceIsqlLeavesThroughTheRunner) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        // The old database has to go before SetUp makes the next. Without the reset, the
        // assignment in SetUp would create the new one while the old was still there.
        db.reset();
        SetUp();
        const QString path = dir.path() + QStringLiteral("/case.sql");
        TextFileWriter::writeAllLines(path, c.lines);
        Query q(QStringLiteral("q_sql"));
        QString summary;
        // No log callback is given, and summary keeps only the last message shown.
        const ScriptRunResult r = RunScriptFile(
            path, true, q, {}, [&](const QString& s) { summary = s; }, {}, QString(), false);
        // On a wrong count the output shows the companion file, which holds the reasons, or the
        // summary if there is no companion.
        EXPECT_EQ(r.failed, c.failed)
            << (QFile::exists(path + QStringLiteral("_BAD.TXT"))
                    ? TextFileReader::readAllLines(path + QStringLiteral("_BAD.TXT")).join(QLatin1Char('\n'))
                    : summary)
                   .toStdString();
        // The path is the same for every case, so a companion left here could be mistaken for the
        // next case's.
        QFile::remove(path + QStringLiteral("_BAD.TXT"));
        // q may still hold the script's last statement. It is closed and emptied before the second
        // connection looks at the tables and before the database is destroyed, which happens while
        // q is still alive.
        q.close();
        q.setSql(QStringList());
        EXPECT_EQ(state(), QString::fromUtf8(c.expected));
        db.reset();
    }
}

TEST_F(ScriptCases, eachScriptLeavesTheSameThroughTheWindowsExecutor) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        db.reset();
        SetUp();
        Query q(QStringLiteral("q_sql"));
        // These are declared before the executor and so outlive it; the counters are read again
        // after the run.
        CommandCounters counters;
        bool halt = false;
        QuietSink sink;
        CommandExecutor e(q, counters, halt, sink);
        // The lines go in directly, without a file, so no companion or renaming is involved.
        e.run(c.lines, false, ExecutorOptions());
        EXPECT_EQ(counters.error, c.failed) << sink.errorLog.join(QLatin1Char('\n')).toStdString();
        q.close();
        q.setSql(QStringList());
        EXPECT_EQ(state(), QString::fromUtf8(c.expected));
        db.reset();
    }
}

TEST_F(ScriptCases, theSummaryCountsCommittedAndRolledBackAndTheCompanionSaysWhyEachFailed) {
    const QString path = dir.path() + QStringLiteral("/tx.sql");
    // The second insert repeats ID 1 and fails alone. The rollback then undoes 1 and 2, and the
    // rest is committed when the script ends.
    TextFileWriter::writeAllLines(
        path, {"insert into T values (1);", "insert into T values (1);", "insert into T values (2);",
               "rollback;", "insert into T values (3);", "insert into T values (4);", "select * from T;"});
    Query q(QStringLiteral("q_sql"));
    QString summary;
    QStringList failedMessage;
    ScriptRunHooks hooks;
    hooks.renameWhenDone = false;
    hooks.show = [&](const QString& s) { summary = s; };
    QStringList done;
    // Records each finished statement with its row count, so the last entry tells how many rows
    // the SELECT gave.
    hooks.done = [&](const ScriptStatement& s) {
        done << s.lines.join(QString()) + QStringLiteral(" -> %1").arg(s.outcome.rows);
    };
    // Keeps the message of the latest failure only, which is enough because this script has just
    // one.
    hooks.failed = [&](const QStringList&, std::exception_ptr error, bool unknown) {
        EXPECT_FALSE(unknown);
        failedMessage = ScriptSteps::errorLines(error);
    };
    const ScriptRunResult r = RunScriptFile(path, q, hooks);
    EXPECT_TRUE(r.ownTransactions);
    // The ROLLBACK counts as executed, together with four inserts and the SELECT. It belongs to
    // neither transaction total, so committed and rolled back add up to 5, not 6.
    EXPECT_EQ(r.executed, 6);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.rolledBack, 2);
    EXPECT_EQ(r.committed, 3); // 3, 4 and the SELECT, at the end of the script
    EXPECT_TRUE(
        summary.contains(QStringLiteral("Tranzakciók: 3 utasítás véglegesítve (commit), 2 visszavonva")))
        << summary.toStdString();
    // The SELECT was read to its end and counted.
    EXPECT_EQ(done.last(), QStringLiteral("select * from T; -> 2"));
    ASSERT_FALSE(failedMessage.isEmpty());
    EXPECT_TRUE(failedMessage.first().startsWith(QStringLiteral("SQL error -803: ")))
        << failedMessage.join(QLatin1Char('|')).toStdString();
    const QStringList bad = TextFileReader::readAllLines(path + QStringLiteral("_BAD.TXT"));
    ASSERT_EQ(bad.size(), 2);
    // The engine's message is wrapped in a comment, so the companion remains a script that can be
    // run.
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("/* SQL error -803: ")) &&
                bad[0].endsWith(QStringLiteral(" */")))
        << bad[0].toStdString();
    EXPECT_TRUE(bad[0].contains(QStringLiteral("PRIMARY")) || bad[0].contains(QStringLiteral("primary")));
    EXPECT_EQ(bad[1], QStringLiteral("insert into T values (1);"));
    q.close();
    q.setSql(QStringList());
    EXPECT_EQ(state(), QStringLiteral("T=3,4 G=0 U=0 D="));
}

TEST_F(ScriptCases, haltAndBailStopBeforeTheNextStatementAndRollBackTheOpenTransaction) {
    // Both ways of stopping must end alike; only the bailed flag tells them apart.
    for (const bool bail : {false, true}) {
        SCOPED_TRACE(bail ? "bail" : "halt");
        db.reset();
        SetUp();
        const QString path = dir.path() + QStringLiteral("/stop.sql");
        TextFileWriter::writeAllLines(path, {"insert into T values (1);", "commit;",
                                             "insert into T values (2);", "insert into T values (2);",
                                             "insert into T values (3);", "insert into T values (4);"});
        // The run watches this flag through a pointer, so it has to outlive the call.
        std::atomic<bool> halt{false};
        Query q(QStringLiteral("q_sql"));
        ScriptRunHooks hooks;
        hooks.bail = bail;
        hooks.halt = &halt;
        int sent = 0;
        hooks.progress = [&](const ScriptRunResult&) {
            // Halt comes after the failing statement, where bail stops by itself.
            if (++sent == 4 && !bail)
                halt = true;
        };
        const ScriptRunResult r = RunScriptFile(path, q, hooks);
        EXPECT_TRUE(r.halted);
        EXPECT_EQ(r.bailed, bail);
        EXPECT_EQ(r.stoppedAtLine, 5);
        EXPECT_EQ(r.failed, 1);
        EXPECT_EQ(r.committed, 1);
        EXPECT_EQ(r.rolledBack, 1);
        EXPECT_TRUE(r.renamedTo.isEmpty());
        EXPECT_TRUE(QFile::exists(path)); // not done, so not renamed
        q.close();
        q.setSql(QStringList());
        EXPECT_EQ(state(), QStringLiteral("T=1 G=0 U=0 D="));
        // The next round uses the same path, so the script and its companion are both cleared
        // away.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("_BAD.TXT"));
        db.reset();
    }
}

// The mysql client's rules: autocommit until START TRANSACTION, DDL commits, ROLLBACK TO a
// savepoint undoes only what followed it, and a transaction left open at the end is rolled back.
TEST(ScriptTransactionMariaDb, summaryCountsWhatTheServerCommittedAndRolledBack) {
    Connection working(QStringLiteral("d_alap"));
    Session::instance().registerConnection(&working);
    const QString why = openTestMySql(working);
    // The rest needs a live server; why carries the reason when the connection could not be
    // opened.
    VELMOR_REQUIRE_SERVER(working.connected(), why);
    // Ten hex digits of a fresh UUID keep runs that share a server from using the same table.
    const QString table =
        QStringLiteral("velmor_tx_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tx.sql"));
    // InnoDB is named because the test depends on rollback, which an engine without transactions
    // would ignore. @T is a placeholder, replaced by the real table name below.
    QStringList lines{QStringLiteral("CREATE TABLE @T (ID INT PRIMARY KEY) ENGINE=InnoDB;"),
                      QStringLiteral("INSERT INTO @T VALUES (1);"),
                      QStringLiteral("START TRANSACTION;"),
                      QStringLiteral("INSERT INTO @T VALUES (2);"),
                      QStringLiteral("INSERT INTO @T VALUES (3);"),
                      QStringLiteral("ROLLBACK;"),
                      QStringLiteral("START TRANSACTION;"),
                      QStringLiteral("INSERT INTO @T VALUES (4);"),
                      QStringLiteral("SAVEPOINT s1;"),
                      QStringLiteral("INSERT INTO @T VALUES (5);"),
                      QStringLiteral("ROLLBACK TO SAVEPOINT s1;"),
                      QStringLiteral("INSERT INTO @T VALUES (6);"),
                      QStringLiteral("COMMIT;"),
                      QStringLiteral("START TRANSACTION;"),
                      QStringLiteral("INSERT INTO @T VALUES (7);")};
    lines.replaceInStrings(QStringLiteral("@T"), table);
    TextFileWriter::writeAllLines(path, lines, QStringLiteral("UTF-8"));
    Query q(QStringLiteral("q_sql"));
    QString summary;
    const ScriptRunResult r = RunScriptFile(
        path, true, q, {}, [&](const QString& s) { summary = s; }, {}, QString(), false);
    // Drops the table when the test's scope ends, including an early return from an assertion. It
    // is declared after q and is therefore destroyed first, while the query and the connection
    // still exist.
    struct Drop {
        Query& q;
        QString table;
        // Closes an open result before q is reused. IF EXISTS covers a script that failed before
        // creating the table.
        ~Drop() {
            q.close();
            q.setSql(QStringLiteral("DROP TABLE IF EXISTS ") + table);
            q.execSql();
        }
    } drop{q, table};
    EXPECT_EQ(r.failed, 0) << summary.toStdString();
    EXPECT_TRUE(r.ownTransactions);
    EXPECT_EQ(r.committed, 4);  // the CREATE, 1, 4 and 6
    // Row 5 counts as rolled back although its transaction was committed, because the savepoint
    // rollback had undone it. The two totals cover the CREATE and the seven inserts; the other
    // seven statements, which only control transactions, are in neither.
    EXPECT_EQ(r.rolledBack, 4); // 2 and 3, 5, and 7 left open at the end
    EXPECT_TRUE(
        summary.contains(QStringLiteral("Tranzakciók: 4 utasítás véglegesítve (commit), 4 visszavonva")))
        << summary.toStdString();
    q.close();
    q.setParamCheck(false);
    // The ORDER BY inside GROUP_CONCAT fixes the order, so the result can be compared as plain
    // text.
    q.setSql(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM ") + table);
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("1,4,6"));
}
