/*
 * Works the main window from outside, through its menus, buttons and lists, and checks both what
 * the widgets show and what the connection dm->d_alap holds. A typical case makes a temporary
 * Firebird database, registers an alias for it, calls start() and connects with choose(); others
 * open a file, a typed server path, a MySQL schema or a folder of file tables. Dialogs are
 * answered by the fake: an answer has to be queued before the action that asks for it, and a file
 * or login dialog with nothing queued counts as cancelled.
 */
#include "mainwindowfixture.h"
#include <QRegularExpression>

// Registering an alias does not connect: the alias box stays blank, and the command area and its
// menus start locked.
TEST_F(MainWindow, startsDisconnectedAndOptionsWorkBeforeAnyConnection) {
    addAlias(QStringLiteral("DEMO"), QStringLiteral("INTRBASE"), {});
    start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmor - Manage databases by SQL"));
    EXPECT_EQ(w->l_version->text(), QStringLiteral("1.32"));
    EXPECT_EQ(w->cb_db->currentText(), QString());
    EXPECT_FALSE(w->p_command->isEnabled());
    EXPECT_FALSE(w->mnuSqlCommand->isEnabled());
    EXPECT_FALSE(w->mnuResult->isEnabled());
    EXPECT_FALSE(w->mnuBrowse->isEnabled());
    EXPECT_EQ(w->pc_command->currentIndex(), 0);
    EXPECT_EQ(w->pc_result->tabText(w->pc_result->currentIndex()), QStringLiteral("DB Info"));
    for (QLabel* l : {w->l_actcommand, w->l_allcommands, w->l_success, w->l_error})
        EXPECT_EQ(l->text(), QStringLiteral("0"));

    // Page 5 is the Options page. Its action has to unlock p_command itself, as no connection has
    // done so.
    w->action(QStringLiteral("Options1"))->trigger();
    EXPECT_EQ(w->pc_command->currentIndex(), 5);
    EXPECT_TRUE(w->p_command->isEnabled());
    EXPECT_FALSE(w->mnuSqlCommand->isEnabled()); // only the command area opens up
    // Each option's caption and starting state, looked up by object name. Captions are compared
    // whole, so the blank that ends the cb_saveerror text counts. cb_noopentmp starts ticked, and
    // the later tests that want the TMP_ filter off untick it first.
    const struct {
        const char* name;
        const char* caption;
        bool checked;
        bool enabled;
    } options[] = {
        {"cb_clearsql", "Clear SQL text before edit a new command", true, true},
        {"cb_qualified", "Use qualified names (Table.Field)", false, true},
        {"cb_history", "History (Executed and error)", true, true},
        {"cb_step", "Step by step", false, true},
        {"cb_errormessage", "Stop after error and show a message", true, true},
        {"cb_aborterror", "Abort after error", false, true},
        {"cb_saveerror", "Automatically save error to file ", false, true},
        {"cb_savehistory", "Automatically save command history", false, false},
        {"cb_justthesql", "Report just the wrong SQL line(s)", false, true},
        {"cb_unaffected", "Report unaffected commands as error", false, true},
        {"cb_noopentmp", "No TMP_ tables", true, true},
        {"cb_perstar", "Enable /* */", false, true},
        {"cb_clear", "Clear command before", true, true},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.name);
        auto* c = w->findChild<QCheckBox*>(QString::fromLatin1(o.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text(), QString::fromLatin1(o.caption));
        EXPECT_EQ(c->isChecked(), o.checked);
        EXPECT_EQ(c->isEnabled(), o.enabled);
    }
    // Font on the Options page asks and changes nothing.
    const QFont before = w->m_parancs->font();
    // A 30 point font would be noticed if it were taken over. The one recorded question proves
    // that the dialog was asked, the unchanged font that its answer was dropped.
    fake.fontAnswers.enqueue(QFont(QStringLiteral("Courier"), 30).toString());
    w->sb_fontClick();
    EXPECT_EQ(fake.texts(QStringLiteral("font")).size(), 1);
    EXPECT_EQ(w->m_parancs->font(), before);
}

