#include "app/velmor2.h"
#include "clone/dbclonefm.h"
#include "compare/compare.h"

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "schema/td.h"
#include "servers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {
QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Session::instance().aliases() = Aliases();
        Session::instance().settings() = Settings();
        Session::instance().settings().ibDefaultPassword = testservers::firebirdPassword();
        Session::instance().setLoginHandler([this](const QString& db, QString& user, QString& password) {
            return fake.login(db, user, password);
        });
    }
    void TearDown() override { Session::instance().setLoginHandler({}); }

    // Creates the windows the way the program does, after the aliases are set.
    void start() {
        w = std::make_unique<Tvelmor2fm>();
        d = std::make_unique<Td>();
        dm = std::make_unique<Tdm>();
        w->show();
        QCoreApplication::processEvents();
    }
    void choose(const QString& alias) {
        const int i = w->cb_db->findText(alias);
        ASSERT_GE(i, 0) << alias.toStdString();
        w->cb_db->setCurrentIndex(i);
        emit w->cb_db->activated(i);
    }
    void addAlias(const QString& name, const QString& driver, const QStringList& params) {
        Session::instance().aliases().set({name, driver, params});
    }
    QStringList infoLines() const { return w->m_info->toPlainText().split(QLatin1Char('\n')); }

    FakeInteraction fake;
    std::unique_ptr<Tvelmor2fm> w;
    std::unique_ptr<Td> d;
    std::unique_ptr<Tdm> dm;
};

// A database with tables that the list filters act on, and a view.
void fillListFixture(FbTempDb& db) {
    db.exec({QStringLiteral("CREATE TABLE VEVO (A INTEGER)"), QStringLiteral("CREATE TABLE TMPX (A INTEGER)"),
             QStringLiteral("CREATE TABLE TMP_A (A INTEGER)"), QStringLiteral("CREATE TABLE MONTHS (A INTEGER)"),
             QStringLiteral("CREATE TABLE ARU (A INTEGER)"),
             QStringLiteral("CREATE VIEW V_VEVO AS SELECT A FROM VEVO")});
}
} // namespace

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

    w->action(QStringLiteral("Options1"))->trigger();
    EXPECT_EQ(w->pc_command->currentIndex(), 5);
    EXPECT_TRUE(w->p_command->isEnabled());
    EXPECT_FALSE(w->mnuSqlCommand->isEnabled()); // only the command area opens up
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
    fake.fontAnswers.enqueue(QFont(QStringLiteral("Courier"), 30).toString());
    w->sb_fontClick();
    EXPECT_EQ(fake.texts(QStringLiteral("font")).size(), 1);
    EXPECT_EQ(w->m_parancs->font(), before);
}

