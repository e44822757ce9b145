/*
 * Drives the main window through its actions, buttons and keys against temporary databases, then
 * reads back widgets, logs, dialogs and written files. Where a test uses an alias, the alias is
 * added before start(); choose() then connects through it, and dm->d_alap tells whether a
 * connection stands. Dialogs go through fake: an answer is queued before the step that opens the
 * dialog, and what was shown is read back by kind afterwards. The click that starts a run returns
 * only when the run is over, so long runs are looked at, and stopped, from timers that fire inside
 * that click.
 */
#include "mainwindowfixture.h"
#include <QRegularExpression>

namespace {
// With VELMOR_SCREENSHOT_DIR set, the window as it looks at that moment goes to a PNG there, so
// that a person can look at it (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
void saveLook(QWidget* w, const char* name) {
    // An unset variable reads as an empty string, so an ordinary run grabs and writes nothing.
    const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Gives the text of each item in list order, whatever its check state, so comparing with {"KOD",
// "NEV"} pins the fields and their order.
QStringList checkedOrAll(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
} // namespace

// The window is first filled from an alias: title, chosen table, result grid, field list and
// export file name. Then each way of opening a file by path has to leave none of that behind, and
// the path itself takes the alias's place as the name of the connection.
TEST_F(MainWindow, connectingByPathAfterAnAliasNamesThePathAndForgetsTheOldDatabase) {
    FbTempDb first(QStringLiteral("first"));
    first.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6), NEV VARCHAR(40))"),
                QStringLiteral("INSERT INTO ARU VALUES ('A1', 'alma')")});
    FbTempDb second(QStringLiteral("second"));
    second.exec({QStringLiteral("CREATE TABLE VEVO (ID INTEGER)")});
    addAlias(QStringLiteral("DEMO"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + first.path()});
    start();
    choose(QStringLiteral("DEMO"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DEMO - Velmor - Manage databases by SQL"));
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("ARU")));
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand to reach what the window does when a table is picked.
    emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
    // Choosing a table shows what it is.
    EXPECT_EQ(w->pc_result->tabText(w->pc_result->currentIndex()), QStringLiteral("Table Info"));
    w->m_parancs->setPlainText(QStringLiteral("select * from ARU;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    // The row, and the field list below, are asserted before switching: an empty grid or list
    // later then means it was cleared, not that it never had content.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    w->e_saveall->setText(QStringLiteral("/tmp/DEMO.SQL"));
    auto* fieldList = w->findChild<QListWidget*>(QStringLiteral("cb_mezok"));
    ASSERT_EQ(checkedOrAll(fieldList), (QStringList{"KOD", "NEV"}));

    // The two ways differ in where the path comes from: the file dialog, whose answer must be
    // queued before the action is triggered, or the typed server field followed by the open
    // button.
    const struct {
        const char* how;
        std::function<void()> connect;
    } ways[] = {
        {"Open an INTERBASE file",
         [&] {
             fake.fileAnswers.enqueue(second.path());
             w->action(QStringLiteral("OpenGDB"))->trigger();
         }},
        {"a typed path on Open database",
         [&] {
             w->action(QStringLiteral("OpenanInterbasefileanywhere1"))->trigger();
             w->e_dbserver->setText(second.path());
             QTest::mouseClick(w->b_opendgb, Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Each round goes back to the alias and picks and queries ARU again. Without this the
        // second way would start from the state the first one left, with nothing of DEMO to
        // forget.
        choose(QStringLiteral("DEMO"));
        w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("ARU")));
        emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        way.connect();
        ASSERT_TRUE(dm->d_alap.connected());
        EXPECT_EQ(w->cb_db->currentText(), second.path());
        EXPECT_EQ(w->windowTitle(), second.path() + QStringLiteral(" - Velmor - Manage databases by SQL"));
        // An exact list rather than a contains check: ARU still standing beside VEVO would mean
        // the box was added to instead of refilled.
        EXPECT_EQ(items(w->cb_tablak), QStringList{"VEVO"});
        EXPECT_EQ(w->act_table, QString());
        EXPECT_EQ(w->e_sqlname->text(), QString());
        EXPECT_EQ(w->MemoTInfo->toPlainText(), QString());
        EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(fieldList->count(), 0);
        EXPECT_TRUE(w->fieldConditions.empty());
        EXPECT_EQ(w->e_saveall->text(), QString());
        saveLook(w.get(), "connected-by-path");
    }

    // Refresh connects the same file again, not an alias of that name.
    w->action(QStringLiteral("Refresh"))->trigger();
    ASSERT_TRUE(dm->d_alap.connected());
    // After a connect by path db_name holds the path, and it has to come through the reconnect
    // unchanged.
    EXPECT_EQ(w->db_name, second.path());
    EXPECT_EQ(items(w->cb_tablak), QStringList{"VEVO"});
    // The fake keeps the dialogs it has shown, so this also covers errors raised by either way in
    // the loop above.
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
}

// Starts from a working connection with a result on screen, so that the failed connect has
// something to take down. The failure is told in one dialog and on the DB Info page, and the
// window must then look and act as if it had no database.
TEST_F(MainWindow, aFailedConnectSaysWhyOnceAndLeavesTheWindowNotConnected) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6))"),
             QStringLiteral("INSERT INTO ARU VALUES ('A1')")});
    addAlias(QStringLiteral("DEMO"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("DEMO"));
    w->m_parancs->setPlainText(QStringLiteral("select * from ARU;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);

    // The directory exists and only the file in it doesn't, so what fails is the opening of that
    // database.
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/nincs.fdb");
    fake.fileAnswers.enqueue(missing);
    w->action(QStringLiteral("OpenGDB"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    const QStringList errors = fake.texts(QStringLiteral("error"));
    // Asserted, not just expected, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not connect to ") + missing))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nincs.fdb")));
    // The info page opens with the parameters that were tried and gives the reason after them.
    const QString info = w->m_info->toPlainText();
    EXPECT_TRUE(info.startsWith(QStringLiteral("SERVER NAME=") + missing));
    EXPECT_TRUE(info.contains(QStringLiteral("Connection failed: "))) << info.toStdString();
    EXPECT_EQ(w->pc_result->tabText(w->pc_result->currentIndex()), QStringLiteral("DB Info"));

    // Nothing of the old database is left to look connected, and nothing runs SQL.
    EXPECT_EQ(w->db_name, QString());
    EXPECT_EQ(w->cb_db->currentText(), QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmor - Manage databases by SQL"));
    EXPECT_EQ(w->cb_tablak->count(), 0);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_FALSE(w->sb_execute->isEnabled());
    EXPECT_FALSE(w->mnuSqlCommand->isEnabled());
    EXPECT_EQ(w->pc_command->currentIndex(), 7);
    EXPECT_TRUE(w->e_dbserver->isEnabled()); // ready for another try
    saveLook(w.get(), "connect-failed");
    // The path that failed stays in the server field, so it can be corrected instead of typed
    // again.
    EXPECT_EQ(w->e_dbserver->text(), missing);
    // The key is tried apart from the disabled button, since a shortcut can reach the run by
    // another route. The total stays at 1, from the select made while connected, and no second
    // error dialog appears.
    QTest::keyClick(w->m_parancs, Qt::Key_F9);
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("1"));
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
}

// Exports three times: to a new file picked with Browse, to the same file with the question
// answered No, and once more with Yes. In between, the connection changes from an alias to a file,
// which must drop the earlier file name.
TEST_F(MainWindow, saveDatabaseProposesANamePerConnectionAsksBeforeReplacingAndLogsWhatItWrote) {
    FbTempDb first(QStringLiteral("first"));
    first.exec(
        {QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6))"), QStringLiteral("INSERT INTO ARU VALUES ('A1')"),
         QStringLiteral("INSERT INTO ARU VALUES ('A2')"), QStringLiteral("CREATE TABLE URES (A INTEGER)")});
    FbTempDb second(QStringLiteral("second"));
    second.exec(
        {QStringLiteral("CREATE TABLE VEVO (ID INTEGER)"), QStringLiteral("INSERT INTO VEVO VALUES (7)")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + first.path()});
    start();
    choose(QStringLiteral("BOLT"));
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/BOLT.SQL");

    w->action(QStringLiteral("Savealltables"))->trigger();
    fake.fileAnswers.enqueue(file);
    QTest::mouseClick(w->b_savebrowse, Qt::LeftButton);
    EXPECT_EQ(fake.shown.last().file.fileName, QStringLiteral("BOLT.SQL"));
    // The picker asks about replacing by itself. A path typed into the field never passes through
    // it, so the save button has a question of its own, tried further down.
    EXPECT_TRUE(fake.shown.last().file.overwritePrompt);
    EXPECT_EQ(w->e_saveall->text(), file);
    QTest::mouseClick(w->b_selectall, Qt::LeftButton);
    // ARU has two rows and URES none, so the file gets two Delete and two Insert lines, the 4
    // counted below.
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm")).isEmpty());
    // Under the head comment: both tables emptied, then the rows of the one that has them.
    EXPECT_EQ(TextFileReader::readAllLines(file).filter(QRegularExpression(QStringLiteral("^(Delete|Insert) "))).size(),
              4);
    const QString log = w->m_archiv->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Select *\nFrom ARU;\n/* 2 rows selected, end:  ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/* 2 rows written to ") + file + QStringLiteral(" */")));
    EXPECT_TRUE(log.contains(QStringLiteral("From URES;\n/* 0 rows selected")));
    // URES gave no rows, so the closing line speaks of 1 table although two were selected. It must
    // also be the last thing in the log.
    EXPECT_TRUE(log.endsWith(QStringLiteral("/* Save database: 1 table, 2 rows written to ") + file +
                             QStringLiteral(" */")));
    // The counters go up by one for each table's Select: two tables, two statements, both
    // successful. The Delete and Insert lines are only written to the file.
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("2"));
    EXPECT_EQ(w->l_success->text(), QStringLiteral("2"));
    EXPECT_EQ(w->pc_result->currentIndex(), 0);

    // Another database: the name is proposed afresh, after the file of that database.
    fake.fileAnswers.enqueue(second.path());
    w->action(QStringLiteral("OpenGDB"))->trigger();
    ASSERT_TRUE(dm->d_alap.connected());
    w->action(QStringLiteral("Savealltables"))->trigger();
    // If BOLT's file name stayed here, the export of the second database would be aimed at the
    // first one's file.
    EXPECT_EQ(w->e_saveall->text(), QString());
    QTest::mouseClick(w->b_savebrowse, Qt::LeftButton); // cancelled
    // A cancelled dialog is still recorded, so the name it proposed can be read.
    EXPECT_EQ(fake.shown.last().file.fileName,
              QFileInfo(second.path()).completeBaseName() + QStringLiteral(".SQL"));

    // The earlier export typed in again: replaced only after a question whose default is No.
    const QStringList before = TextFileReader::readAllLines(file);
    w->e_saveall->setText(file);
    QTest::mouseClick(w->b_selectall, Qt::LeftButton);
    fake.confirmAnswers.enqueue(false);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    ASSERT_EQ(fake.texts(QStringLiteral("confirm")).size(), 1);
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm"))[0].contains(file));
    EXPECT_TRUE(fake.shown.last().defaultNo);
    EXPECT_EQ(TextFileReader::readAllLines(file), before);
    // After a No the button still works, and the next click goes on with the same file and the
    // same selection.
    EXPECT_TRUE(w->b_saveall->isEnabled());

    // Yes replaces the file and doesn't append to it: only VEVO's two lines are found, and nothing
    // of ARU or URES.
    fake.confirmAnswers.enqueue(true);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_EQ(TextFileReader::readAllLines(file).filter(QRegularExpression(QStringLiteral("^(Delete|Insert) "))),
              (QStringList{"Delete From VEVO;", "Insert Into VEVO (ID) Values (7);"}));
}

TEST_F(MainWindow, keysRunStatementsAndEnterInTheOpenPageOpens) {
    FbTempDb db(QStringLiteral("fixture"));
    start();
    // Enter in the password field presses "Open ".
    w->action(QStringLiteral("OpenanInterbasefileanywhere1"))->trigger();
    w->e_dbserver->setText(db.path());
    QTest::keyClick(w->e_password, Qt::Key_Return);
    ASSERT_TRUE(dm->d_alap.connected());

    w->m_parancs->setPlainText(QStringLiteral("select 1 from rdb$database;\nselect 2 from rdb$database;"));
    w->m_parancs->setFocus();
    // The counters run on from one key to the next, so the order of the rows matters. The text
    // holds two statements: the first three keys bring the total to 2, 4 and 6, and the last one
    // sends everything as a single statement, making 7 with 1 error.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int total; // counters after the key
        int error;
    } keys[] = {
        {"Ctrl+Enter runs the statements", Qt::Key_Return, Qt::ControlModifier, 2, 0},
        {"Ctrl+Enter on the keypad too", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 4, 0},
        {"F9 too", Qt::Key_F9, Qt::NoModifier, 6, 0},
        // Exec All sends the whole text as one statement, which the server refuses.
        {"Ctrl+Shift+Enter runs it all as one", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, 7,
         1},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        QTest::keyClick(w->m_parancs, Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(w->l_allcommands->text(), QString::number(k.total));
        EXPECT_EQ(w->l_error->text(), QString::number(k.error));
    }
    // The command text is left as it was: the keys typed no line break into it.
    EXPECT_EQ(w->m_parancs->toPlainText(),
              QStringLiteral("select 1 from rdb$database;\nselect 2 from rdb$database;"));

    // Each button of the bar has its own Alt key.
    QMap<QKeySequence, QStringList> byKey;
    // Groups the buttons by the Alt key in their text; those without one are left out. Qt doesn't
    // press a button on a key that two of them share, so each group must hold exactly one.
    for (QToolButton* b : w->p_buttons->findChildren<QToolButton*>())
        if (!QKeySequence::mnemonic(b->text()).isEmpty())
            byKey[QKeySequence::mnemonic(b->text())] << b->text();
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(w->sb_execall->text(), QStringLiteral("Exec &All"));
}

// Here the alias gives host, port and database on separate lines, while the INTRBASE aliases in
// the other tests put the whole database path in SERVER NAME.
TEST_F(MainWindow, aMariaDbAliasWrittenAsTheReadmeShowsListsItsTables) {
    using namespace testservers;
    // Exactly the lines of the README's example, and no other alias beside it.
    addAlias(QStringLiteral("SHOP"), QStringLiteral("MYSQL"),
             {QStringLiteral("SERVER NAME=") + mysqlHost(), QStringLiteral("PORT=%1").arg(mysqlPort()),
              QStringLiteral("DATABASE NAME=") + mysqlDatabase(), QStringLiteral("USER NAME=") + mysqlUser(),
              QStringLiteral("PASSWORD=") + mysqlPassword()});
    // Stays empty when the preparation works. Otherwise it holds the error text, which becomes the
    // reason given when the server requirement isn't met.
    QString reachable;
    try {
        Query q(QStringLiteral("prep"), QStringLiteral("SHOP"));
        q.setParamCheck(false);
        // A table left by an earlier run would make the CREATE fail, so it is dropped first.
        q.setSql(QStringLiteral("DROP TABLE IF EXISTS velmor_readme"));
        q.execSql();
        q.setSql(QStringLiteral("CREATE TABLE velmor_readme (a INT)"));
        q.execSql();
        // Ends the preparation's connection, so that the window has to connect through the alias
        // by itself.
        Session::instance().closeAll();
    } catch (const AppError& e) {
        reachable = e.message();
    }
    VELMOR_REQUIRE_SERVER(reachable.isEmpty(), reachable);
    start();
    choose(QStringLiteral("SHOP"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty())
        << fake.texts(QStringLiteral("error")).join(' ').toStdString();
    EXPECT_TRUE(items(w->cb_tablak).contains(QStringLiteral("velmor_readme")));
    EXPECT_EQ(items(w->cb_selecttable), items(w->cb_tablak));
    EXPECT_TRUE(w->sb_execute->isEnabled());
}

// Stops a statement that is still being worked on and has given no row yet. The run must go on
// serving events while it waits, or neither the timer nor the Halt click below would get through
// before its end.
TEST_F(MainWindow, haltCancelsALongStatementAndTheConnectionGoesOn) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("fixture"), true);
    addAlias(QStringLiteral("SZERVER"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.database(), QStringLiteral("USER NAME=SYSDBA")});
    start();
    choose(QStringLiteral("SZERVER"));
    ASSERT_TRUE(dm->d_alap.connected());
    // Minutes of work when nobody stops it.
    w->m_parancs->setPlainText(
        QStringLiteral("select count(*) from rdb$relation_fields a, rdb$relation_fields b,\n"
                       "rdb$relation_fields c, rdb$relation_fields d;"));
    // The flags start out opposite to what is expected, so if the timer never fires in time the
    // checks below fail instead of passing on untouched values.
    struct {
        bool busyCursor = false;
        bool running = false;
        QString runningText;
        bool executeEnabled = true;
        bool aliasBoxEnabled = true;
        bool haltEnabled = false;
        bool painted = false;
    } seen;
    QElapsedTimer sinceHalt;
    // Has to be set before the click on Execute, which doesn't return until the run ends. After
    // 1.5 seconds the text should read something like "Running 0:01", and the prefix checked below
    // leaves room up to 0:09 on a slow machine.
    QTimer::singleShot(1500, w.get(), [&] {
        seen.busyCursor =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        seen.running = w->l_running->isVisible();
        seen.runningText = w->l_running->text();
        seen.executeEnabled = w->sb_execute->isEnabled();
        seen.aliasBoxEnabled = w->cb_db->isEnabled();
        seen.haltEnabled = w->sb_halt->isEnabled();
        seen.painted = !w->grab().isNull();
        saveLook(w.get(), "long-statement-running");
        // Started before the click so that the time Halt itself takes is counted too.
        sinceHalt.start();
        QTest::mouseClick(w->sb_halt, Qt::LeftButton);
    });
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    // The clock is valid only if the timer fired during the run. The -1 otherwise trips the
    // ASSERT_GE below, which says that the statement ended too early to be halted.
    const qint64 haltToEnd = sinceHalt.isValid() ? sinceHalt.elapsed() : -1;
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.runningText.startsWith(QStringLiteral("Running 0:0"))) << seen.runningText.toStdString();
    EXPECT_FALSE(seen.executeEnabled);
    EXPECT_FALSE(seen.aliasBoxEnabled);
    EXPECT_TRUE(seen.haltEnabled);
    EXPECT_TRUE(seen.painted);
    ASSERT_GE(haltToEnd, 0) << "the statement ended before Halt";
    // Far less than the statement would take: it was stopped on the server.
    EXPECT_LT(haltToEnd, 5000);
    std::cout << "[ halt ] the run ended " << haltToEnd << " ms after Halt\n";

    // The override cursor belongs to the whole application, so one left set would stay on after
    // the run.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->l_running->isVisible());
    EXPECT_TRUE(w->sb_execute->isEnabled());
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty()); // Halt is no error to report
    // A statement cancelled before its first row counts as an error and goes to the error log, not
    // to the archive, though no dialog is shown.
    EXPECT_EQ(w->l_error->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->m_error->toPlainText().contains(QStringLiteral("/* Cancelled by Halt: ")))
        << w->m_error->toPlainText().toStdString();
    EXPECT_EQ(w->m_archiv->toPlainText(), QString());

    // The same connection runs the next statement.
    w->m_parancs->setPlainText(QStringLiteral("select count(*) from rdb$database;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_success->text(), QStringLiteral("1"));
    // l_db shows the number of rows in the result, and a count gives one row.
    EXPECT_EQ(w->l_db->text(), QStringLiteral("1"));
    EXPECT_TRUE(dm->d_alap.connected());
}

TEST(MainWindowNames, saveDatabaseProposesTheDatabasesOwnName) {
    const struct {
        const char* dbName;
        const char* proposed;
    } cases[] = {
        {"DEMO", "DEMO.SQL"},
        {"/home/me/data/raktar.fdb", "raktar.SQL"},
        {"127.0.0.1/3050:/srv/db/KONYV.GDB", "KONYV.SQL"},
        {"szerver:alias_nev", "alias_nev.SQL"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedScriptName(QString::fromUtf8(c.dbName)), QString::fromUtf8(c.proposed)) << c.dbName;
}

// A dialog that blocked would hold the test at the first trigger(), so reaching the checks is part
// of the proof. The windows are found as children of the main one.
TEST_F(MainWindow, compareAndCloneOpenTheirOwnWindowsWithoutBlockingTheMainOne) {
    start();
    w->action(QStringLiteral("Compare"))->trigger();
    w->action(QStringLiteral("Compare"))->trigger();
    w->action(QStringLiteral("Clone1"))->trigger();
    const auto compares = w->findChildren<TcompareFm*>();
    const auto clones = w->findChildren<TDBClonefm*>();
    ASSERT_EQ(compares.size(), 1); // reused, not made again
    ASSERT_EQ(clones.size(), 1);
    EXPECT_TRUE(compares[0]->isVisible());
    EXPECT_TRUE(clones[0]->isVisible());
    EXPECT_FALSE(compares[0]->isModal());
    EXPECT_FALSE(clones[0]->isModal());
    EXPECT_EQ(compares[0]->windowTitle(), QStringLiteral("compare table"));
}

namespace {
// A table large enough that fetching it takes a while: 200,000 rows of a few hundred bytes.
constexpr int bigRows = 200000;
void fillBigTable(FbTempDb& db) {
    // One EXECUTE BLOCK makes all the rows inside the server, which avoids sending 200,000
    // statements. ID runs from 0 to 199999 and N repeats it, so in ID order the row at index i
    // reads "sor i".
    db.exec(
        {QStringLiteral(
             "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(40), PAD VARCHAR(200))"),
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                        "INSERT INTO BIG VALUES (:I, 'sor ' || :I, LPAD('', 200, 'x')); I = I + 1; END END")
             .arg(bigRows)});
}

// Watches the grid while a run goes on, and acts once when rows are shown before the fetch ends.
struct FetchWatch {
    qsizetype rowsWhileRunning = 0; // rows the grid showed the first time it had some mid-fetch
    qint64 firstRowsMs = -1;        // from the start of the watch
    // Both flags start opposite to what the test expects, so a watch that never saw rows can't
    // pass.
    bool executeEnabled = false;
    bool gridToolsEnabled = true;
    QElapsedTimer clock;
    QTimer timer;

    // Looks at the grid every millisecond while events are served. The caller must set this up
    // before the click that starts the run, and stops the timer once that click returns. An empty
    // act means watching only.
    void start(Tvelmor2fm* w, const std::function<void()>& act) {
        clock.start();
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this, w, act] {
            const int rows = w->DBGrid1->model()->rowCount();
            // firstRowsMs doubles as the mark that the watch has already acted: it is -1 until the
            // first rows are seen.
            if (!w->busy() || rows == 0 || firstRowsMs >= 0)
                return;
            // Set before act() is called, because act may click a button that serves events, and
            // the timer could then fire again inside it.
            firstRowsMs = clock.elapsed();
            rowsWhileRunning = rows;
            executeEnabled = w->sb_execute->isEnabled();
            gridToolsEnabled = w->findChild<QWidget*>(QStringLiteral("p_grid_top"))->isEnabled();
            if (act)
                act();
        });
        timer.start();
    }
};
} // namespace

