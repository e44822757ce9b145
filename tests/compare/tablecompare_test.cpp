/*
 * Checks the scripts that a table compare writes, first by their text and then by their effect.
 * The fixture fills two databases with tables that differ on purpose; a test takes the script for
 * one table and runs it on db2, through the executor or from a saved file. Then it reads both
 * tables back and compares again, which has to give no more statements. The compare is passed no
 * connection, so the fixture has to name its databases db1 and db2.
 */
#include "common/textfile.h"
#include "compare/ibtable.h"
#include "compare/tablecompare.h"
#include "comparetest.h"
#include "engine/field.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds what could upset a script that is cut into statements by its text: line ends of both
// kinds, comment marks, a semicolon, two dashes and a closing apostrophe.
const QString kMemo =
    QStringLiteral("első sor\r\n   behúzott /* nem megjegyzés */ sor;\r\n-- ez sem;\nvége'");

class Compare : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed in both databases, because the script for NEWT names the domain as a column's
        // type and does not create it.
        const QStringList domains{
            QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(30) DEFAULT 'névtelen' NOT NULL")};
        main.exec(domains);
        second.exec(domains);
        main.exec({
            QStringLiteral(
                "CREATE TABLE ITEMS (ID BIGINT NOT NULL, D DATE NOT NULL, N NUMERIC(15,4), "
                "F DOUBLE PRECISION, T VARCHAR(40), MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY, "
                "NEWC INTEGER NOT NULL, CC COMPUTED BY (N * 2), CONSTRAINT PK_ITEMS PRIMARY KEY (ID, D))"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, N, F, T, MEMO, BIN, NEWC) VALUES "
                           "(1, '2024-01-31', 12.3456, 0.30000000000000004, 'plain', NULL, x'00FF10', 5)"),
            QStringLiteral(
                "INSERT INTO ITEMS (ID, D, N, F, T, MEMO, BIN, NEWC) VALUES "
                "(1152921504606846977, '1999-12-31', -0.0004, 1e-7, 'it''s a /* test', NULL, NULL, 6)"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, NEWC) VALUES (3, '2000-02-29', 7)"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, N, T, NEWC) VALUES (4, '2001-01-01', 1, 'same', 8)"),
            QStringLiteral("CREATE TABLE KINDS (K VARCHAR(20) NOT NULL PRIMARY KEY, V VARCHAR(100))"),
            QStringLiteral("INSERT INTO KINDS VALUES ('a''b', 'x')"),
            QStringLiteral("INSERT INTO KINDS VALUES ('plain', '  leading;')"),
            QStringLiteral(
                "CREATE TABLE NEWT (ID INTEGER NOT NULL PRIMARY KEY, C CHAR(10), P NUMERIC(9,2), "
                "Q INTEGER DEFAULT 0 NOT NULL, NEV D_NEV, TXT BLOB SUB_TYPE TEXT, \"Mixed Name\" BIGINT)"),
            QStringLiteral(
                "INSERT INTO NEWT VALUES (1, 'abc', 12.34, 3, 'Árvíztűrő', 'szöveg', 9007199254740993)"),
            QStringLiteral("INSERT INTO NEWT (ID) VALUES (2)"),
        });
        Query m(QStringLiteral("m"), QStringLiteral("db1"));
        m.setSql(QStringLiteral("UPDATE ITEMS SET MEMO = :M WHERE ID = 1"));
        m.paramByName(QStringLiteral("M")).setValue(kMemo);
        m.execSql();

        // ITEMS differs in its key (ID alone), the width of T and the lack of NEWC. Dropping X
        // leaves a gap in the column positions, which must not count as a difference. Row 1 has
        // other values, row 3 has values that are NULL in the main table, and row 4 lacks only
        // NEWC.
        second.exec({
            QStringLiteral("CREATE TABLE ITEMS (ID BIGINT NOT NULL PRIMARY KEY, D DATE NOT NULL, X INTEGER, "
                           "N NUMERIC(15,4), F DOUBLE PRECISION, T VARCHAR(20), MEMO BLOB SUB_TYPE TEXT, "
                           "BIN BLOB SUB_TYPE BINARY, CC COMPUTED BY (N * 2))"),
            QStringLiteral("ALTER TABLE ITEMS DROP X"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, N, F, T, MEMO, BIN) VALUES "
                           "(1, '2024-01-31', 12.3455, 0.3, 'plain', 'old', x'00FF')"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, N, T) VALUES (3, '2000-02-29', 5, 'gone')"),
            QStringLiteral("INSERT INTO ITEMS (ID, D, N, T) VALUES (4, '2001-01-01', 1, 'same')"),
            QStringLiteral("CREATE TABLE KINDS (K VARCHAR(20) NOT NULL PRIMARY KEY, V VARCHAR(100))"),
            QStringLiteral("INSERT INTO KINDS VALUES ('plain', 'z')"),
        });
    }

    // Runs in the default mode, which writes no deletes and leaves values that are NULL in the
    // main table. The messages kept are those of the latest call.
    QStringList compare(const QString& table) {
        RecordingSink sink;
        CompareTable(table, sink);
        messages = sink.messages;
        return sink.lines;
    }

    // Saves the script as the window does and runs it with the script-file runner.
    ScriptRunResult runSaved(const QStringList& script) {
        const QString path = dir.path() + QStringLiteral("/result.sql");
        TextFileWriter::writeAllLines(path, script);
        Query q(QStringLiteral("q_sql"), QStringLiteral("db2"));
        QStringList log;
        return RunScriptFile(
            path, true, q, [&](const QStringList& l) { log << l; }, [](const QString&) {});
    }

    CommandCounters runInExecutor(const QStringList& script) {
        CommandCounters counters;
        // Without the :: the name would find this member, which hides the shared function and
        // takes only the script.
        const QStringList errors = ::runInExecutor(script, QStringLiteral("db2"), &counters);
        EXPECT_TRUE(errors.isEmpty()) << str(errors);
        return counters;
    }

    // Declared first, so that it is built before the databases and destroyed after them.
    Tdm tdm;
    FbTempDb main{QStringLiteral("db1")};
    FbTempDb second{QStringLiteral("db2")};
    QTemporaryDir dir;
    QStringList messages;
};

} // namespace