TEST_F(MainWindow, aliasListHidesTheNineNamesExactly) {
    // IBLocal, DBDEMOS and the two names with accents are hidden, while iblocal stays because
    // letter case counts. The names left come out sorted, not in the order they were added: Alfa
    // was added last and stands first.
    for (const char* n :
         {"IBLocal", "iblocal", "DBDEMOS", "dBASE fájlok", "DEMO", "MS Access adatbázis", "Alfa"})
        addAlias(QString::fromUtf8(n), QStringLiteral("INTRBASE"), {});
    start();
    EXPECT_EQ(items(w->cb_db), (QStringList{"Alfa", "DEMO", "iblocal"}));
}

TEST_F(MainWindow, connectingByAliasListsTablesAndChoosingItAgainChangesNothing) {
    FbTempDb db(QStringLiteral("fixture"));
    fillListFixture(db);
    addAlias(QStringLiteral("RAKTAR"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=SYSDBA")});
    start();
    choose(QStringLiteral("RAKTAR"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(w->db_name, QStringLiteral("RAKTAR"));
    EXPECT_EQ(w->driver_name, QStringLiteral("INTRBASE"));
    const QStringList info = infoLines();
    // Three head lines, one line for each of the alias's two parameters, and the Connected line
    // make six. The size is asserted first because info[5] is indexed below.
    ASSERT_EQ(info.size(), 6);
    EXPECT_EQ(info.mid(0, 5),
              (QStringList{QStringLiteral("Alias name= RAKTAR"), QStringLiteral("Driver name=INTRBASE"),
                           QStringLiteral("Database parameters:"), QStringLiteral("SERVER NAME=") + db.path(),
                           QStringLiteral("USER NAME=SYSDBA")}));
    EXPECT_TRUE(info[5].startsWith(QStringLiteral("Connected: ")));
    // TMPX matches 'TMP_%', MONTHS matches 'MON_%'; the view is offered but not saved.
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "V_VEVO", "VEVO"}));
    EXPECT_EQ(items(w->cb_selecttable), (QStringList{"ARU", "VEVO"}));
    EXPECT_EQ(w->cb_tablak->currentIndex(), -1);
    EXPECT_TRUE(w->p_command->isEnabled());
    EXPECT_TRUE(w->mnuSqlCommand->isEnabled());
    EXPECT_EQ(w->pc_command->currentIndex(), 0);
    EXPECT_EQ(dm->workingEngineKind, QStringLiteral("INTRBASE"));

    // generation() tells a new connect from a kept one: it must be equal after the same alias is
    // chosen again and larger after Refresh. The marker line shows that the DB Info text was not
    // written again either.
    const quint64 generation = dm->d_alap.generation();
    w->m_info->appendPlainText(QStringLiteral("marker"));
    choose(QStringLiteral("RAKTAR"));
    EXPECT_EQ(dm->d_alap.generation(), generation);
    EXPECT_TRUE(w->m_info->toPlainText().endsWith(QStringLiteral("marker")));

    // Refresh reconnects and reads the list again, now with TMP_ tables.
    w->cb_noopentmp->setChecked(false);
    w->action(QStringLiteral("Refresh"))->trigger();
    EXPECT_GT(dm->d_alap.generation(), generation);
    // MONTHS is still missing, so unticking cb_noopentmp lifts the TMP_ filter alone. The order
    // puts an underscore before a letter: TMP_A ahead of TMPX and V_VEVO ahead of VEVO, the
    // reverse of comparing the capitals by their codes.
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "TMP_A", "TMPX", "V_VEVO", "VEVO"}));

    // Disconnect empties everything.
    w->action(QStringLiteral("Disconnnect"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    EXPECT_EQ(w->db_name, QString());
    EXPECT_EQ(w->cb_db->currentText(), QString());
    EXPECT_EQ(w->m_info->toPlainText(), QString());
    EXPECT_EQ(w->cb_tablak->count(), 0);
    EXPECT_EQ(w->cb_selecttable->count(), 0);
    EXPECT_FALSE(w->p_command->isEnabled());
}

TEST_F(MainWindow, openingAFileUsesTheDefaultPasswordAndTheDialogOfTheProgram) {
    FbTempDb db(QStringLiteral("fixture"));
    fillListFixture(db);
    // A value chosen for this test replaces the one SetUp stores, so finding it in the
    // connection's parameters below shows that the settings supplied it.
    Session::instance().settings().ibDefaultPassword = QStringLiteral("masik-jelszo");
    start();
    fake.fileAnswers.enqueue(db.path());
    w->action(QStringLiteral("OpenGDB"))->trigger();
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(fake.shown[0].file.title, QStringLiteral("Enter the name of the Interbase database to open"));
    EXPECT_EQ(fake.shown[0].file.filter, QStringLiteral("Interbase database (*.GDB)|*.GDB"));
    EXPECT_EQ(fake.shown[0].file.defaultExtension, QStringLiteral("GDB"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(dm->d_alap.params(),
              (QStringList{QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=sysdba"),
                           QStringLiteral("PASSWORD=masik-jelszo")}));
    EXPECT_EQ(dm->d_alap.aliasName(), QString());
    EXPECT_EQ(w->driver_name, QStringLiteral("INTRBASE"));
    EXPECT_EQ(w->db_name, db.path());
    EXPECT_EQ(infoLines().first(), QStringLiteral("SERVER NAME=") + db.path());
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "V_VEVO", "VEVO"}));

    // A cancelled dialog changes nothing.
    w->action(QStringLiteral("OpenGDB"))->trigger();
    EXPECT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(w->cb_tablak->count(), 3);
}

