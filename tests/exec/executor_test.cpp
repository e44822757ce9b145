/*
 * Runs scripts through CommandExecutor against a temporary Firebird database and checks how the
 * text is cut into statements, what is logged and counted, and when a run ends. The executor works
 * on a query, counters, a halt flag and a sink that belong to the fixture, so a test reads the
 * outcome from those after the run. The sink records the calls, and executed() turns its archive
 * lines back into statements. This state outlives a run: a test that runs more than one script has
 * to reset the parts it checks. What reached the tables is read through separate queries.
 */
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "fbtempdb.h"
#include "qtprint.h"

#include <gtest/gtest.h>

namespace {
// Records what a run writes where.
struct VectorSink : ExecutorSink {
    QStringList archive;
    QStringList errorLog;
    QList<int> pages;
    QString rowsAffected;
    int selects = 0;
    int waits = 0;
    int progressEnds = 0;
    int eventsProcessed = 0;
    std::function<void()> onEvents;

    // Really empties the list, so a test can see from what remains that the executor cleared the
    // log between statements.
    void clearArchive() override { archive.clear(); }
    void appendArchive(const QStringList& lines) override { archive << lines; }
    void clearErrorLog() override { errorLog.clear(); }
    void appendErrorLog(const QStringList& lines) override { errorLog << lines; }
    void showResultPage(int page) override { pages << page; }
    void setRowsAffected(const QString& text) override { rowsAffected = text; }
    void showCounters(const CommandCounters&) override {}
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override { ++progressEnds; }
    void processEvents() override {
        ++eventsProcessed;
        // The hook is empty unless a test sets it, and calling an empty std::function would throw.
        // Assigning a new VectorSink removes the hook as well.
        if (onEvents)
            onEvents();
    }
    void waiting() override { ++waits; }
    QStringList reportError(std::exception_ptr e) override {
        try {
            // Rethrowing is how the type behind the pointer is found out. The lines returned here
            // end up in the error log after the failed statement, for example "ERR -204".
            std::rethrow_exception(e);
        } catch (const EngineError& err) {
            // value(0) gives a default entry when the list is empty, where an index would be out
            // of range.
            return {QStringLiteral("ERR %1").arg(err.entries().value(0).nativeCode)};
        } catch (...) {
            return {QStringLiteral("ERR other")};
        }
    }
    void selectOpened() override { ++selects; }
    void queryClosed() override {}

    // The statements of the Executed log, each as its lines joined by "|".
    QStringList executed() const {
        QStringList out;
        QStringList current;
        for (const auto& l : archive) {
            if (l.startsWith(QLatin1String("/* #"))) {
                current.clear();
            } else if (l.startsWith(QLatin1String("/* ")) && l.endsWith(QLatin1String(" */"))) {
                out << current.join(QLatin1Char('|'));
            } else {
                current << l;
            }
        }
        return out;
    }
};

class Executor : public ::testing::Test {
protected:
    void SetUp() override {
        // Made anew for each test, so keys and triggers created by one test cannot disturb
        // another.
        db = std::make_unique<FbTempDb>();
        db->exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(20))"),
                  QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                  QStringLiteral("INSERT INTO T VALUES (2, 'kettő')")});
    }
    // Each call uses a new executor on the same query, so after the run q still holds the result
    // of the last SELECT that was opened.
    RunEnd run(const QStringList& lines, bool allMode = false) {
        CommandExecutor e(q, counters, halt, sink);
        return e.run(lines, allMode, options);
    }
    // The condition is appended as it is and has to bring its own "where"; without one all rows
    // are counted. A separate Query leaves the result in q untouched.
    qint64 count(const QString& where = QString()) {
        Query c(QStringLiteral("count"));
        c.setSql(QStringLiteral("SELECT COUNT(*) FROM T ") + where);
        c.open();
        return c.field(0)->asLargeInt();
    }

    // Declared before q and so destroyed after it: the query is gone before its database goes.
    std::unique_ptr<FbTempDb> db;
    Query q{QStringLiteral("q_sql")};
    CommandCounters counters;
    bool halt = false;
    VectorSink sink;
    ExecutorOptions options;
};
} // namespace

