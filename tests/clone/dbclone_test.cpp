/*
 * Runs CloneRun between two temporary databases, the source under the name dbo and the target
 * under dbc, and judges it by the returned CloneEnd, the log kept in LogSink and the rows read
 * back with tableRows. The fixture fills the source and gives the target just a domain. Tests add
 * tables of their own first and call options() after that, because it lists the source's tables at
 * that moment. The cases go from new tables and repeated runs through differing structures and
 * refused paths to stops and grouped inserts.
 */
#include "clone/dbclone.h"
#include "clonerows.h"
#include "common/sqlnames.h"
#include "compare/ibtable.h"
#include "compare/tablecompare.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/td.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string str(const QStringList& l) {
    return l.join(QLatin1Char('\n')).toStdString();
}

qint64 count(const QString& table, const QString& db) {
    return rowCount(table, db);
}

// 31 characters is the longest column name that older Firebird servers accept, so the name has to
// survive the copy without losing its last letter.
const QString kLongName = QStringLiteral("A_FIELD_NAME_OF_31_CHARACTERS_X");

class Clone : public ::testing::Test {
protected:
    void SetUp() override {
        // The NEV column of ALLTYPES is declared with this domain, so it must be made before the
        // tables. The target gets it too, so a clone that creates ALLTYPES there meets a domain
        // that already exists.
        const QStringList domains{QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(30) NOT NULL")};
        source.exec(domains);
        target.exec(domains);
        // Row 1 holds values that are easy to damage: the largest BIGINT, 18 nines in a NUMERIC,
        // times with four decimals, letters outside Latin-1, a blob with a zero byte and a line
        // feed. Row 2 leaves nearly everything NULL, but "Mixed Name" gets its default 7. TMP_LOG
        // and V_ALL are there to be left out of the table list.
        source.exec({
            QStringLiteral(
                "CREATE TABLE ALLTYPES (ID INTEGER NOT NULL, C CHAR(10), B BIGINT, N92 NUMERIC(9,2), "
                "N184 NUMERIC(18,4), TM TIME, TS TIMESTAMP, "
                "TXT BLOB SUB_TYPE TEXT CHARACTER SET WIN1250, BIN BLOB SUB_TYPE BINARY, NEV D_NEV, ") +
                kLongName +
                QStringLiteral(" VARCHAR(10), \"Mixed Name\" INTEGER DEFAULT 7 NOT NULL, "
                               "CC COMPUTED BY (ID * 2), CONSTRAINT PK_ALL PRIMARY KEY (ID))"),
            QStringLiteral(
                "INSERT INTO ALLTYPES VALUES (1, 'abc', 9223372036854775807, 12.34, 99999999999999.9999, "
                "'13:45:00.1234', '2024-02-29 23:59:59.9999', 'Árvíztűrő tükörfúrógép őŐűŰ', x'00FF0A0D', "
                "'Kovács', 'hosszú', 1)"),
            QStringLiteral("INSERT INTO ALLTYPES (ID, NEV) VALUES (2, 'x')"),
            QStringLiteral("CREATE TABLE NOKEY (A INTEGER, B VARCHAR(10))"),
            QStringLiteral("INSERT INTO NOKEY VALUES (1, 'egy')"),
            QStringLiteral("CREATE TABLE TMP_LOG (A INTEGER)"),
            QStringLiteral("CREATE VIEW V_ALL AS SELECT ID FROM ALLTYPES"),
        });
    }

    // Tables not named in checked still go into the list, unchecked, which is what gives lines
    // such as "NOKEY skipped". A name the source does not have is silently ignored, so create the
    // source tables before calling this.
    CloneOptions options(const QStringList& checked) {
        CloneOptions o;
        o.sourcePath = source.database();
        o.targetPath = target.database();
        for (const QString& t : CloneSourceTables(QStringLiteral("dbo"), true))
            o.tables << CloneTable{t, checked.contains(t)};
        return o;
    }

    // Members are destroyed in reverse order, so both databases go before the objects declared
    // above them. Keep the databases last.
    Td d;
    Tdm tdm;
    FakeInteraction fake;
    FbTempDb source{QStringLiteral("dbo")};
    FbTempDb target{QStringLiteral("dbc")};
};

} // namespace