TEST_F(MainWindow, typedServerPathConnectsAndAWrongPasswordRefillsTheOpenPage) {
    QString why;
    // A server is needed because the second half depends on a wrong password being refused, which
    // opening a database file directly does not do. The true passed to FbTempDb goes with
    // db.database(), the name used here in place of path().
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("fixture"), true);
    fillListFixture(db);
    start();
    w->action(QStringLiteral("OpenanInterbasefileanywhere1"))->trigger();
    EXPECT_EQ(w->pc_command->currentIndex(), 7);
    EXPECT_TRUE(w->p_command->isEnabled());
    EXPECT_EQ(w->e_username->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(w->e_password->text(), testservers::firebirdPassword());
    EXPECT_EQ(w->e_password->echoMode(), QLineEdit::Password);

    w->e_dbserver->setText(db.database());
    QTest::mouseClick(w->b_opendgb, Qt::LeftButton);
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(dm->d_alap.params(),
              (QStringList{QStringLiteral("SERVER NAME=") + db.database(), QStringLiteral("USER NAME=SYSDBA"),
                           QStringLiteral("PASSWORD=") + testservers::firebirdPassword()}));
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "V_VEVO", "VEVO"}));

    w->pc_command->setCurrentIndex(7);
    w->e_password->setText(QStringLiteral("rossz"));
    QTest::mouseClick(w->b_opendgb, Qt::LeftButton);
    // The failed attempt also ends the connection that was open before it, which is why both table
    // lists are empty below.
    EXPECT_FALSE(dm->d_alap.connected());
    // The reason is shown once, and stays on "DB Info".
    ASSERT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(
        fake.texts(QStringLiteral("error"))[0].contains(QStringLiteral("password"), Qt::CaseInsensitive));
    EXPECT_TRUE(w->m_info->toPlainText().contains(QStringLiteral("Connection failed: ")));
    EXPECT_EQ(w->pc_command->currentIndex(), 7);
    EXPECT_EQ(w->e_dbserver->text(), db.database());
    EXPECT_EQ(w->e_username->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(w->e_password->text(), QStringLiteral("rossz"));
    EXPECT_EQ(w->cb_tablak->count(), 0);
    EXPECT_EQ(w->cb_selecttable->count(), 0);
}