TEST_F(Executor, cutsStatementsByTheLineRules) {
    // The expected texts show what is altered on the way. Lines of an ordinary statement lose
    // their leading blanks, so "  from T" is logged as "from T", while a trigger body keeps its
    // own. Another terminator is logged as a semicolon: "END^" becomes "END;".
    const struct {
        const char* name;
        QStringList lines;
        bool enableComments;
        bool allMode;
        QStringList executed; // lines of each statement joined by "|", as logged
        int errors;
    } cases[] = {
        {"two statements on two lines",
         {"select * from T where ID = 1;", "select * from T where ID = 2;"},
         false,
         false,
         {"select * from T where ID = 1;", "select * from T where ID = 2;"},
         0},
        {"several lines up to the ;, the last line runs without one and gets one in the log",
         {"select *", "  from T", "  where ID = 1;", "select * from T"},
         false,
         false,
         {"select *|from T|where ID = 1;", "select * from T;"},
         0},
        {"a ; followed by a comment ends the statement, also one after the comment",
         {"update T set N = 'a' where ID = 1; /* megjegyzés */",
          "update T set N = 'b' where ID = 2 /* c */;"},
         false,
         false,
         {"update T set N = 'a' where ID = 1;", "update T set N = 'b' where ID = 2 ;"},
         0},
        {"two statements on one line, a ; inside a text and in comments",
         {"select * from T where N = ';'; select * from T where ID = 2; -- x;",
          "/* a; */ select 1 from rdb$database;"},
         false,
         false,
         {"select * from T where N = ';';", "select * from T where ID = 2;", "select 1 from rdb$database;"},
         0},
        {"a comment over several lines is dropped, text around it is kept",
         {"select ID /* első", "sor, második", "sor */ from T where ID = 1;"},
         false,
         false,
         {"select ID | from T where ID = 1;"},
         0},
        {"an unclosed comment on the last line is reported, its statement is not run",
         {"select * from T where ID = 1;", "select * from T", "/* nincs vége"},
         false,
         false,
         {"select * from T where ID = 1;"},
         1},
        {"comments go to the server when enabled",
         {"select /* x */ ID from T where ID = 1;"},
         true,
         false,
         {"select /* x */ ID from T where ID = 1;"},
         0},
        {"Exec All runs the whole text as one statement",
         {"execute block as", "declare variable i integer;", "begin", "  i = 1;", "end"},
         false,
         true,
         {"execute block as|declare variable i integer;|begin|i = 1;|end;"},
         0},
        {"a trigger body runs as one statement up to its END, statements after it run on their own",
         {"CREATE TRIGGER T_BI FOR T BEFORE INSERT AS", "BEGIN", "  NEW.N = UPPER(NEW.N);", "END;",
          "select * from T where ID = 1;", ""},
         false,
         false,
         {"CREATE TRIGGER T_BI FOR T BEFORE INSERT AS|BEGIN|  NEW.N = UPPER(NEW.N);|END;",
          "select * from T where ID = 1;"},
         0},
        {"Exec All cuts at the terminators when the text holds SET TERM",
         {"update T set N = 'c' where ID = 1;", "SET TERM ^ ;", "EXECUTE BLOCK AS BEGIN END^",
          "SET TERM ; ^"},
         false,
         true,
         {"update T set N = 'c' where ID = 1;", "EXECUTE BLOCK AS BEGIN END;"},
         0},
        {"deactivating a trigger does not switch",
         {"ALTER TRIGGER NINCS INACTIVE;", "select * from T where ID = 1;"},
         false,
         false,
         {"select * from T where ID = 1;"},
         1},
        {"trailing empty lines run nothing more",
         {"select * from T where ID = 1;", "", ""},
         false,
         false,
         {"select * from T where ID = 1;"},
         0},
    };
    // Sink, counters and the comment option start afresh for each row, but the database does not:
    // updates and the trigger T_BI stay for the rows after. A new row must not create an object of
    // the same name or rely on the original values of T.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink = VectorSink();
        counters = CommandCounters();
        options.enableComments = c.enableComments;
        // A failed statement does not end the run under the default options, so the rows that
        // expect an error expect Completed as well.
        EXPECT_EQ(run(c.lines, c.allMode), RunEnd::Completed);
        EXPECT_EQ(sink.executed(), c.executed);
        EXPECT_EQ(counters.error, c.errors);
        EXPECT_EQ(counters.done, c.executed.size());
        // A statement lost to an unclosed comment counts too: one error and one executed statement
        // make a total of 2.
        EXPECT_EQ(counters.total, c.errors + c.executed.size());
        EXPECT_EQ(sink.progressEnds, 1);
    }
}