TEST_F(MainWindow, aliasListHidesTheNineNamesExactly) {
    for (const char* n : {"IBLocal", "iblocal", "DBDEMOS", "dBASE fájlok", "DEMO", "MS Access adatbázis", "Alfa"})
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
    ASSERT_EQ(info.size(), 6);
    EXPECT_EQ(info.mid(0, 5), (QStringList{QStringLiteral("Alias name= RAKTAR"), QStringLiteral("Driver name=INTRBASE"),
                                           QStringLiteral("Database parameters:"),
                                           QStringLiteral("SERVER NAME=") + db.path(),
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

    const quint64 generation = dm->d_alap.generation();
    w->m_info->appendPlainText(QStringLiteral("marker"));
    choose(QStringLiteral("RAKTAR"));
    EXPECT_EQ(dm->d_alap.generation(), generation);
    EXPECT_TRUE(w->m_info->toPlainText().endsWith(QStringLiteral("marker")));

    // Refresh reconnects and reads the list again, now with TMP_ tables.
    w->cb_noopentmp->setChecked(false);
    w->action(QStringLiteral("Refresh"))->trigger();
    EXPECT_GT(dm->d_alap.generation(), generation);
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
    Session::instance().settings().ibDefaultPassword = QStringLiteral("masik-jelszo");
    start();
    fake.fileAnswers.enqueue(db.path());
    w->action(QStringLiteral("OpenGDB"))->trigger();
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(fake.shown[0].file.title, QStringLiteral("Adja meg a megnyitandó Interbase database nevét!"));
    EXPECT_EQ(fake.shown[0].file.filter, QStringLiteral("Interbase database (*.GDB)|*.GDB"));
    EXPECT_EQ(fake.shown[0].file.defaultExtension, QStringLiteral("GDB"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(dm->d_alap.params(), (QStringList{QStringLiteral("SERVER NAME=") + db.path(),
                                                QStringLiteral("USER NAME=sysdba"),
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
              (QStringList{QStringLiteral("SERVER NAME=") + db.database(),
                                              QStringLiteral("USER NAME=SYSDBA"),
                                              QStringLiteral("PASSWORD=") + testservers::firebirdPassword()}));
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"ARU", "V_VEVO", "VEVO"}));

    w->pc_command->setCurrentIndex(7);
    w->e_password->setText(QStringLiteral("rossz"));
    QTest::mouseClick(w->b_opendgb, Qt::LeftButton);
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
    Session::instance().settings().ibDefaultPassword = QStringLiteral("nem-ez");
    start();
    choose(QStringLiteral("SZERVER"));
    EXPECT_FALSE(dm->d_alap.connected()); // the default password does not open this server
    EXPECT_EQ(w->e_password->text(), QStringLiteral("nem-ez"));

    fake.loginAnswers.enqueue({true, QStringLiteral("SYSDBA"), testservers::firebirdPassword()});
    w->action(QStringLiteral("ConnectAs"))->trigger();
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
                            QStringLiteral("MYSQL_") + mysqlDatabase().mid(mysqlDatabase().indexOf(QLatin1Char('_')) + 1);
    addAlias(midName, QStringLiteral("MySQL ODBC"), mysqlParams);
    QString reachable;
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
    w->EnableCommands(true);
    QTest::mouseClick(w->sb_clear, Qt::LeftButton);
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());
    w->action(QStringLiteral("Browseallfields"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(MainWindow, typedSelectFillsTheGridAndFailuresAreReported) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER, N VARCHAR(20))"),
             QStringLiteral("INSERT INTO T VALUES (1, 'alma')"), QStringLiteral("INSERT INTO T VALUES (2, 'körte')"),
             QStringLiteral("INSERT INTO T VALUES (3, 'szilva')")});
    addAlias(QStringLiteral("GYUMOLCS"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("GYUMOLCS"));
    ASSERT_TRUE(dm->d_alap.connected());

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
    EXPECT_EQ(w->q_sql.recNo(), 2);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 2);
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("nav_prior")), Qt::LeftButton);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(w->q_sql.fieldByName(QStringLiteral("N"))->asString(), QStringLiteral("körte"));

    // A failing statement is reported through the dialog and lands in the Error log.
    w->m_parancs->setPlainText(QStringLiteral("select * from nincs_ilyen;"));
    w->action(QStringLiteral("Execute"))->trigger();
    ASSERT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(fake.texts(QStringLiteral("error"))[0].contains(QStringLiteral("Nincs ilyen tábla.")));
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
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("BOLT"));
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("ARU")));
    emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
    const QStringList info = w->MemoTInfo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], QStringLiteral("CREATE TABLE ARU ("));
    EXPECT_EQ(info[1], QStringLiteral(" KOD CHAR(6) CHARACTER SET UTF8 NOT NULL "));
    EXPECT_EQ(info[3], QStringLiteral(",AR NUMERIC(12,2)"));
    EXPECT_TRUE(info[5].startsWith(QStringLiteral(",Constraint Pk_ARU Primary Key (KOD)")));
    EXPECT_EQ(w->act_table, QStringLiteral("ARU"));
    EXPECT_EQ(w->e_sqlname->text(), QStringLiteral("ARU"));
    ASSERT_EQ(w->fieldConditions.size(), 4);
    EXPECT_EQ(w->fieldConditions[1].fieldname, QStringLiteral("EGY_NAGYON_HOSSZU_ME")); // cut to 20
    EXPECT_EQ(w->tableFields[3], QStringLiteral("EGY_NAGYON_HOSSZU_MEZONEV_X"));

    // Go + Build on the Select page with two fields ticked writes the SELECT into the command text.
    w->pc_command->setCurrentIndex(1);
    auto* fields = w->findChild<QListWidget*>(QStringLiteral("cb_mezok"));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->count(), 4);
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text() == QLatin1String("KOD") || fields->item(i)->text() == QLatin1String("NEV"))
            fields->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("b_go")), Qt::LeftButton);
    QTest::mouseClick(w->sb_build, Qt::LeftButton);
    EXPECT_EQ(w->pc_command->currentIndex(), 0);
    EXPECT_TRUE(w->m_parancs->toPlainText().contains(QStringLiteral("ARU"))) << w->m_parancs->toPlainText().toStdString();
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    EXPECT_EQ(w->DBGrid1->model()->columnCount(), 2);
}