TEST_F(MainWindow, connectAsAsksForLoginAndUsesTheTypedPassword) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("fixture"), true);
    fillListFixture(db);
    addAlias(QStringLiteral("SZERVER"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.database(), QStringLiteral("USER NAME=SYSDBA")});
    // This replaces the working password from SetUp before choose() runs, so the first connect
    // must fail and the login typed later is what succeeds.
    Session::instance().settings().ibDefaultPassword = QStringLiteral("nem-ez");
    start();
    choose(QStringLiteral("SZERVER"));
    EXPECT_FALSE(dm->d_alap.connected()); // the default password does not open this server
    EXPECT_EQ(w->e_password->text(), QStringLiteral("nem-ez"));

    fake.loginAnswers.enqueue({true, QStringLiteral("SYSDBA"), testservers::firebirdPassword()});
    w->action(QStringLiteral("ConnectAs"))->trigger();
    // A list of exactly one entry: the failed choose() did not ask for a login, and ConnectAs
    // asked once, passing the alias name.
    ASSERT_EQ(fake.texts(QStringLiteral("login")), QStringList{QStringLiteral("SZERVER")});
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(w->db_name, QStringLiteral("SZERVER"));
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "V_VEVO", "VEVO"}));

    // Cancelling the login leaves the program disconnected, quietly: the one message is the
    // first connect's wrong password.
    w->action(QStringLiteral("ConnectAs"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(MainWindow, mySqlAliasListsTheSchemaNamedAfterIt) {
    using namespace testservers;
    // Td reads MySQL table names over its own connection, which finds the server through the alias
    // MySQL_info. No DATABASE NAME is given here because Td sets it to information_schema.
    addAlias(QStringLiteral("MySQL_info"), QStringLiteral("MYSQL"),
             {QStringLiteral("SERVER NAME=%1:%2").arg(mysqlHost()).arg(mysqlPort()),
              QStringLiteral("USER NAME=") + mysqlUser(), QStringLiteral("PASSWORD=") + mysqlPassword()});
    const QStringList mysqlParams{QStringLiteral("SERVER NAME=%1:%2").arg(mysqlHost()).arg(mysqlPort()),
                                  QStringLiteral("USER NAME=") + mysqlUser(),
                                  QStringLiteral("PASSWORD=") + mysqlPassword(),
                                  QStringLiteral("DATABASE NAME=") + mysqlDatabase()};
    addAlias(QStringLiteral("mysql_") + mysqlDatabase(), QStringLiteral("MYSQL"), mysqlParams);
    // "velmor_MYSQL_test" names the schema "velmor_test" too.
    const QString midName = mysqlDatabase().left(mysqlDatabase().indexOf(QLatin1Char('_')) + 1) +
                            QStringLiteral("MYSQL_") +
                            mysqlDatabase().mid(mysqlDatabase().indexOf(QLatin1Char('_')) + 1);
    // The name is cut after its first underscore and MYSQL_ put between the halves: velmor_test
    // becomes velmor_ + MYSQL_ + test. This alias also goes by the driver name MySQL ODBC, so both
    // driver names are covered.
    addAlias(midName, QStringLiteral("MySQL ODBC"), mysqlParams);
    QString reachable;
    // Preparing the table doubles as the test for a reachable server: an error's text is kept in
    // reachable, and an empty text means that the preparation worked. closeAll() ends this
    // connection so that the window makes its own.
    try {
        Query q(QStringLiteral("prep"), QStringLiteral("mysql_") + mysqlDatabase());
        q.setParamCheck(false);
        q.setSql(QStringLiteral("DROP TABLE IF EXISTS velmor_lista"));
        q.execSql();
        q.setSql(QStringLiteral("CREATE TABLE velmor_lista (a INT)"));
        q.execSql();
        Session::instance().closeAll();
    } catch (const AppError& e) {
        reachable = e.message();
    }
    VELMOR_REQUIRE_SERVER(reachable.isEmpty(), reachable);
    start();
    // The second round switches straight from one alias to the other without disconnecting. Both
    // must list the same schema, and for MySQL the save list holds the same names as the table
    // list.
    for (const QString& alias : {QStringLiteral("mysql_") + mysqlDatabase(), midName}) {
        SCOPED_TRACE(alias.toStdString());
        choose(alias);
        ASSERT_TRUE(dm->d_alap.connected());
        EXPECT_TRUE(items(w->cb_tablak).contains(QStringLiteral("velmor_lista")));
        EXPECT_EQ(items(w->cb_selecttable), items(w->cb_tablak));
    }
}

TEST_F(MainWindow, clearEmptiesTheCommandTextAndBrowseWithoutTableDoesNothing) {
    addAlias(QStringLiteral("DEMO"), QStringLiteral("INTRBASE"), {});
    start();
    w->m_parancs->setPlainText(QStringLiteral("select 1"));
    // Without a connection the command area is locked, and a disabled button takes no click;
    // unlocking it by hand lets sb_clear be tested alone.
    w->EnableCommands(true);
    QTest::mouseClick(w->sb_clear, Qt::LeftButton);
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());
    // No table is chosen, so the action must end without connecting and without showing any
    // dialog.
    w->action(QStringLiteral("Browseallfields"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(MainWindow, typedSelectFillsTheGridAndFailuresAreReported) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER, N VARCHAR(20))"),
             QStringLiteral("INSERT INTO T VALUES (1, 'alma')"),
             QStringLiteral("INSERT INTO T VALUES (2, 'körte')"),
             QStringLiteral("INSERT INTO T VALUES (3, 'szilva')")});
    addAlias(QStringLiteral("GYUMOLCS"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("GYUMOLCS"));
    ASSERT_TRUE(dm->d_alap.connected());

    // The statement runs over two lines and ends with a semicolon. The semicolon just ends the
    // command: at the end of the test the history gives the text back with its line break but
    // without the semicolon.
    w->m_parancs->setPlainText(QStringLiteral("select * from T\norder by ID;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(w->DBGrid1->model()->columnCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("N"));
    EXPECT_EQ(w->DBGrid1->model()->index(1, 1).data().toString(), QStringLiteral("körte"));
    EXPECT_EQ(w->l_db->text(), QStringLiteral("3"));
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("1"));
    EXPECT_EQ(w->l_success->text(), QStringLiteral("1"));
    EXPECT_EQ(w->l_actcommand->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->m_archiv->toPlainText().startsWith(QStringLiteral("/* #1. command, start: ")));
    EXPECT_FALSE(w->Gauge1->isVisible());

    // The navigator moves the query's row and the grid follows.
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("nav_last")), Qt::LeftButton);
    // recNo() counts from 0, so the last of three rows is 2 and one step back is 1. The query is
    // read directly as well, to show that its row moves together with the grid's.
    EXPECT_EQ(w->q_sql.recNo(), 2);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 2);
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("nav_prior")), Qt::LeftButton);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(w->q_sql.fieldByName(QStringLiteral("N"))->asString(), QStringLiteral("körte"));

    // A failing statement is reported through the dialog and lands in the Error log.
    w->m_parancs->setPlainText(QStringLiteral("select * from nincs_ilyen;"));
    w->action(QStringLiteral("Execute"))->trigger();
    ASSERT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(fake.texts(QStringLiteral("error"))[0].contains(QStringLiteral("No such table.")));
    EXPECT_EQ(w->l_error->text(), QStringLiteral("1"));
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(w->m_error->toPlainText().endsWith(QStringLiteral("*** hibaüzenet vége ***")));
    EXPECT_EQ(w->pc_result->currentIndex(), 1);

    // History: the failed statement #2 has no entry; stepping back from it brings the SELECT.
    QTest::mouseClick(w->sb_nextsql, Qt::LeftButton);
    EXPECT_EQ(w->l_actcommand->text(), QStringLiteral("2"));
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());
    QTest::mouseClick(w->sb_prevsql, Qt::LeftButton);
    EXPECT_EQ(w->l_actcommand->text(), QStringLiteral("1"));
    EXPECT_EQ(w->m_parancs->toPlainText(), QStringLiteral("select * from T\norder by ID"));
}