TEST_F(Executor, logsAndCountersFollowEachStatement) {
    options.reportUnaffected = true;
    // Numbers 1 to 4 and 7 succeed, 5 and 6 fail. The UPDATE finds no row with ID 99, which is no
    // error but has to be reported because of the option above.
    run({"select * from T;", "update T set N = 'x' where ID = 99;", "insert into T values (3, 'három');",
         "delete from T where ID = 3;", "select * from nincs_ilyen;", "(select 1 from rdb$database);",
         "SeLeCt n from T where ID = 2;"});
    EXPECT_EQ(counters.total, 7);
    EXPECT_EQ(counters.done, 5);
    EXPECT_EQ(counters.error, 2);
    EXPECT_EQ(counters.actual, 7);
    EXPECT_EQ(sink.selects, 2); // "(select" is executed, a lower-case select is opened
    EXPECT_EQ(sink.rowsAffected, QStringLiteral("1"));
    // The last SELECT is still open in q, and its row is unchanged because the UPDATE matched
    // nothing.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N"))->asString(), QStringLiteral("kettő"));

    // Five successful statements take three lines each: heading, text and closing line. Failed
    // ones leave nothing here, so the heading of number 7 at index 12 directly follows the closing
    // line of number 4. That one, a DELETE, is closed with "Done" and no row count, unlike the
    // UPDATE and the INSERT.
    ASSERT_EQ(sink.archive.size(), 15);
    EXPECT_TRUE(sink.archive[0].startsWith(QStringLiteral("/* #1. command, start: ")));
    EXPECT_TRUE(sink.archive[2].startsWith(QStringLiteral("/* 2 rows selected, end:  ")));
    EXPECT_TRUE(sink.archive[5].startsWith(QStringLiteral("/* 0 rows affected, end: ")));
    EXPECT_TRUE(sink.archive[8].startsWith(QStringLiteral("/* 1 rows affected, end: ")));
    EXPECT_TRUE(sink.archive[11].startsWith(QStringLiteral("/* Done, end: ")));
    EXPECT_TRUE(sink.archive[12].startsWith(QStringLiteral("/* #7. command, start: ")));
    // The unaffected UPDATE is copied to the Error log and still counts as done; the failures follow.
    EXPECT_EQ(sink.errorLog, (QStringList{"/* #2. command */", "update T set N = 'x' where ID = 99;",
                                          "/* #5. command */", "select * from nincs_ilyen;", "ERR -204",
                                          "/* #6. command */", "(select 1 from rdb$database);", "ERR -104"}));
    EXPECT_EQ(sink.pages.last(), 0);
}

TEST_F(Executor, optionsShapeTheLogsAndStopTheRun) {
    options.history = false;
    options.justTheSql = true;
    options.stepByStep = true;
    // Good and failing statements alternate, so with history off each log can keep only the last
    // of its kind: the SELECT for ID 2 and the one on nincs2. With justTheSql the error log holds
    // the bare statement, without its heading and without the ERR line.
    run({"select * from T where ID = 1;", "select * from nincs1;", "select * from T where ID = 2;",
         "select * from nincs2;"});
    EXPECT_EQ(sink.executed(), QStringList{"select * from T where ID = 2;"});
    EXPECT_EQ(sink.errorLog, QStringList{"select * from nincs2;"});
    EXPECT_EQ(sink.waits, 2);

    // Going back to the defaults makes sure that the abort option is tested alone.
    sink = VectorSink();
    options = ExecutorOptions();
    options.abortAfterError = true;
    EXPECT_EQ(run({"insert into T values (5, 'a');", "insert into T values (5, 'b');",
                   "insert into T values (6, 'c');"}),
              RunEnd::Aborted);
    // The second INSERT repeats key 5 and ends the run, so key 6 is not inserted. The row inserted
    // before the error is still there, which makes one. The progress display must be closed on
    // this way out too.
    EXPECT_EQ(count(QStringLiteral("where ID >= 5")), 1);
    EXPECT_EQ(sink.progressEnds, 1);
}

TEST_F(Executor, haltStopsBeforeTheNextLine) {
    QStringList lines;
    for (int i = 10; i < 40; ++i)
        lines << QStringLiteral("insert into T values (%1, 'sor');").arg(i);
    // The flag changes while the run is under way, so the executor has to look at the fixture's
    // own variable and not at a value taken at the start.
    sink.onEvents = [this] { halt = true; };
    // After nine inserts the position has gone from 1 to 10, the events run and the flag is set,
    // so the tenth line is not started: keys 10 to 18 are in the table.
    EXPECT_EQ(run(lines), RunEnd::Halted);
    // Events run at every tenth position of the progress bar, which starts at 1.
    EXPECT_EQ(count(QStringLiteral("where ID >= 10")), 9);
    EXPECT_EQ(sink.progressEnds, 1);
}