TEST_F(Compare, scriptBringsTheSecondTableInLineAndASecondRunFindsNothing) {
    const QStringList script = compare(QStringLiteral("ITEMS"));
    // The five structure statements are NEWC added, T widened, the old key dropped, the new one
    // added and NEWC made NOT NULL. Row 4 is among the three that differ only because of its NEWC.
    ASSERT_GE(script.size(), 2);
    EXPECT_TRUE(script.first().startsWith(QStringLiteral("/* Összehasonlítás (ITEMS) indult ")));
    EXPECT_TRUE(
        script[script.size() - 3].startsWith(QStringLiteral("/* Összehasonlítás (ITEMS) véget ért ")));
    // Row 3's N and T became NULL in the main table: this mode leaves them, and says so.
    EXPECT_EQ(script.last(), QStringLiteral("/* ITEMS: 5 structure statements, 1 row only in the main table, "
                                            "3 rows differ (written); 2 values NULL in the main table: "
                                            "not written in this mode */"));
    // Added after a dropped column: only NEWC is new; it is added nullable because the table has
    // rows, and made NOT NULL after the rows are filled.
    EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE ITEMS ADD NEWC            INTEGER;")))
        << str(script);
    EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE ITEMS ALTER T TYPE VARCHAR(40);")))
        << str(script);
    // Rows have a NEWC only after the updates, so this cannot come earlier. It follows even the
    // end comment, which is therefore third from the end.
    EXPECT_EQ(script[script.size() - 2], QStringLiteral("ALTER TABLE ITEMS ALTER NEWC SET NOT NULL;"));
    // The key changed: the second database's own constraint goes, the main one comes.
    const QString drop = script.filter(QStringLiteral("DROP CONSTRAINT")).value(0);
    // The key was declared without a name, so the server made one up and only its prefix can be
    // expected.
    EXPECT_TRUE(drop.startsWith(QStringLiteral("ALTER TABLE ITEMS DROP CONSTRAINT INTEG_"))) << str(drop);
    EXPECT_TRUE(
        script.contains(QStringLiteral("ALTER TABLE ITEMS ADD CONSTRAINT PK_ITEMS PRIMARY KEY (ID,D);")));
    // CC is computed from N and cannot be written. The second check keeps each statement on one
    // line, which raw line ends from MEMO would break.
    for (const QString& line : script) {
        EXPECT_FALSE(line.contains(QStringLiteral("CC"))) << "computed column in " << str(line);
        EXPECT_TRUE(line.startsWith(QStringLiteral("/*")) || line.endsWith(QLatin1Char(';'))) << str(line);
    }
    // 0.30000000000000004 is 1351079888211149 / 2^52, and dividing by a power of two is exact, so
    // the engine gets the same double back. In MEMO the comment marks and dashes are split between
    // literals, and CR and LF become ASCII_CHAR(13) and ASCII_CHAR(10), so no part of the text
    // reads as a comment or ends the line. The where clause uses the main table's key.
    EXPECT_TRUE(script.contains(QStringLiteral(
        "Update ITEMS Set N=12.3456, F=CAST(1351079888211149 AS DOUBLE PRECISION) / 4503599627370496, "
        "T='plain', MEMO='első sor' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
        "'   behúzott /' || '* nem megjegyzés *' || '/ sor;' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
        "'-' || '- ez sem;' || ASCII_CHAR(10) || 'vége''', BIN=x'00FF10', NEWC=5 "
        "where ID=1 and D='2024-01-31';")))
        << str(script);
    // F differs only in its last binary digits (0.30000000000000004 against 0.3): the script
    // writes the exact double, which no 15- or 17-digit decimal literal gives back through the engine.
    // Row 3 had values in the second database that are NULL in the main one: they stay.
    EXPECT_TRUE(script.contains(QStringLiteral("Update ITEMS Set NEWC=7 where ID=3 and D='2000-02-29';")));
    // The ID is 2^60 + 1, which a double would round to 2^60, so it has to stay an integer all the
    // way.
    EXPECT_TRUE(script.contains(QStringLiteral(
        "Insert Into ITEMS (ID,D,N,F,T,MEMO,BIN,NEWC) values (1152921504606846977,'1999-12-31',-0.0004,1E-7,"
        "'it''s a /' || '* test',NULL,NULL,6);")))
        << str(script);

    const CommandCounters run = runInExecutor(script);
    EXPECT_EQ(run.error, 0);
    EXPECT_EQ(run.done, statements(script).size());
    // Each side is sorted by its own table's key. The script has given both tables the key ID, D
    // by now, so equal positions hold equal keys.
    QStringList mainRows = tableRows(QStringLiteral("ITEMS"), QStringLiteral("db1"));
    QStringList secondRows = tableRows(QStringLiteral("ITEMS"), QStringLiteral("db2"));
    // Row 3 keeps its N and T (changed to NULL in the main database); all else is equal.
    ASSERT_EQ(mainRows.size(), secondRows.size());
    for (int i = 0; i < mainRows.size(); ++i) {
        // The blank comes from the separator after the value and keeps an ID such as 30 from
        // matching.
        if (!mainRows[i].startsWith(QStringLiteral("ID=3 "))) {
            EXPECT_EQ(secondRows[i], mainRows[i]);
        }
    }
    // The two values left in row 3 appear in the summary only, so they give no statement again.
    EXPECT_EQ(statements(compare(QStringLiteral("ITEMS"))), QStringList());
}