TEST_F(MainWindow, choosingATableShowsItsDefinitionAndFields) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD CHAR(6) NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "AR NUMERIC(12,2), EGY_NAGYON_HOSSZU_MEZONEV_X INTEGER)")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("BOLT"));
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("ARU")));
    // setCurrentIndex() does not send activated(), which Qt emits for a user's choice, so the test
    // sends it to start the window's handler.
    emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
    const QStringList info = w->MemoTInfo->toPlainText().split(QLatin1Char('\n'));
    // Seven lines: the head, four fields, the key and the closing line. The comma leads a field's
    // line, with a blank in its place before the first. The key was declared without a name and is
    // written as Pk_ with the table name.
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], QStringLiteral("CREATE TABLE ARU ("));
    EXPECT_EQ(info[1], QStringLiteral(" KOD CHAR(6) CHARACTER SET UTF8 NOT NULL "));
    EXPECT_EQ(info[3], QStringLiteral(",AR NUMERIC(12,2)"));
    EXPECT_TRUE(info[5].startsWith(QStringLiteral(",Constraint Pk_ARU Primary Key (KOD)")));
    EXPECT_EQ(w->act_table, QStringLiteral("ARU"));
    EXPECT_EQ(w->e_sqlname->text(), QStringLiteral("ARU"));
    ASSERT_EQ(w->fieldConditions.size(), 4);
    // In fieldConditions the long name stands at 1, as in the order AR, EGY, KOD, NEV, while
    // tableFields has it at 3, its place in the table, and uncut.
    EXPECT_EQ(w->fieldConditions[1].fieldname, QStringLiteral("EGY_NAGYON_HOSSZU_ME")); // cut to 20
    EXPECT_EQ(w->tableFields[3], QStringLiteral("EGY_NAGYON_HOSSZU_MEZONEV_X"));

    // Go + Build on the Select page with two fields ticked writes the SELECT into the command text.
    w->pc_command->setCurrentIndex(1);
    auto* fields = w->findChild<QListWidget*>(QStringLiteral("cb_mezok"));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->count(), 4);
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text() == QLatin1String("KOD") ||
            fields->item(i)->text() == QLatin1String("NEV"))
            fields->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("b_go")), Qt::LeftButton);
    QTest::mouseClick(w->sb_build, Qt::LeftButton);
    EXPECT_EQ(w->pc_command->currentIndex(), 0);
    EXPECT_TRUE(w->m_parancs->toPlainText().contains(QStringLiteral("ARU")))
        << w->m_parancs->toPlainText().toStdString();
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    EXPECT_EQ(w->DBGrid1->model()->columnCount(), 2);
}