TEST_F(MainWindow, saveDatabaseWritesTheTickedTablesAsInsertScripts) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6), NEV VARCHAR(40))"),
             QStringLiteral("INSERT INTO ARU VALUES ('A1', 'Ár''víz')"),
             QStringLiteral("CREATE TABLE URES (A INTEGER)"), QStringLiteral("CREATE TABLE TMPX (A INTEGER)"),
             QStringLiteral("INSERT INTO TMPX VALUES (1)"),
             QStringLiteral("CREATE TABLE \"Kis tabla\" (\"a\" INTEGER)"),
             QStringLiteral("INSERT INTO \"Kis tabla\" VALUES (7)")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=") + db.path()});
    start();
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
    EXPECT_TRUE(w->b_saveall->isEnabled());

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/mentes.SQL");
    w->e_saveall->setText(file);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_FALSE(w->b_saveall->isEnabled());
    EXPECT_EQ(TextFileReader::readAllLines(file),
              (QStringList{"Delete From ARU;", "Insert Into ARU (KOD,NEV) Values ('A1','Ár''víz');",
                           "Delete From \"Kis tabla\";", "Insert Into \"Kis tabla\" (\"a\") Values (7);"}));

    w->action(QStringLiteral("Savealltables"))->trigger();
    w->rb_sokfile->setChecked(true);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/mentes_ARU.sql")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/mentes_URES.sql"))); // no rows, no file
}

TEST_F(MainWindow, saveStructureThenUpdateStructureMendsTheDatabase) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE ARU (KOD VARCHAR(6) NOT NULL, NEV VARCHAR(40), "
                            "CONSTRAINT PK_ARU PRIMARY KEY (KOD))")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"), {QStringLiteral("SERVER NAME=") + db.path()});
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
    EXPECT_EQ(w->m_parancs->toPlainText(), QStringLiteral("ALTER TABLE ARU ADD NEV            VARCHAR(40);"));
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm")).isEmpty());

    // The update drops every foreign key: No is the default answer. No changes nothing.
    fake.fileAnswers.enqueue(file);
    fake.confirmAnswers.enqueue(false);
    w->action(QStringLiteral("Updatestructure"))->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")), QStringList{QStringLiteral("Indulhat a struktúra módosítás?")});
    EXPECT_TRUE(fake.shown.last().defaultNo);
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("0"));

    fake.fileAnswers.enqueue(file);
    fake.confirmAnswers.enqueue(true);
    w->action(QStringLiteral("Updatestructure"))->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")).size(), 2);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("CheckStructure"))->trigger();
    EXPECT_EQ(w->m_parancs->toPlainText(), QString());

    // A cancelled dialog puts the last statements back.
    w->m_parancs->setPlainText(QStringLiteral("x"));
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
    q.setSql(QStringLiteral("SELECT IRSZ, NEV FROM VAROS ORDER BY IRSZ"));
    q.open();
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/VAROS.DBF");
    writeFileTable(file, q);
    q.close();

    fake.fileAnswers.enqueue(file);
    w->action(QStringLiteral("OpendBase"))->trigger();
    EXPECT_EQ(fake.shown.last().file.title, QStringLiteral("Adja meg a megnyitandó adattábla file nevét!"));
    EXPECT_EQ(fake.shown.last().file.filter, QStringLiteral("dBase files (*.DBF)|*.DBF"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->index(1, 1).data().toString(), QStringLiteral("Győr"));
    EXPECT_EQ(w->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("IRSZ"));

    w->m_parancs->setPlainText(QStringLiteral("select * from VAROS where IRSZ = '7621';"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_FALSE(w->t);
}

TEST_F(MainWindow, aFolderOfFileTablesConnectsAndListsItsTables) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE VAROS (IRSZ VARCHAR(4), NEV VARCHAR(30))"),
             QStringLiteral("INSERT INTO VAROS VALUES ('7621', 'Pécs')")});
    Query q(QStringLiteral("src"), QStringLiteral("fixture"));
    q.setSql(QStringLiteral("SELECT IRSZ, NEV FROM VAROS"));
    q.open();
    QTemporaryDir dir;
    writeFileTable(dir.path() + QStringLiteral("/VAROS.dbf"), q);
    writeFileTable(dir.path() + QStringLiteral("/TELEP.db"), q);
    q.close();
    addAlias(QStringLiteral("FAJLOK"), QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + dir.path()});
    start();
    choose(QStringLiteral("FAJLOK"));
    ASSERT_TRUE(dm->d_alap.connected());
    EXPECT_EQ(items(w->cb_tablak), (QStringList{"TELEP", "VAROS"}));
    EXPECT_EQ(items(w->cb_selecttable), items(w->cb_tablak));
    w->m_parancs->setPlainText(QStringLiteral("select v.NEV from VAROS v join TELEP t on t.IRSZ = v.IRSZ;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Pécs"));
}