TEST_F(Compare, tableMissingInTheSecondIsCreatedWithItsRealTypesAndFilled) {
    const QStringList script = compare(QStringLiteral("NEWT"));
    // The start comment comes first, hence index 1. Q keeps its default, NEV its domain and the
    // mixed-case name its quotes, while the BLOB's subtype is written as a number.
    EXPECT_EQ(script.value(1),
              QStringLiteral("CREATE TABLE NEWT (ID INTEGER NOT NULL,C CHAR(10),P NUMERIC(9,2),"
                             "Q INTEGER DEFAULT 0 NOT NULL,NEV D_NEV,TXT BLOB SUB_TYPE 1 SEGMENT SIZE 80,"
                             "\"Mixed Name\" BIGINT);"));
    EXPECT_TRUE(script.value(2).startsWith(QStringLiteral("ALTER TABLE NEWT ADD PRIMARY KEY (ID);")))
        << str(script);
    EXPECT_EQ(script.filter(QStringLiteral("Insert Into NEWT")).size(), 2);
    EXPECT_EQ(runSaved(script).failed, 0);
    // 9007199254740993 is 2^53 + 1, the first integer that a double cannot hold, so equal rows
    // also show that the BIGINT was not rounded on the way.
    EXPECT_EQ(tableRows(QStringLiteral("NEWT"), QStringLiteral("db2")),
              tableRows(QStringLiteral("NEWT"), QStringLiteral("db1")));
    EXPECT_EQ(statements(compare(QStringLiteral("NEWT"))), QStringList());
}