TEST_F(MainWindow, saveDatabaseWritesTheTickedTablesAsInsertScripts) {
    FbTempDb db(QStringLiteral("fixture"));
    // The tables cover separate cases: a value with an apostrophe and accents, a table without
    // rows, one with the TMP prefix, and a table and field whose names need quotes.
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6), NEV VARCHAR(40))"),
             QStringLiteral("INSERT INTO ARU VALUES ('A1', 'Ár''víz')"),
             QStringLiteral("CREATE TABLE URES (A INTEGER)"), QStringLiteral("CREATE TABLE TMPX (A INTEGER)"),
             QStringLiteral("INSERT INTO TMPX VALUES (1)"),
             QStringLiteral("CREATE TABLE \"Kis tabla\" (\"a\" INTEGER)"),
             QStringLiteral("INSERT INTO \"Kis tabla\" VALUES (7)")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    // With the TMP_ filter off, the ticked names below show that Select all does not pick TMPX for
    // saving even then.
    w->cb_noopentmp->setChecked(false);
    choose(QStringLiteral("BOLT"));
    EXPECT_FALSE(w->p_saveall->isVisible());
    w->action(QStringLiteral("Savealltables"))->trigger();
    EXPECT_EQ(w->pc_command->currentIndex(), 6);
    EXPECT_TRUE(w->b_saveall->isEnabled());
    QTest::mouseClick(w->b_selectall, Qt::LeftButton);
    QStringList ticked;
    for (int i = 0; i < w->cb_selecttable->count(); ++i)
        if (w->cb_selecttable->item(i)->checkState() == Qt::Checked)
            ticked << w->cb_selecttable->item(i)->text();
    EXPECT_EQ(ticked, (QStringList{"ARU", "Kis tabla", "URES"}));

    // Go without a file name only moves the focus.
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    // b_saveall still enabled is the sign that no save ran, since a finished save leaves it
    // disabled, as the next click shows.
    EXPECT_TRUE(w->b_saveall->isEnabled());

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/mentes.SQL");
    w->e_saveall->setText(file);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_FALSE(w->b_saveall->isEnabled());
    // Under the head comment: every ticked table emptied first (children before parents), then
    // the rows.
    const QStringList lines = TextFileReader::readAllLines(file);
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("/*")));
    const QStringList statements = lines.filter(QRegularExpression(QStringLiteral("^(Delete|Insert) ")));
    // Deletes run in the reverse order of the inserts. URES has no rows, so it is emptied but gets
    // no Insert; the apostrophe in the value is doubled, and just the names that need quotes have
    // them.
    EXPECT_EQ(statements, (QStringList{"Delete From URES;", "Delete From \"Kis tabla\";", "Delete From ARU;",
                                       "Insert Into ARU (KOD,NEV) Values ('A1','Ár''víz');",
                                       "Insert Into \"Kis tabla\" (\"a\") Values (7);"}));

    // The action has to enable b_saveall again after the first save, or the click below would do
    // nothing. With rb_sokfile ticked, a table with rows goes to a file of its own, named from the
    // typed path: mentes.SQL gives mentes_ARU.sql.
    w->action(QStringLiteral("Savealltables"))->trigger();
    w->rb_sokfile->setChecked(true);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/mentes_ARU.sql")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/mentes_URES.sql"))); // no rows, no file
}