// Three runs of the same large select: left to finish, halted, and overtaken by another statement.
// Ordering by ID makes the text of any row known from its position.
TEST_F(MainWindow, aLongSelectShowsRowsWhileTheyComeAndHaltOrANewExecStopsTheFetch) {
    FbTempDb db(QStringLiteral("fixture"));
    fillBigTable(db);
    addAlias(QStringLiteral("NAGY"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("NAGY"));
    ASSERT_TRUE(dm->d_alap.connected());
    const QString select = QStringLiteral("select * from BIG order by ID;");

    {
        SCOPED_TRACE("rows show while the fetch runs, and all of them at its end");
        w->m_parancs->setPlainText(select);
        FetchWatch watch;
        watch.start(w.get(), {});
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        watch.timer.stop();
        std::cout << "[ stream ] first rows in the grid after " << watch.firstRowsMs << " ms\n";
        EXPECT_GT(watch.rowsWhileRunning, 0);
        // Fewer than the full number shows that the grid was filled during the fetch and not just
        // at its end.
        EXPECT_LT(watch.rowsWhileRunning, bigRows);
        // Once rows are coming Execute can be used again, unlike in the Halt test above, where the
        // statement had not yet produced any.
        EXPECT_TRUE(watch.executeEnabled);
        EXPECT_FALSE(watch.gridToolsEnabled); // exports and Locate wait for the whole result
        EXPECT_EQ(w->DBGrid1->model()->rowCount(), bigRows);
        EXPECT_EQ(w->l_db->text(), QString::number(bigRows));
        EXPECT_EQ(w->DBGrid1->model()->index(bigRows - 1, 1).data().toString(), QStringLiteral("sor 199999"));
        EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("p_grid_top"))->isEnabled());
        EXPECT_TRUE(w->m_archiv->toPlainText().contains(QStringLiteral("/* 200000 rows selected, end:")));
    }
    {
        SCOPED_TRACE("Halt keeps the rows that came and reports them");
        // Cleared so that the log line looked for below can only come from this run.
        w->m_archiv->clear();
        FetchWatch watch;
        watch.start(w.get(), [&] { QTest::mouseClick(w->sb_halt, Qt::LeftButton); });
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        watch.timer.stop();
        // More rows may arrive between the watcher's look and the stop, so kept may be larger than
        // rowsWhileRunning. IDs start at 0: with 500 rows kept, the last is at index 499 and must
        // read "sor 499".
        const qsizetype kept = w->q_sql.recordCount();
        ASSERT_GT(watch.rowsWhileRunning, 0) << "the fetch ended before Halt";
        EXPECT_GE(kept, watch.rowsWhileRunning);
        EXPECT_LT(kept, bigRows);
        EXPECT_EQ(w->DBGrid1->model()->rowCount(), kept);
        EXPECT_EQ(w->l_db->text(), QString::number(kept));
        EXPECT_TRUE(w->m_archiv->toPlainText().contains(
            QStringLiteral("/* %1 rows selected (halted), end:").arg(kept)))
            << w->m_archiv->toPlainText().toStdString();
        EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
        // A halt during the fetch leaves a usable result, so the statement isn't counted as an
        // error, as it is when stopped before its first row.
        EXPECT_EQ(w->l_error->text(), QStringLiteral("0"));
        // The rows kept are the first ones, whole.
        EXPECT_EQ(w->DBGrid1->model()->index(int(kept) - 1, 1).data().toString(),
                  QStringLiteral("sor %1").arg(kept - 1));
    }
    {
        SCOPED_TRACE("a second Exec during a fetch stops the first, then runs");
        w->m_archiv->clear();
        w->m_parancs->setPlainText(select);
        FetchWatch watch;
        // The new text goes in before the click so that this Exec picks it up. The click happens
        // inside the outer one, while the first select is still fetching.
        watch.start(w.get(), [&] {
            w->m_parancs->setPlainText(QStringLiteral("select count(*) from BIG;"));
            QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        });
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        watch.timer.stop();
        ASSERT_GT(watch.rowsWhileRunning, 0) << "the fetch ended before the second Exec";
        // Both statements must have left their mark: the first as halted, the second with its own
        // text.
        const QString log = w->m_archiv->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("rows selected (halted)"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("select count(*) from BIG;"))) << log.toStdString();
        // Only the second statement's result is in the grid.
        EXPECT_EQ(w->DBGrid1->model()->columnCount(), 1);
        ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
        // The count reaches the full 200000 although the first fetch was cut short, and it stands
        // alone in the grid with none of BIG's three columns left.
        EXPECT_EQ(w->DBGrid1->model()->index(0, 0).data().toString(), QString::number(bigRows));
        EXPECT_EQ(w->l_db->text(), QStringLiteral("1"));
        EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
        EXPECT_FALSE(w->busy());
        EXPECT_TRUE(w->sb_execute->isEnabled());
    }
}