TEST_F(Executor, setTermLinesSetTheStatementEnd) {
    const QStringList script{
        "SET TERM !! ;",
        "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS",
        "BEGIN",
        "  NEW.N = UPPER(NEW.N);",
        "END !!",
        "set term ; !!",
        "insert into T values (7, 'hét');",
        "select N from T where ID = 7;",
    };
    run(script);
    EXPECT_EQ(counters.error, 0) << sink.errorLog.join(QLatin1Char('\n')).toStdString();
    // The trigger, the INSERT and the SELECT; the two SET TERM lines are not counted. While "!!"
    // is the terminator, the semicolon inside the body does not cut the trigger.
    EXPECT_EQ(counters.total, 3);
    // The upper-case value proves that the trigger was stored whole and fires, accented letter
    // included.
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("HÉT"));
    // A PSQL body goes to the server as written: the server keeps it as the trigger's source.
    EXPECT_EQ(sink.executed().first(), QStringLiteral("CREATE TRIGGER T_BI FOR T BEFORE INSERT AS|BEGIN|"
                                                      "  NEW.N = UPPER(NEW.N);|END;"));
}

TEST_F(Executor, quotedTextsRunBackExactlyWhateverTheyHold) {
    db->exec({QStringLiteral("CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(200))")});
    // Holds what would matter outside quotes: a semicolon after "end", both comment signs, a
    // double dash, an empty line, and blanks at the start and end of lines.
    const QString value = QStringLiteral("end;\n/* not a comment\n\n  -- nor this; */\n  lead ");
    // Splitting at the line feeds spreads the quoted text over five lines, the last of which also
    // closes it and starts a second INSERT. The executor has to put the line feeds back when it
    // joins them.
    QStringList lines = (QStringLiteral("insert into V values (1, '") + value +
                         QStringLiteral("'); insert into V values (2, ';');"))
                            .split(QLatin1Char('\n'));
    lines << QStringLiteral("  update V set S = S || '*/' where ID = 2 /* the last */;");
    for (const bool allMode : {false, true}) {
        SCOPED_TRACE(allMode ? "Exec All" : "Exec");
        // The table is shared by both passes, so the second one would fail on the primary key if
        // the rows stayed.
        db->exec({QStringLiteral("DELETE FROM V")});
        counters = CommandCounters();
        // In Exec All mode the statements become the body of one block, so the same quoted text
        // has to survive that way as well.
        run(allMode ? QStringList{QStringLiteral("execute block as begin")} + lines +
                          QStringList{QStringLiteral("end")}
                    : lines);
        EXPECT_EQ(counters.error, 0) << sink.errorLog.join(QLatin1Char('\n')).toStdString();
        Query c(QStringLiteral("c"));
        c.setSql(QStringLiteral("SELECT S FROM V ORDER BY ID"));
        c.open();
        // An exact comparison, so a single trimmed blank or a dropped empty line would fail it.
        EXPECT_EQ(c.field(0)->asString(), value);
        c.next();
        EXPECT_EQ(c.field(0)->asString(), QStringLiteral(";*/"));
    }
}

TEST_F(Executor, clientCommandsAreLoggedNotSentAndTheRunGoesOn) {
    run({"SET SQL DIALECT 3;", "CREATE DATABASE 'x.fdb';", "select * from T where ID = 1;", "commit;"});
    EXPECT_EQ(counters.total, 2); // the SELECT and the COMMIT
    // The refused CREATE DATABASE appears in the error log below, yet it counts neither as an
    // error nor in the total.
    EXPECT_EQ(counters.error, 0);
    // Both notes are taken out before executed() is called, because they look like closing lines
    // without a heading: the first would add an empty statement and the last would repeat
    // "commit;".
    EXPECT_EQ(sink.archive.takeFirst(), QStringLiteral("/* Client setting, not sent: SET SQL DIALECT 3 */"));
    // A text with a transaction statement of its own ends with what its transactions did.
    EXPECT_EQ(sink.archive.takeLast(), QStringLiteral("/* Transactions: 0 committed, 0 rolled back */"));
    EXPECT_EQ(sink.executed(), (QStringList{"select * from T where ID = 1;", "commit;"}));
    EXPECT_EQ(sink.errorLog,
              QStringList{"/* Not run: CREATE DATABASE is not supported in a script: connect to the "
                          "database first.: CREATE DATABASE 'x.fdb' */"});
}
