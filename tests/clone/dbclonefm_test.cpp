/*
 * Drives the clone window through its own widgets on temporary Firebird databases and reads the
 * outcome from the table list, the buttons and the log in memo_done. The fixture builds a source
 * with three empty tables and a target with none. File choices are queued in the fake interaction
 * before the click that asks for them. Connections are closed before the window takes a file and
 * reopened after the run to count the copied rows.
 */
#include "clone/dbclonefm.h"
#include "clonerows.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/td.h"
#include "servers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so both databases go before the
// Tdm and the Td. A window is local to its test and is gone before any of them.
class CloneWindow : public ::testing::Test {
protected:
    void SetUp() override {
        source.exec({QStringLiteral("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40))"),
                     QStringLiteral("CREATE TABLE TMP_LOG (A INTEGER)"),
                     QStringLiteral("CREATE TABLE SMALL (A INTEGER)")});
        source.connection().close();
        target.connection().close();
    }
    // Gives one string per row, with "+" added when the row is checked, so a single comparison
    // covers both order and selection: a checked BIG reads "BIG+".
    QStringList items(const TDBClonefm& w) {
        QStringList out;
        for (int i = 0; i < w.cb_selecttable->count(); ++i)
            out << w.cb_selecttable->item(i)->text() + (w.cb_selecttable->item(i)->checkState() == Qt::Checked
                                                            ? QStringLiteral("+")
                                                            : QString());
        return out;
    }

    Td d;
    Tdm tdm;
    FakeInteraction fake;
    FbTempDb source{QStringLiteral("fixture1")};
    FbTempDb target{QStringLiteral("fixture2")};
};

} // namespace

TEST_F(CloneWindow, listsTheSourceTablesAndSelectsAllButTmpTables) {
    TDBClonefm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DBClonefm"));
    EXPECT_TRUE(w.cb_ignoretmp->isChecked());
    w.cb_ignoretmp->setChecked(false);
    fake.fileAnswers << source.path();
    w.sb_opengdb1->click();
    EXPECT_EQ(fake.shown.value(0).text, QStringLiteral("Adja meg a megnyitandó Interbase adatbázis nevét!"));
    // TMP_LOG was created before SMALL but is listed after it, so the expected order is by name
    // and not by creation.
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG"), QStringLiteral("SMALL"), QStringLiteral("TMP_LOG")}));
    w.cb_ignoretmp->setChecked(true);
    w.b_selectall->click();
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG+"), QStringLiteral("SMALL+"), QStringLiteral("TMP_LOG")}));
    w.b_selectnone->click();
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG"), QStringLiteral("SMALL"), QStringLiteral("TMP_LOG")}));
}

TEST_F(CloneWindow, whileARunIsOnOnlyStopTakesInputAndTheWindowStaysOpen) {
    // Enough rows for the copy to let window events through before it ends.
    source.connection().open();
    source.exec({QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000) DO BEGIN "
                                "INSERT INTO BIG VALUES (:I, 'sor ' || :I); I = I + 1; END END")});
    source.connection().close();
    TDBClonefm w;
    w.show();
    fake.fileAnswers << source.path() << target.path();
    w.sb_opengdb1->click();
    w.sb_opengdb2->click();
    w.cb_createtables->setChecked(true);
    w.b_selectall->click();

    // Each flag starts as the opposite of what is expected, so the checks below fail if the timer
    // callback does not run.
    bool cloneEnabled = true, closeEnabled = true, stopEnabled = false, visibleAfterClose = false;
    // Clicking b_clone blocks until the run ends, so this callback gets its turn only when the
    // copy processes events. It samples the buttons first, then tries to close, and stops the run
    // last, because stopping would change what it wants to see.
    QTimer::singleShot(0, &w, [&] {
        cloneEnabled = w.b_clone->isEnabled();
        closeEnabled = w.b_close->isEnabled();
        stopEnabled = w.b_stop->isEnabled();
        w.close();
        visibleAfterClose = w.isVisible();
        w.b_stop->click();
    });
    w.b_clone->click();
    EXPECT_FALSE(cloneEnabled);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(visibleAfterClose);
    const QStringList log = w.memo_done->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(log.filter(QStringLiteral("BIG stopped, ")).size(), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Stopped by the user")));
    EXPECT_TRUE(w.b_clone->isEnabled());
    EXPECT_FALSE(w.b_stop->isEnabled());
}

// A file the embedded engine holds is closed to every server client ("Database already opened
// with engine instance, incompatible with current"): after a run the window holds neither
// database. The source is typed as a server path, the target chosen as a file.
TEST_F(CloneWindow, aRunLetsGoOfBothDatabasesSoAServerClientAttaches) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb serverSource(QStringLiteral("fixture3"), true);
    serverSource.exec({QStringLiteral("CREATE TABLE KEPT (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"),
                       QStringLiteral("INSERT INTO KEPT VALUES (1, 'egy')")});
    serverSource.connection().close();
    FbTempDb serverTarget(QStringLiteral("fixture4"), true);
    serverTarget.connection().close();

    TDBClonefm w;
    w.e1->setText(serverSource.database());
    // setText does not emit editingFinished, so the signal that loads the tables is sent by hand.
    emit w.e1->editingFinished();
    EXPECT_EQ(items(w), QStringList{QStringLiteral("KEPT")});
    fake.fileAnswers << serverTarget.path();
    w.sb_opengdb2->click();
    w.cb_createtables->setChecked(true);
    w.b_selectall->click();
    w.b_clone->click();
    const QString log = w.memo_done->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("KEPT done, 1 records copied. Primary key= ID")))
        << log.toStdString();

    serverTarget.connection().open(); // through the server, on the file the window had open
    // The target started without tables, so one row shows that KEPT was both created and filled.
    EXPECT_EQ(rowCount(QStringLiteral("KEPT"), QStringLiteral("fixture4")), 1);
    serverTarget.connection().close();
    w.close();
}
