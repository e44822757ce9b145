// Whole databases with domains, a foreign-key cycle, a self-reference, key-filling and audit
// triggers, array and computed columns, changed in every way a row can change.
#include "comparetest.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "richdatabase.h"

namespace {

class ExactCompare : public ::testing::Test {
protected:
    void SetUp() override {
        for (FbTempDb* db : {&main, &second}) {
            db->exec(richdb::kSchema);
            db->exec(richdb::kRows);
        }
        main.exec({
            // Inserted rows that reference each other and a row after them (a cycle and the
            // self-reference), through the key-filling trigger and the audit trigger.
            QStringLiteral("INSERT INTO PARENT (NAME) VALUES ('third')"), // ID 115
            QStringLiteral(
                "INSERT INTO CHILD (ID, PARENT_ID, CODE, QTY, PRICE) VALUES (4, 115, 'd', 3, 1e0/7)"),
            QStringLiteral("UPDATE PARENT SET CHILD_ID = 4 WHERE ID = 115"),
            QStringLiteral("INSERT INTO CHILD (ID, PARENT_ID, UP_ID, CODE) VALUES (0, 115, 4, 'z')"),
            // Updated values: a double that 15 digits do not hold, a binary BLOB, the largest double.
            QStringLiteral("UPDATE CHILD SET PRICE = 1e0/7, CODE = 'a2' WHERE ID = 1"),
            QStringLiteral(
                "UPDATE \"Кириллица\" SET BIN = x'00FF0010', \"Ω\" = 1.7976931348623157e308, TXT = NULL"),
            // A deleted row; its child's self-reference becomes NULL with it.
            QStringLiteral("DELETE FROM CHILD WHERE ID = 2"),
            // A value taken away (a domain column) and one given (the cycle's key).
            QStringLiteral("UPDATE PARENT SET W = NULL WHERE ID = 105"),
            QStringLiteral("UPDATE PARENT SET CHILD_ID = 1 WHERE ID = 110"),
            // New columns, one NOT NULL with a default, one filled in a row.
            QStringLiteral("ALTER TABLE PARENT ADD NOTE VARCHAR(20) DEFAULT 'n' NOT NULL"),
            QStringLiteral("ALTER TABLE CHILD ADD EXTRA BIGINT"),
            QStringLiteral("UPDATE CHILD SET EXTRA = 9007199254740993 WHERE ID = 3"),
        });
        // Rows only in the second database, in a cycle of their own.
        second.exec({
            QStringLiteral("INSERT INTO PARENT (ID, NAME) VALUES (200, 'only here')"),
            QStringLiteral("INSERT INTO CHILD (ID, PARENT_ID, UP_ID, CODE) VALUES (9, 200, 1, 'x9')"),
            QStringLiteral("UPDATE PARENT SET CHILD_ID = 9 WHERE ID = 200"),
        });
    }

    CompareResult compare(bool exact) {
        RecordingSink sink;
        CompareOptions o;
        o.exact = exact;
        const CompareResult r = CompareTables(richdb::kDataTables, sink, o);
        script = sink.lines;
        return r;
    }

    void expectTablesEqual() {
        for (const QString& t : richdb::kDataTables)
            EXPECT_EQ(tableRows(t, QStringLiteral("db2")), tableRows(t, QStringLiteral("db1"))) << str(t);
    }

    Tdm tdm;
    FbTempDb main{QStringLiteral("db1")};
    FbTempDb second{QStringLiteral("db2")};
    QStringList script;
};

} // namespace

TEST_F(ExactCompare, convergesInOneRunAndASecondCompareFindsNothing) {
    const CompareResult first = compare(true);
    EXPECT_GT(first.total.onlyInSecond, 0);
    EXPECT_GT(first.total.onlyInMain, 0);
    // The second database's triggers stay out of the script's rows: no audit rows of its own.
    EXPECT_TRUE(statements(script).contains(QStringLiteral("ALTER TRIGGER CHILD_AIU INACTIVE;")))
        << str(script);
    const QStringList errors = runInExecutor(script, QStringLiteral("db2"));
    EXPECT_TRUE(errors.isEmpty()) << str(errors) << "\n" << str(script);
    expectTablesEqual();

    const CompareResult again = compare(true);
    EXPECT_EQ(statements(script), QStringList());
    CompareCounts expected;
    expected.arrayColumns = 1; // CHILD.MONTHS: read as NULL, never written
    EXPECT_EQ(again.total.structure + again.total.onlyInMain + again.total.differing +
                  again.total.onlyInSecond + again.total.nullInMain + again.total.columnsOnlyInSecond,
              0)
        << str(again.summary);
    EXPECT_EQ(again.total.arrayColumns, 1);
    EXPECT_FALSE(again.total.equal()); // an array's values were not compared: no claim of equality
    EXPECT_TRUE(again.summary.contains(QStringLiteral("PARENT: equal"))) << str(again.summary);

    Query q(QStringLiteral("q"), QStringLiteral("db2"));
    q.setSql(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_inactive = 1 "
                            "and rdb$system_flag = 0 and rdb$trigger_name <> 'CHILD_OFF'"));
    q.open();
    EXPECT_EQ(q.field(0)->asLargeInt(), 0) << "a trigger was left inactive";
}

TEST_F(ExactCompare, defaultModeWritesInsertsAndUpdatesAndCountsWhatItLeaves) {
    const CompareResult r = compare(false);
    EXPECT_TRUE(statements(script).filter(QStringLiteral("Delete")).isEmpty());
    EXPECT_TRUE(statements(script).filter(QStringLiteral("TRIGGER")).isEmpty());
    EXPECT_TRUE(statements(script).filter(QStringLiteral("=NULL")).isEmpty()) << str(script);
    EXPECT_FALSE(r.total.equal());
    // Left: CHILD 2 and 9, PARENT 200 (only in the second table); CHILD 3's self-reference,
    // PARENT 105's W and the Cyrillic row's text (NULL in the main table).
    EXPECT_EQ(
        r.summary,
        (QStringList{
            QStringLiteral("AUDIT_LOG: 4 rows only in the main table, 1 row differs (written)"),
            QStringLiteral("CHILD: 1 structure statement, 2 rows only in the main table, 2 rows differ "
                           "(written); 2 rows only in the second table, 1 value NULL in the main table, "
                           "1 array column: not written in this mode"),
            QStringLiteral("PARENT: 1 structure statement, 1 row only in the main table, 2 rows differ "
                           "(written); 1 row only in the second table, 1 value NULL in the main table: "
                           "not written in this mode"),
            QStringLiteral("Кириллица: 1 row differs (written); 1 value NULL in the main table: "
                           "not written in this mode"),
        }))
        << str(r.summary);
    EXPECT_EQ(script.mid(script.size() - 4),
              (QStringList{QStringLiteral("/* ") + r.summary[0] + QStringLiteral(" */"),
                           QStringLiteral("/* ") + r.summary[1] + QStringLiteral(" */"),
                           QStringLiteral("/* ") + r.summary[2] + QStringLiteral(" */"),
                           QStringLiteral("/* ") + r.summary[3] + QStringLiteral(" */")}));
}
