/*
 * Runs the list builder against a live MariaDB table, to show that the statements it generates are
 * accepted there and return the right rows. The fixture connects, fills a small table and drives
 * the window through its own slots and buttons. The test builds a filtered and sorted list, asks
 * for distinct values, and then tries to run an UPDATE typed by hand.
 */
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/listbuilder.h"
#include "framework/tdm.h"
#include "mysqlfixture.h"
#include "qtprint.h"
#include "servers.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// A table of this process only on the shared MariaDB test database.
class MySqlListBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = openTestMySql(tdm.d_alap, [this] { tdm.AfterConnect(); });
        VELMOR_REQUIRE_SERVER(tdm.d_alap.connected(), why);
        exec(
            QStringLiteral("CREATE TABLE %1 (KOD INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(40))").arg(table));
        exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'Black and Decker'), (2, 'O''Brien'), (3, 'Black'), "
                            "(12, 'Citrom')")
                 .arg(table));
    }
    // googletest calls this even when SetUp stopped early, so the connection is checked before the
    // drop.
    void TearDown() override {
        if (tdm.d_alap.connected())
            exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    }
    void exec(const QString& sql) { execFixtureSql(sql); }
    void addCondition(int row, ListOperator op, const QString& value, const QString& value2 = QString()) {
        builder.sgSelectCell(row, 0);
        builder.b_where->click();
        // The enum value is used as the row number, so the list must hold its entries in the order
        // of ListOperator.
        builder.lb_muv->setCurrentRow(int(op));
        builder.e_szuro->setText(value);
        builder.e_ig->setText(value2);
        builder.b_okfelt->click();
    }

    // Declared before the builder and therefore destroyed after it.
    Tdm tdm;
    FakeInteraction fake;
    Ttorzsmazsolafm builder;
    const QString table = QStringLiteral("TWLIST_%1").arg(QCoreApplication::applicationPid());
};
} // namespace

TEST_F(MySqlListBuilder, listsATableWithoutControlTablesAndRefusesAnUpdate) {
    builder.show();
    builder.prepare(table);
    ASSERT_EQ(builder.core().fields.size(), 2u); // the table's own columns
    // Column 2 marks NEV for output and column 3 sorts by KOD, a column that is not in the output.
    builder.sgSelectCell(1, 2);
    builder.sgSelectCell(0, 3);
    addCondition(1, ListOperator::Equal, "Black and Decker");
    addCondition(1, ListOperator::Equal, "O'Brien");
    // The range must compare as numbers: as texts, 2 lies outside 1 to 12 and O'Brien would be
    // lost.
    addCondition(0, ListOperator::Between, "1", "12");
    builder.b_indul->click();
    EXPECT_TRUE(fake.shown.isEmpty());
    Query& q = builder.result();
    ASSERT_TRUE(q.active());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.field(0)->asString();
    EXPECT_EQ(names, QStringList({"Black and Decker", "O'Brien"}));

    bool truncated = false;
    // Four different names exist and two are asked for, so the first two in order come back and
    // the flag is set.
    EXPECT_EQ(builder.core().DistinctValues(QStringLiteral("NEV"), 2, &truncated),
              QStringList({"Black", "Black and Decker"}));
    EXPECT_TRUE(truncated);

    builder.m_sql->setPlainText(QStringLiteral("UPDATE %1 SET NEV = 'x'").arg(table));
    builder.b_indul->click();
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    // The table itself is counted as well, since an error message alone would not prove that no
    // row was changed.
    Query check(QStringLiteral("check"));
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NEV = 'x'").arg(table));
    check.open();
    EXPECT_EQ(check.field(0)->asString(), QStringLiteral("0"));
}
