/*
 * Drives the compare window as a user would and checks what it shows, writes and saves.
 * FakeInteraction takes the place of the dialogs: a test queues file answers before the action
 * that asks for them, then reads the recorded dialogs in the order they were shown. A usual run
 * chooses both files, picks a table, triggers Compare and reads Memo1. The last test uses
 * databases that a Firebird server can open too, to see that a finished run holds neither file.
 */
#include "common/textfile.h"
#include "compare/compare.h"
#include "engine/engineerror.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "servers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

class CompareWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // T has one row here and none in the second database, so a run on it has exactly one
        // insert to write. TMP_X and A are there for the table list, which has to leave out the
        // first and keep the second.
        main.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"),
                   QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                   QStringLiteral("CREATE TABLE TMP_X (A INTEGER)"),
                   QStringLiteral("CREATE TABLE A (A INTEGER)")});
        second.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))")});
        // The window opens the files itself.
        main.connection().close();
        second.connection().close();
    }

    // Answers are taken in the order they are queued, so the first click gets the main path and
    // the second click the other one. The parameters hide the fixture's databases of the same
    // names.
    void choose(TcompareFm& w, const QString& main, const QString& second) {
        fake.fileAnswers << main << second;
        w.sb_opengdb1Click();
        w.sb_opengdb2Click();
    }

    Tdm tdm;
    FakeInteraction fake;
    FbTempDb main{QStringLiteral("fixture1")};
    FbTempDb second{QStringLiteral("fixture2")};
    QTemporaryDir dir;
};

} // namespace

TEST_F(CompareWindow, comparesTheChosenTableAndSavesTheScript) {
    TcompareFm w;
    w.show();
    EXPECT_FALSE(w.saveresult->isEnabled());
    EXPECT_FALSE(w.isModal());
    choose(w, main.path(), second.path());
    ASSERT_EQ(fake.shown.size(), 2);
    EXPECT_EQ(fake.shown[0].text, QStringLiteral("Adja meg a megnyitandó fő Interbase adatbázis nevét!"));
    EXPECT_EQ(fake.shown[1].text, QStringLiteral("Adja meg a megnyitandó másik Interbase adatbázis nevét!"));
    EXPECT_EQ(fake.shown[0].file.filter,
              QStringLiteral("GDB files (*.gdb)|*.GDB|FDB files (*.fdb)|*.FDB|All files (*)|*"));
    // The path is used as chosen: file names on this system tell letter case apart.
    EXPECT_EQ(w.e1->text(), main.path());
    EXPECT_TRUE(w.cb_gdb1->isChecked());
    EXPECT_TRUE(w.cb_gdb2->isChecked());
    QStringList tables;
    for (int i = 0; i < w.cb_tablak->count(); ++i)
        tables << w.cb_tablak->itemText(i);
    EXPECT_TRUE(tables.contains(QStringLiteral("A")) && tables.contains(QStringLiteral("T")));
    EXPECT_FALSE(tables.contains(QStringLiteral("TMP_X")));
    // No table is preselected, and the first trigger below depends on that: it has to ask for a
    // table and leave saving disabled.
    EXPECT_EQ(w.cb_tablak->currentText(), QString());

    w.Compare->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Válassza ki az összehasonlítani kívánt táblát.")});
    EXPECT_FALSE(w.saveresult->isEnabled());

    w.cb_tablak->setCurrentText(QStringLiteral("T"));
    w.Compare->trigger();
    const QStringList lines = w.Memo1->toPlainText().split(QLatin1Char('\n'));
    // A start comment, the insert, an end comment and the summary. The count is asserted because
    // the checks below index into the list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Insert Into T (ID,V) values (1,'egy');"));
    EXPECT_EQ(lines[3], QStringLiteral("/* T: 1 row only in the main table (written) */"));
    EXPECT_TRUE(w.saveresult->isEnabled());
    EXPECT_FALSE(w.running());

    const QString file = dir.path() + QStringLiteral("/eredmeny.sql");
    fake.fileAnswers << file;
    w.saveresult->trigger();
    // Saving adds two entries, the file question and then the confirmation, so the question is the
    // last but one.
    EXPECT_EQ(fake.shown.last().text,
              QStringLiteral("Az eredmény mentve a ") + file + QStringLiteral(" file-ba"));
    EXPECT_EQ(fake.shown[fake.shown.size() - 2].text, QStringLiteral("Adja meg az SQL parancsfile nevét!"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opened without the Text flag, the file gives its bytes as they are, so this also checks for
    // CR LF line ends.
    EXPECT_TRUE(f.readAll().contains("Insert Into T (ID,V) values (1,'egy');\r\n"));
}

// No file has been chosen. One message rather than two shows that the run gives up at the main
// database and does not go on to the second.
TEST_F(CompareWindow, withoutPathsTheRunStopsAtTheMainDatabase) {
    TcompareFm w;
    w.Compare->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz.")});
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
}

TEST_F(CompareWindow, aFileThatIsNotADatabaseIsNotConnected) {
    const QString bad = dir.path() + QStringLiteral("/nem.fdb");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nothing");
    }
    TcompareFm w;
    // Choosing a file connects at once: each click gives its own message before any compare is
    // triggered.
    choose(w, bad, bad);
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              (QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz."),
                           QStringLiteral("Nem sikerült kapcsolódni a 2. adatbázishoz.")}));
    EXPECT_FALSE(w.cb_gdb1->isChecked());
    // Without this the two messages above would stay in the list, and the check below could not
    // tell what the trigger added.
    fake.shown.clear();
    w.Compare->trigger(); // tries the main database again, and stops there
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz.")});
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
}