// The part chosen on the Options page is what Save structure writes; a name Windows-1250 has no
// letters for turns the file into UTF-8, and the window says so.
TEST_F(MainWindow, saveStructureWritesThePartChosenOnTheOptionsPage) {
    FbTempDb db(QStringLiteral("fixture"));
    // The table refers to itself, so one table yields both a CREATE TABLE with its primary key and
    // a separate FOREIGN KEY statement. Case 1 must hold just the first and case 2 just the
    // second.
    db.exec({QStringLiteral(
        "CREATE TABLE \"Кот\" (ID INTEGER NOT NULL PRIMARY KEY, UP INTEGER REFERENCES \"Кот\")")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("BOLT"));
    QTemporaryDir dir;
    const struct {
        int index;
        const char* has;
        const char* hasNot;
    } cases[] = {{1, "CREATE TABLE \"Кот\"", "FOREIGN KEY"}, {2, "FOREIGN KEY", "CREATE TABLE"}};
    for (const auto& c : cases) {
        w->cbx_structurepart->setCurrentIndex(c.index);
        const QString file = dir.path() + QStringLiteral("/part%1.sql").arg(c.index);
        fake.fileAnswers.enqueue(file);
        w->action(QStringLiteral("Savestructure"))->trigger();
        const QString text = TextFileReader::readAllLines(file).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.has))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.hasNot))) << text.toStdString();
    }
    const QStringList infos = fake.texts(QStringLiteral("information"));
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos.first().contains(QStringLiteral("UTF-8"))) << infos.first().toStdString();
}

TEST_F(MainWindow, saveStructureThenUpdateStructureMendsTheDatabase) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6) NOT NULL, NEV VARCHAR(40), "
                            "CONSTRAINT PK_ARU PRIMARY KEY (KOD))")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("BOLT"));
    // A table made after connecting is saved too: the list is read when saving starts.
    db.exec({QStringLiteral("CREATE TABLE UJ (A INTEGER)")});
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/struktura.sql");
    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("Savestructure"))->trigger();
    EXPECT_EQ(w->pc_result->currentIndex(), 5);
    EXPECT_TRUE(w->m_dbstru->toPlainText().startsWith(QStringLiteral("/* Structure Of Database BOLT (")));
    EXPECT_TRUE(w->m_dbstru->toPlainText().contains(
        QStringLiteral("CREATE TABLE UJ\n(\nA              INTEGER\n);")));
    ASSERT_TRUE(QFile::exists(file));

    // The database loses a column; Check Structure lists the mend, Update structure runs it.
    db.exec({QStringLiteral("ALTER TABLE ARU DROP NEV")});
    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("CheckStructure"))->trigger();
    // The file still has NEV and the database does not, so one statement is the whole difference.
    // Checking writes it into the command text and asks nothing, as nothing is run.
    EXPECT_EQ(w->m_parancs->toPlainText(), QStringLiteral("ALTER TABLE ARU ADD NEV            VARCHAR(40);"));
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm")).isEmpty());

    // The update changes the database: No is the default answer. No changes nothing.
    fake.fileAnswers.enqueue(file);
    fake.confirmAnswers.enqueue(false);
    w->action(QStringLiteral("Updatestructure"))->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Start changing the structure?")});
    EXPECT_TRUE(fake.shown.last().defaultNo);
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("0"));

    fake.fileAnswers.enqueue(file);
    fake.confirmAnswers.enqueue(true);
    w->action(QStringLiteral("Updatestructure"))->trigger();
    // Two questions in all, one for each Updatestructure; the answer yes runs the ALTER TABLE. The
    // check that follows must find file and database equal, which leaves the command text empty.
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")).size(), 2);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("CheckStructure"))->trigger();
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());

    // A cancelled dialog puts the last statements back.
    w->m_parancs->setPlainText(QStringLiteral("x"));
    // No file answer is queued, so the dialog is cancelled. The last check found no difference,
    // hence the statements put back are an empty text and the x disappears.
    w->action(QStringLiteral("CheckStructure"))->trigger();
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());
}