TEST_F(Clone, newTablesAreCopiedValueForValueAndASecondRunKeepsOneCopyOfKeyedRows) {
    EXPECT_EQ(CloneSourceTables(QStringLiteral("dbo"), true),
              (QStringList{QStringLiteral("ALLTYPES"), QStringLiteral("NOKEY")}));
    EXPECT_TRUE(CloneSourceTables(QStringLiteral("dbo"), false).contains(QStringLiteral("TMP_LOG")));

    CloneOptions o = options({QStringLiteral("ALLTYPES"), QStringLiteral("NOKEY")});
    o.createTables = true;
    o.createFields = true;
    LogSink sink;
    EXPECT_EQ(CloneRun(o, sink), CloneEnd::Completed);
    EXPECT_TRUE(sink.lines.contains(QStringLiteral("ALLTYPES done, 2 records copied. Primary key= ID")))
        << str(sink.lines);
    // Without a key the list after "Primary key= " is empty, and the trailing space is part of the
    // expected line.
    EXPECT_TRUE(sink.lines.contains(QStringLiteral("NOKEY done, 1 records copied. Primary key= ")))
        << str(sink.lines);
    EXPECT_TRUE(sink.lines.value(0).startsWith(QStringLiteral("Source:")));
    EXPECT_TRUE(sink.lines.last().startsWith(QStringLiteral("End:")));
    EXPECT_EQ(tableRows(QStringLiteral("ALLTYPES"), QStringLiteral("dbc")),
              tableRows(QStringLiteral("ALLTYPES"), QStringLiteral("dbo")));
    // The key's constraint name must be carried over as well, not just its columns; a name given
    // by the server would differ from PK_ALL.
    EXPECT_EQ(readIbTable(QStringLiteral("ALLTYPES"), QStringLiteral("dbc")).keyConstraint,
              QStringLiteral("PK_ALL"));
    // The text blob's column keeps its character set, and its accents arrive as they were.
    Query q(QStringLiteral("q"), QStringLiteral("dbc"));
    q.setSql(QStringLiteral("select TXT, N184, TM from ALLTYPES where ID = 1"));
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("Árvíztűrő tükörfúrógép őŐűŰ"));
    // Compared as text because a double cannot hold this value: it would round to 100000000000000.
    EXPECT_EQ(q.field(1)->decimalTextAt(0), QStringLiteral("99999999999999.9999"));
    // TIME counts ten-thousandths of a second from midnight: 13:45:00 is 49500 seconds, so
    // 13:45:00.1234 is 495000000 + 1234 = 495001234.
    EXPECT_EQ(q.field(2)->intAt(0), (13 * 3600 + 45 * 60) * 10000 + 1234);
    q.close();

    EXPECT_EQ(tdm.workingEngineKind, QString()); // the main window's engine kind is not the clone's business

    LogSink again;
    EXPECT_EQ(CloneRun(o, again), CloneEnd::Completed);
    // The same options run again: rows of ALLTYPES are matched by ID and stay 2, while NOKEY has
    // nothing to match by and grows from 1 to 2.
    EXPECT_EQ(count(QStringLiteral("ALLTYPES"), QStringLiteral("dbc")), 2);
    EXPECT_EQ(count(QStringLiteral("NOKEY"), QStringLiteral("dbc")), 2); // no key: inserted again
    EXPECT_EQ(tableRows(QStringLiteral("ALLTYPES"), QStringLiteral("dbc")),
              tableRows(QStringLiteral("ALLTYPES"), QStringLiteral("dbo")));
}