namespace {

// A database file the loopback server may open as well: made through the embedded engine in the
// server's folder, readable and writable by everybody.
QString sharedDatabase(const QStringList& statements) {
    const QString path = testservers::firebirdServerDir() + QStringLiteral("/cmpwin-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
    createFirebirdDatabase(path, testservers::firebirdUser(), testservers::firebirdPassword());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
    Connection c(QStringLiteral("cmpwin_fixture"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    // A plain path with no host in front opens the file in this process; serverAttachProblem puts
    // the host before it to go through the server.
    c.setParams({QStringLiteral("SERVER NAME=") + path,
                 QStringLiteral("USER NAME=") + testservers::firebirdUser(),
                 QStringLiteral("PASSWORD=") + testservers::firebirdPassword()});
    // Query is given its connection by name, so c has to be registered before the query below is
    // used.
    Session::instance().registerConnection(&c);
    c.open();
    {
        Query q(QStringLiteral("fixture"), c.name());
        q.setParamCheck(false);
        for (const QString& s : statements) {
            q.setSql(s);
            q.execSql();
        }
    }
    c.close();
    // The session was given the address of a local object, so it has to let go of it before c goes
    // out of scope.
    Session::instance().unregisterConnection(&c);
    return path;
}

// Attaches to the file through the server; the reason when it cannot.
QString serverAttachProblem(const QString& path) {
    Connection c(QStringLiteral("cmpwin_server"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + testservers::firebirdHost() + QLatin1Char(':') + path,
                 QStringLiteral("USER NAME=") + testservers::firebirdUser(),
                 QStringLiteral("PASSWORD=") + testservers::firebirdPassword()});
    Session::instance().registerConnection(&c);
    QString problem;
    // A failure becomes text here, so the connection is unregistered on that path too. An empty
    // result means that the attach worked.
    try {
        c.open();
        c.close();
    } catch (const AppError& e) {
        problem = e.message();
    }
    Session::instance().unregisterConnection(&c);
    return problem;
}

} // namespace

TEST_F(CompareWindow, letsGoOfBothFilesAfterARunAndTakesAServerPathTyped) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    const QString one =
        sharedDatabase({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"),
                        QStringLiteral("INSERT INTO T VALUES (1, 'egy')")});
    const QString two =
        sharedDatabase({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"),
                        QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                        QStringLiteral("INSERT INTO T VALUES (2, 'ketto')")});
    {
        // The scope destroys the window before the last attach below, which covers the state after
        // it is gone.
        TcompareFm w;
        w.show();
        choose(w, one, two);
        w.cb_tablak->setCurrentText(QStringLiteral("T"));
        // Row 2 is only in the second table, and exact mode is what turns it into a Delete.
        w.cb_exact->setChecked(true);
        w.Compare->trigger();
        EXPECT_TRUE(w.Memo1->toPlainText().contains(QStringLiteral("Delete From T where ID=2;")))
            << w.Memo1->toPlainText().toStdString();
        EXPECT_FALSE(w.db1.connected());
        EXPECT_FALSE(w.db2.connected());
        // The window is still open: a server client gets both files.
        EXPECT_EQ(serverAttachProblem(one), QString());
        EXPECT_EQ(serverAttachProblem(two), QString());

        // The same second database named as a server path, typed into the edit.
        w.e2->setText(testservers::firebirdHost() + QLatin1Char(':') + two);
        // setText does not emit editingFinished, which a user leaving the edit would cause, so the
        // test emits it.
        emit w.e2->editingFinished();
        EXPECT_TRUE(w.cb_gdb2->isChecked());
        // The Delete was written to the memo but not run, so row 2 is still there; without exact
        // mode it is counted and kept.
        w.cb_exact->setChecked(false);
        w.Compare->trigger();
        EXPECT_TRUE(w.Memo1->toPlainText().contains(
            QStringLiteral("T: 1 row only in the second table: not written in this mode")))
            << w.Memo1->toPlainText().toStdString();
        EXPECT_EQ(fake.texts(QStringLiteral("information")), QStringList());
    }
    EXPECT_EQ(serverAttachProblem(one), QString());
    QFile::remove(one);
    QFile::remove(two);
}