namespace {
// With VELMOR_SCREENSHOT_DIR set, the window as it looks at that moment goes to a PNG there, so
// that a person can look at it (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
void saveLook(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

QStringList checkedOrAll(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
} // namespace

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
    emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
    // Choosing a table shows what it is.
    EXPECT_EQ(w->pc_result->tabText(w->pc_result->currentIndex()), QStringLiteral("Table Info"));
    w->m_parancs->setPlainText(QStringLiteral("select * from ARU;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    w->e_saveall->setText(QStringLiteral("/tmp/DEMO.SQL"));
    auto* fieldList = w->findChild<QListWidget*>(QStringLiteral("cb_mezok"));
    ASSERT_EQ(checkedOrAll(fieldList), (QStringList{"KOD", "NEV"}));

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
        choose(QStringLiteral("DEMO"));
        w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("ARU")));
        emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        way.connect();
        ASSERT_TRUE(dm->d_alap.connected());
        EXPECT_EQ(w->cb_db->currentText(), second.path());
        EXPECT_EQ(w->windowTitle(), second.path() + QStringLiteral(" - Velmor - Manage databases by SQL"));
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
    EXPECT_EQ(w->db_name, second.path());
    EXPECT_EQ(items(w->cb_tablak), QStringList{"VEVO"});
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
}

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

    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/nincs.fdb");
    fake.fileAnswers.enqueue(missing);
    w->action(QStringLiteral("OpenGDB"))->trigger();
    EXPECT_FALSE(dm->d_alap.connected());
    const QStringList errors = fake.texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not connect to ") + missing))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nincs.fdb")));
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
    EXPECT_EQ(w->e_dbserver->text(), missing);
    QTest::keyClick(w->m_parancs, Qt::Key_F9);
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("1"));
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
}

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
    EXPECT_TRUE(fake.shown.last().file.overwritePrompt);
    EXPECT_EQ(w->e_saveall->text(), file);
    QTest::mouseClick(w->b_selectall, Qt::LeftButton);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_TRUE(fake.texts(QStringLiteral("confirm")).isEmpty());
    EXPECT_EQ(TextFileReader::readAllLines(file).size(), 3);
    const QString log = w->m_archiv->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Select *\nFrom ARU;\n/* 2 rows selected, end:  ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/* 2 rows written to ") + file + QStringLiteral(" */")));
    EXPECT_TRUE(log.contains(QStringLiteral("From URES;\n/* 0 rows selected")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("/* Save database: 1 table, 2 rows written to ") + file +
                             QStringLiteral(" */")));
    EXPECT_EQ(w->l_allcommands->text(), QStringLiteral("2"));
    EXPECT_EQ(w->l_success->text(), QStringLiteral("2"));
    EXPECT_EQ(w->pc_result->currentIndex(), 0);

    // Another database: the name is proposed afresh, after the file of that database.
    fake.fileAnswers.enqueue(second.path());
    w->action(QStringLiteral("OpenGDB"))->trigger();
    ASSERT_TRUE(dm->d_alap.connected());
    w->action(QStringLiteral("Savealltables"))->trigger();
    EXPECT_EQ(w->e_saveall->text(), QString());
    QTest::mouseClick(w->b_savebrowse, Qt::LeftButton); // cancelled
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
    EXPECT_TRUE(w->b_saveall->isEnabled());

    fake.confirmAnswers.enqueue(true);
    QTest::mouseClick(w->b_saveall, Qt::LeftButton);
    EXPECT_EQ(TextFileReader::readAllLines(file),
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
    for (QToolButton* b : w->p_buttons->findChildren<QToolButton*>())
        if (!QKeySequence::mnemonic(b->text()).isEmpty())
            byKey[QKeySequence::mnemonic(b->text())] << b->text();
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(w->sb_execall->text(), QStringLiteral("Exec &All"));
}