TEST_F(MainWindow, aDbaseFileOpensStraightIntoTheGridUntilASelectRuns) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE VAROS (IRSZ VARCHAR(4), NEV VARCHAR(30))"),
             QStringLiteral("INSERT INTO VAROS VALUES ('7621', 'Pécs')"),
             QStringLiteral("INSERT INTO VAROS VALUES ('9021', 'Győr')")});
    addAlias(QStringLiteral("V"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("V"));
    // A dBase file written from a query, the way the export writes one.
    Query q(QStringLiteral("src"), QStringLiteral("d_alap"));
    // The query reads through d_alap, the window's own connection, so choose() must have connected
    // before it opens. It is closed after the file is written, before the window uses the file.
    q.setSql(QStringLiteral("SELECT IRSZ, NEV FROM VAROS ORDER BY IRSZ"));
    q.open();
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/VAROS.DBF");
    writeFileTable(file, q);
    q.close();

    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("OpendBase"))->trigger();
    EXPECT_EQ(fake.shown.last().file.title, QStringLiteral("Enter the name of the table file to open"));
    EXPECT_EQ(fake.shown.last().file.filter, QStringLiteral("dBase files (*.DBF)|*.DBF"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->index(1, 1).data().toString(), QStringLiteral("Győr"));
    EXPECT_EQ(w->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("IRSZ"));

    // The name VAROS now means the table in the database, since the SELECT runs on the connection.
    // One row instead of two shows that the grid has left the file.
    w->m_parancs->setPlainText(QStringLiteral("select * from VAROS where IRSZ = '7621';"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_FALSE(w->t);
}

TEST_F(MainWindow, aFolderOfFileTablesConnectsAndListsItsTables) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE VAROS (IRSZ VARCHAR(4), NEV VARCHAR(30))"),
             QStringLiteral("INSERT INTO VAROS VALUES ('7621', 'Pécs')")});
    // No window or data module exists yet, and so no d_alap; the query goes by the name fixture
    // given to the temporary database. It stays open while both files are written from it.
    Query q(QStringLiteral("src"), QStringLiteral("fixture"));
    q.setSql(QStringLiteral("SELECT IRSZ, NEV FROM VAROS"));
    q.open();
    QTemporaryDir dir;
    // The same row is written in two formats, .dbf and .db, to show that one folder may mix them.
    // The tables are listed below by file name without the extension.
    writeFileTable(dir.path() + QStringLiteral("/VAROS.dbf"), q);
    writeFileTable(dir.path() + QStringLiteral("/TELEP.db"), q);
    q.close();
    addAlias(QStringLiteral("FAJLOK"), QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + dir.path()});
    start();
    choose(QStringLiteral("FAJLOK"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"TELEP", "VAROS"}));
    EXPECT_EQ(items(w->cb_selecttable), items(w->cb_tablak));
    // The join crosses the two formats. Both tables hold the one row with IRSZ 7621, so exactly
    // one row must match.
    w->m_parancs->setPlainText(QStringLiteral("select v.NEV from VAROS v join TELEP t on t.IRSZ = v.IRSZ;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Pécs"));
}