TEST_F(Clone, existingTargetsGetCutsSubstitutesAndFailuresLogged) {
    // Each row of T1 has its own task: row 1 has a text that is too long and two NULLs, row 2 a
    // NULL date, row 3 just the NULLs. EXTRA is missing from the target's T1.
    source.exec({
        QStringLiteral(
            "CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20), I INTEGER, S VARCHAR(5), "
            "D DATE, EXTRA INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO T1 VALUES (1, 'hosszú szöveg itt', NULL, NULL, '2024-01-01', 1)"),
        QStringLiteral("INSERT INTO T1 VALUES (2, 'rövid', 5, 'x', NULL, 2)"),
        QStringLiteral("INSERT INTO T1 VALUES (3, 'ok', NULL, NULL, '2024-01-03', 3)"),
        QStringLiteral("CREATE TABLE T2 (A INTEGER NOT NULL PRIMARY KEY)"),
        QStringLiteral("INSERT INTO T2 VALUES (1)"),
        QStringLiteral("CREATE TABLE T3 (A INTEGER)"),
    });
    // The target's T1 is stricter than the source's: V is shorter, and I, S and D refuse NULL. T2
    // has K in its key, which the source cannot supply, and T3 is not made at all.
    target.exec({
        QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(6), I INTEGER NOT NULL, "
                       "S VARCHAR(5) NOT NULL, D DATE NOT NULL)"),
        QStringLiteral("INSERT INTO T1 VALUES (9, 'régi', 0, '', '2000-01-01')"),
        QStringLiteral("CREATE TABLE T2 (A INTEGER NOT NULL, K INTEGER NOT NULL, PRIMARY KEY (A, K))"),
    });
    // createTables stays off, so the missing T3 is reported and not created; createFields lets
    // EXTRA be added to T1.
    CloneOptions o = options({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")});
    o.createFields = true;
    LogSink sink;
    EXPECT_EQ(CloneRun(o, sink), CloneEnd::Completed);
    const QStringList& log = sink.lines;
    // The cut counts characters, not bytes: "hosszú szöveg itt" becomes "hosszú", six letters with
    // an accented one among them. Row 2's "rövid" has five and fits, so the count is 1.
    EXPECT_TRUE(log.contains(QStringLiteral("T1.V cut to 6 characters: 1"))) << str(log);
    // The key value follows the prefix, so this is the row with ID 2. Its D is NULL and a DATE
    // gets no substitute, unlike the integer and the text, so the row fails while rows 1 and 3 go
    // in.
    EXPECT_EQ(log.filter(QStringLiteral("hiba: 2: ")).size(), 1) << str(log);
    EXPECT_TRUE(log.filter(QStringLiteral("hiba: 2: ")).value(0).contains(QStringLiteral("D"))) << str(log);
    EXPECT_TRUE(log.contains(QStringLiteral("T1 done, 2 records copied, 1 failed. Primary key= ID")))
        << str(log);
    EXPECT_TRUE(log.contains(QStringLiteral("T2: primary key field(s) K not in source, table skipped")))
        << str(log);
    EXPECT_TRUE(log.contains(QStringLiteral("T3 does not exist in target"))) << str(log);
    EXPECT_TRUE(log.contains(QStringLiteral("NOKEY skipped"))) << str(log);
    EXPECT_FALSE(log.filter(QStringLiteral("T2 done")).size()) << str(log);

    // NULL into NOT NULL INTEGER and VARCHAR: 0 and ''; the added NOT NULL field is filled and
    // made NOT NULL afterwards although the target had a row of its own.
    EXPECT_EQ(tableRows(QStringLiteral("T1"), QStringLiteral("dbc")),
              (QStringList{QStringLiteral("ID=1 | V='hosszú' | I=0 | S='' | D='2024-01-01' | EXTRA=1"),
                           QStringLiteral("ID=3 | V='ok' | I=0 | S='' | D='2024-01-03' | EXTRA=3"),
                           QStringLiteral("ID=9 | V='régi' | I=0 | S='' | D='2000-01-01' | EXTRA=NULL")}));
    // Row 9 was in the target alone and has no value for EXTRA, so the column cannot become NOT
    // NULL and the log has to say so.
    EXPECT_TRUE(log.filter(QStringLiteral("T1.EXTRA stays nullable")).size() == 1) << str(log);
}

TEST_F(Clone, badInputStopsWithItsMessageAndWritesNothing) {
    source.connection().close();
    target.connection().close();
    QTemporaryDir dir;
    // This file exists, so it gets past the check for a missing file and fails only when a
    // connection is tried.
    const QString notADatabase = dir.path() + QStringLiteral("/plain.fdb");
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const QString missing = dir.path() + QStringLiteral("/missing.fdb");
    struct Case {
        QString sourcePath, targetPath, message;
    } cases[] = {
        {QString(), target.database(), QStringLiteral("Source GBD is not specified")},
        {missing, target.database(), QStringLiteral("Source GBD is not exists")},
        {notADatabase, target.database(),
         QStringLiteral("Nem sikerült kapcsolódni az adatbázishoz: ") + notADatabase},
        {source.database(), QString(), QStringLiteral("Target GBD is not specified")},
        {source.database(), missing, QStringLiteral("Target GBD is not exists")},
        {source.database(), source.database(),
         QStringLiteral("The source and the target are the same database: ") + source.database()},
    };
    // ALLTYPES is checked and createTables is on in every case, so a run that went ahead by
    // mistake would leave a table behind for the last check to find. Clearing fake.shown makes the
    // message list belong to the current case alone.
    for (const Case& c : cases) {
        source.connection().close();
        target.connection().close();
        fake.shown.clear();
        CloneOptions o;
        o.sourcePath = c.sourcePath;
        o.targetPath = c.targetPath;
        o.tables = {CloneTable{QStringLiteral("ALLTYPES"), true}};
        o.createTables = true;
        LogSink sink;
        EXPECT_EQ(CloneRun(o, sink), CloneEnd::NotStarted) << c.message.toStdString();
        EXPECT_EQ(fake.texts(QStringLiteral("information")), QStringList{c.message});
        EXPECT_TRUE(sink.lines.isEmpty());
    }
    target.connection().close();
    // The last case gave the source's path as the target, so the connection gets the target's own
    // parameters again before the lookup; the answer must come from the real target.
    target.connection().setParams(target.params());
    target.connection().open();
    EXPECT_FALSE(ibRelationExists(QStringLiteral("ALLTYPES"), QStringLiteral("dbc")));
}

TEST_F(Clone, stopEndsTheRunAfterTheCurrentGroupOfRowsWithItsRowsCommitted) {
    source.exec({QStringLiteral("CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY)"),
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 50) DO BEGIN "
                                "INSERT INTO MANY VALUES (:I); I = I + 1; END END")});
    CloneOptions o = options({QStringLiteral("MANY"), QStringLiteral("NOKEY")});
    o.createTables = true;
    o.commitEvery = 7;
    LogSink sink;
    // stopRequested says yes at the second question, so two groups go in: 2 * 16 = 32 of the 50
    // rows. NOKEY comes after MANY and is never reached, hence the "Not copied" line.
    sink.stopAfter = 2; // asked after each group of 16 rows into the new table
    EXPECT_EQ(CloneRun(o, sink), CloneEnd::Stopped);
    EXPECT_TRUE(sink.lines.contains(QStringLiteral("MANY stopped, 32 records copied. Primary key= ID")))
        << str(sink.lines);
    EXPECT_TRUE(sink.lines.contains(QStringLiteral("Stopped by the user")));
    EXPECT_TRUE(sink.lines.contains(QStringLiteral("Not copied: NOKEY"))) << str(sink.lines);
    // Closing the connection drops whatever was not committed, so finding 32 rows after reopening
    // proves that the stop committed them.
    target.connection().close();
    target.connection().open();
    EXPECT_EQ(count(QStringLiteral("MANY"), QStringLiteral("dbc")), 32);

    // Into a table that was there, rows go one by one and the stop comes after the current row.
    source.connection().close();
    // A new sink starts its count of questions at 0; with one question per row, the fifth comes
    // after five rows.
    LogSink again;
    again.stopAfter = 5;
    o.createTables = false;
    EXPECT_EQ(CloneRun(o, again), CloneEnd::Stopped);
    EXPECT_TRUE(again.lines.contains(QStringLiteral("MANY stopped, 5 records copied. Primary key= ID")))
        << str(again.lines);
}