TEST_F(MainWindow, aMariaDbAliasWrittenAsTheReadmeShowsListsItsTables) {
    using namespace testservers;
    // Exactly the lines of the README's example, and no other alias beside it.
    addAlias(QStringLiteral("SHOP"), QStringLiteral("MYSQL"),
             {QStringLiteral("SERVER NAME=") + mysqlHost(), QStringLiteral("PORT=%1").arg(mysqlPort()),
              QStringLiteral("DATABASE NAME=") + mysqlDatabase(), QStringLiteral("USER NAME=") + mysqlUser(),
              QStringLiteral("PASSWORD=") + mysqlPassword()});
    QString reachable;
    try {
        Query q(QStringLiteral("prep"), QStringLiteral("SHOP"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("DROP TABLE IF EXISTS velmor_readme"));
        q.execSql();
        q.setSql(QStringLiteral("CREATE TABLE velmor_readme (a INT)"));
        q.execSql();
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
        sinceHalt.start();
        QTest::mouseClick(w->sb_halt, Qt::LeftButton);
    });
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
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

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->l_running->isVisible());
    EXPECT_TRUE(w->sb_execute->isEnabled());
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty()); // Halt is no error to report
    EXPECT_EQ(w->l_error->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->m_error->toPlainText().contains(QStringLiteral("/* Cancelled by Halt: ")))
        << w->m_error->toPlainText().toStdString();
    EXPECT_EQ(w->m_archiv->toPlainText(), QString());

    // The same connection runs the next statement.
    w->m_parancs->setPlainText(QStringLiteral("select count(*) from rdb$database;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_success->text(), QStringLiteral("1"));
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
    db.exec(
        {QStringLiteral("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(40), PAD VARCHAR(200))"),
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                        "INSERT INTO BIG VALUES (:I, 'sor ' || :I, LPAD('', 200, 'x')); I = I + 1; END END")
             .arg(bigRows)});
}

// Watches the grid while a run goes on, and acts once when rows are shown before the fetch ends.
struct FetchWatch {
    qsizetype rowsWhileRunning = 0; // rows the grid showed the first time it had some mid-fetch
    qint64 firstRowsMs = -1;        // from the start of the watch
    bool executeEnabled = false;
    bool gridToolsEnabled = true;
    QElapsedTimer clock;
    QTimer timer;

    void start(Tvelmor2fm* w, const std::function<void()>& act) {
        clock.start();
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this, w, act] {
            const int rows = w->DBGrid1->model()->rowCount();
            if (!w->busy() || rows == 0 || firstRowsMs >= 0)
                return;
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
        EXPECT_LT(watch.rowsWhileRunning, bigRows);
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
        w->m_archiv->clear();
        FetchWatch watch;
        watch.start(w.get(), [&] { QTest::mouseClick(w->sb_halt, Qt::LeftButton); });
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        watch.timer.stop();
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
        watch.start(w.get(), [&] {
            w->m_parancs->setPlainText(QStringLiteral("select count(*) from BIG;"));
            QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        });
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
        watch.timer.stop();
        ASSERT_GT(watch.rowsWhileRunning, 0) << "the fetch ended before the second Exec";
        const QString log = w->m_archiv->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("rows selected (halted)"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("select count(*) from BIG;"))) << log.toStdString();
        // Only the second statement's result is in the grid.
        EXPECT_EQ(w->DBGrid1->model()->columnCount(), 1);
        ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
        EXPECT_EQ(w->DBGrid1->model()->index(0, 0).data().toString(), QString::number(bigRows));
        EXPECT_EQ(w->l_db->text(), QStringLiteral("1"));
        EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
        EXPECT_FALSE(w->busy());
        EXPECT_TRUE(w->sb_execute->isEnabled());
    }
}