TEST_F(Compare, textKeysAreLookedUpByTheServerAndRowsOnlyInTheSecondFoundForTheExactMode) {
    // An empty string is a value in Firebird and not NULL, so it is a valid key and K='' finds its
    // row.
    second.exec({QStringLiteral("INSERT INTO KINDS VALUES ('zz', 'only here')"),
                 QStringLiteral("INSERT INTO KINDS VALUES ('', 'empty key')")});
    QStringList script = compare(QStringLiteral("KINDS"));
    EXPECT_EQ(statements(script),
              (QStringList{QStringLiteral("Insert Into KINDS (K,V) values ('a''b','x');"),
                           QStringLiteral("Update KINDS Set V='  leading;' where K='plain';")}));
    EXPECT_TRUE(
        script.last().contains(QStringLiteral("2 rows only in the second table: not written in this mode")))
        << str(script);
    // After this the shared rows are equal, which leaves just the two extra rows for the exact
    // run.
    EXPECT_EQ(runSaved(script).failed, 0);

    RecordingSink sink;
    CompareOptions exact;
    exact.exact = true;
    // The result tells what was found, not what the script will achieve, so it turns true only in
    // a compare made after the run.
    EXPECT_FALSE(CompareTables({QStringLiteral("KINDS")}, sink, exact).total.equal());
    QStringList deletes = statements(sink.lines);
    deletes.sort();
    EXPECT_EQ(deletes, (QStringList{QStringLiteral("Delete From KINDS where K='';"),
                                    QStringLiteral("Delete From KINDS where K='zz';")}))
        << str(sink.lines);
    EXPECT_EQ(runInExecutor(sink.lines).error, 0);
    EXPECT_EQ(tableRows(QStringLiteral("KINDS"), QStringLiteral("db2")),
              tableRows(QStringLiteral("KINDS"), QStringLiteral("db1")));
    RecordingSink again;
    EXPECT_TRUE(CompareTables({QStringLiteral("KINDS")}, again, exact).total.equal()) << str(again.lines);
}

TEST_F(Compare, badInputGivesItsMessageAndNoStatements) {
    main.exec({QStringLiteral("CREATE TABLE NOKEY (A INTEGER)")});
    second.exec({QStringLiteral("CREATE TABLE NOKEY (A INTEGER, B INTEGER)")});
    QStringList script = compare(QStringLiteral("NOPE"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("A fő adatbázisban nincs NOPE nevű tábla.")});
    EXPECT_EQ(statements(script), QStringList());
    script = compare(QStringLiteral("NOKEY"));
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "A fö táblának nincsen elsődleges kulcsa. Nem lehet összehasonlítani.")});
    EXPECT_EQ(statements(script), QStringList());
    // Without a key no rows can be matched, but the columns are still compared, so B is counted.
    EXPECT_EQ(script.last(), QStringLiteral("/* NOKEY: rows not compared, 1 column only in the second table: "
                                            "not written in this mode */"));
}

TEST_F(Compare, keyFieldMissingInTheSecondStopsBeforeTheRows) {
    main.exec({QStringLiteral("CREATE TABLE K2 (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A, B))"),
               QStringLiteral("INSERT INTO K2 VALUES (1, 2)")});
    second.exec({QStringLiteral("CREATE TABLE K2 (A INTEGER NOT NULL PRIMARY KEY)")});
    // B is half of the main key and absent from the second table, so no row there can be looked up
    // by the whole key. The script adds the column and stops; the row (1, 2) gives no Insert yet.
    const QStringList script = compare(QStringLiteral("K2"));
    EXPECT_EQ(messages.size(), 1);
    // On an empty list value(0) gives an empty text, so a failed size check above does not turn
    // into a crash here.
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("B"))) << str(messages);
    EXPECT_TRUE(script.filter(QStringLiteral("Insert")).isEmpty());
    EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE K2 ADD B               INTEGER NOT NULL;")) ||
                script.filter(QStringLiteral("ADD B")).size() == 1)
        << str(script);
}
