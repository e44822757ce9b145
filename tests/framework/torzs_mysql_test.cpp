/*
 * Drives the master data window on a MariaDB table through its buttons and fields, as a user
 * would, and checks the stored result with a query of its own. The fixture gets open and the
 * window from TorzsWindowDriver, and reaches the controls by object name. The table has to be
 * created and filled before open, because the window's count is checked straight after it.
 */
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "mysqlfixture.h"
#include "qtprint.h"
#include "servers.h"
#include "torzsdriver.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// A table of this process only on the shared MariaDB test database.
class MySqlTorzsWindow : public ::testing::Test, public TorzsWindowDriver {
protected:
    void SetUp() override {
        const QString why = openTestMySql(tdm.d_alap, [this] { tdm.AfterConnect(); });
        VELMOR_REQUIRE_SERVER(tdm.d_alap.connected(), why);
        exec(QStringLiteral("CREATE TABLE %1 (KOD VARCHAR(10) NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "AKTIV CHAR(1) DEFAULT 'I')")
                 .arg(table));
        // B2 is the one row with AKTIV 'N', so the window lists two of the three.
        exec(QStringLiteral(
                 "INSERT INTO %1 VALUES ('A1', 'Alma', 'I'), ('B2', 'Barack', 'N'), ('C3', 'Citrom', 'I')")
                 .arg(table));
    }
    void TearDown() override {
        // The window goes before the table it shows is dropped and before tdm is destroyed.
        window.reset();
        if (tdm.d_alap.connected())
            exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    }
    void exec(const QString& sql) { execFixtureSql(sql); }
    QString value(const QString& sql) {
        Query q(QStringLiteral("check"));
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.field(0)->asString();
    }

    Tdm tdm;
    FakeInteraction fake;
    const QString table = QStringLiteral("TWGYUM_%1").arg(QCoreApplication::applicationPid());
};
} // namespace

TEST_F(MySqlTorzsWindow, writableWindowFiltersActiveRowsAndStoresAnEdit) {
    open(table);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("l_tetel"))->text(), QStringLiteral("2 tétel (csak aktív)"));

    // With B2 hidden, the last row is C3, the one the checks below look for.
    window->findChild<QToolButton*>(QStringLiteral("b_last"))->click();
    window->findChild<QToolButton*>(QStringLiteral("b_edit"))->click();
    window->findChild<QLineEdit*>(QStringLiteral("E_NEV"))->setText(QStringLiteral("Citromfű"));
    window->findChild<QToolButton*>(QStringLiteral("b_post"))->click();
    // An empty list means that the post brought up neither an error nor a question.
    EXPECT_TRUE(fake.shown.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT NEV FROM %1 WHERE KOD = 'C3'").arg(table)),
              QStringLiteral("Citromfű"));
    // Storing must leave the window on the edited row.
    EXPECT_EQ(window->core().rows().fieldByName(QStringLiteral("KOD"))->asString(), QStringLiteral("C3"));
}