// A new table gets its rows in groups: more rows than one chunk of the source and than a group,
// a count that fills neither, commits between groups, and one group with a row the target refuses
// (its DATE domain is NOT NULL there and a DATE has no substitute for NULL).
TEST_F(Clone, rowsInGroupsAreCopiedExactlyAndAFailingRowFailsAlone) {
    // IDs run from 0 to 5002. In groups of 16 that is 312 full groups and 11 rows left over. Every
    // seventh NEV is NULL, so NULLs and values mix within a group.
    source.exec(
        {QStringLiteral("CREATE DOMAIN D_NAP AS DATE"),
         QStringLiteral("CREATE TABLE SOK (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40) CHARACTER "
                        "SET WIN1250, OSSZEG NUMERIC(15,2), IDO TIMESTAMP, NAP D_NAP, K CHAR(3))"),
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5003) DO BEGIN "
                        "INSERT INTO SOK VALUES (:I, IIF(MOD(:I, 7) = 0, NULL, 'Ügyfél ' || :I), "
                        ":I * 1000.01, DATEADD(:I SECOND TO TIMESTAMP '2020-06-15 08:00:00.1234'), "
                        "DATEADD(MOD(:I, 900) DAY TO DATE '2000-01-01'), 'ő' || MOD(:I, 10)); "
                        "I = I + 1; END END"),
         QStringLiteral("UPDATE SOK SET NAP = NULL WHERE ID = 4100")});
    // The domain has to be in the target before the run: the new table then uses this stricter one
    // instead of the source's, and that is why row 4100 is refused.
    target.exec({QStringLiteral("CREATE DOMAIN D_NAP AS DATE NOT NULL")});
    CloneOptions o = options({QStringLiteral("SOK")});
    o.createTables = true;
    o.commitEvery = 1000;
    LogSink sink;
    EXPECT_EQ(CloneRun(o, sink), CloneEnd::Completed);
    EXPECT_TRUE(
        sink.lines.contains(QStringLiteral("SOK done, 5002 records copied, 1 failed. Primary key= ID")))
        << str(sink.lines);
    const QStringList failures = sink.lines.filter(QStringLiteral("hiba: "));
    // A single failure means the other rows of the refused group were still copied: 5003 - 1 =
    // 5002.
    ASSERT_EQ(failures.size(), 1) << str(sink.lines);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("hiba: 4100: "))) << str(failures);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("NAP"))) << str(failures);

    // Removing the refused row from the source lets the two tables be compared whole, 5002 rows on
    // each side.
    source.exec({QStringLiteral("DELETE FROM SOK WHERE ID = 4100")});
    EXPECT_EQ(tableRows(QStringLiteral("SOK"), QStringLiteral("dbc")),
              tableRows(QStringLiteral("SOK"), QStringLiteral("dbo")));
}
