/*
 * Drives the main window with simulated clicks against a temporary Firebird database and checks
 * the result twice: in the window's labels and logs, and in the rows that table T holds
 * afterwards. Each test creates T through the fixture database, adds the alias BOLT for that
 * database, starts the window and chooses the alias, in that order. A script's path has to be
 * queued in fake.fileAnswers before Open && Exec is clicked.
 */
#include "mainwindowfixture.h"

namespace {
// Counts over the fixture's own connection, not the window's, so the number shows what the window
// has committed and not merely what it displays.
qint64 rowsOf(FbTempDb& db) {
    Query q(QStringLiteral("count"), db.connection().name());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    q.open();
    return q.field(0)->asLargeInt();
}
} // namespace

TEST_F(MainWindow, openAndExecRunsLikeExecWithProgressLogsAndAWorkingHalt) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)")});
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/sok.sql");
    {
        // 100,000 statements, each committed on its own: minutes of work. The third fails.
        QStringList lines;
        // Statement 3 inserts 1 again and breaks the primary key, so even a full run could store
        // no more than 99,999 rows.
        for (int i = 1; i <= 100000; ++i)
            lines << QStringLiteral("insert into T values (%1);").arg(i == 3 ? 1 : i);
        TextFileWriter::writeAllLines(file, lines);
    }
    start();
    choose(QStringLiteral("BOLT"));
    // The flags start at the opposite of what is expected later, so a snapshot that was never
    // taken cannot pass for a good one.
    struct {
        bool gauge = false;
        bool running = false;
        QString runningText;
        bool openExecEnabled = true;
        bool haltEnabled = false;
        QString done;
        bool archiveFilled = false;
    } seen;
    // The snapshot has to come from a timer because the click on sb_openexec returns only after
    // the run has ended. It fires while the script is still running, records the state first and
    // only then clicks Halt, since halting changes the same widgets.
    QTimer::singleShot(1500, w.get(), [&] {
        seen.gauge = w->Gauge1->isVisible() && w->Gauge1->maximum() == 100000 && w->Gauge1->value() > 0;
        seen.running = w->l_running->isVisible();
        seen.runningText = w->l_running->text();
        seen.openExecEnabled = w->sb_openexec->isEnabled();
        seen.haltEnabled = w->sb_halt->isEnabled();
        seen.done = w->l_success->text();
        seen.archiveFilled = w->m_archiv->toPlainText().startsWith(QStringLiteral("/* #1. command, start: "));
        QTest::mouseClick(w->sb_halt, Qt::LeftButton);
    });
    fake.fileAnswers.enqueue(file);
    QTest::mouseClick(w->sb_openexec, Qt::LeftButton);

    EXPECT_TRUE(seen.gauge);
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.runningText.startsWith(QStringLiteral("Running 0:0"))) << seen.runningText.toStdString();
    EXPECT_FALSE(seen.openExecEnabled);
    EXPECT_TRUE(seen.haltEnabled);
    EXPECT_NE(seen.done, QStringLiteral("0"));
    EXPECT_TRUE(seen.archiveFilled);

    // The statements that ran stay; the rest did not run and the script keeps its name.
    const qint64 stored = rowsOf(db);
    EXPECT_GT(stored, 0);
    // Fewer rows than a full run could store proves that Halt cut the script short.
    EXPECT_LT(stored, 99999);
    EXPECT_EQ(w->l_success->text(), QString::number(stored));
    EXPECT_EQ(w->l_error->text(), QStringLiteral("1"));
    // The extra one is the failed third statement: with 500 rows stored, 501 commands were run.
    EXPECT_EQ(w->l_allcommands->text(), QString::number(stored + 1));
    EXPECT_TRUE(QFile::exists(file));
    const QStringList info = fake.texts(QStringLiteral("information"));
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].contains(QStringLiteral("Halted: the rest of the script from line ")) &&
                info[0].contains(QStringLiteral(" did not run; the script was not renamed.")))
        << info[0].toStdString();
    EXPECT_TRUE(info[0].contains(QString::number(stored) + QStringLiteral(" executed,")))
        << info[0].toStdString();
    // The failure says why, as Exec's Error log does.
    const QString errors = w->m_error->toPlainText();
    EXPECT_TRUE(errors.startsWith(
        QStringLiteral("/* #3. command */\ninsert into T values (1);\n*** Failed statement")))
        << errors.toStdString();
    // -803 is Firebird's SQLCODE for a duplicate value in a unique or primary key.
    EXPECT_TRUE(errors.contains(QStringLiteral("(-803) "))) << errors.toStdString();
    const QString archive = w->m_archiv->toPlainText();
    EXPECT_TRUE(archive.contains(QStringLiteral("insert into T values (2);\n/* 1 rows affected, end: ")));
    // A failed statement goes to the error log only; the archive takes those that succeeded.
    EXPECT_FALSE(archive.contains(QStringLiteral("/* #3. command")));
    EXPECT_FALSE(w->Gauge1->isVisible());
    EXPECT_FALSE(w->l_running->isVisible());
    EXPECT_TRUE(w->sb_openexec->isEnabled());
}

TEST_F(MainWindow, aTableSelectedInTheWindowCanBeDroppedAndMadeAgain) {
    FbTempDb db(QStringLiteral("fixture"));
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"),
             QStringLiteral("INSERT INTO T VALUES (1)")});
    // The fixture's own attachment would hold the table as any other user of the database does.
    db.connection().close();
    addAlias(QStringLiteral("BOLT"), QStringLiteral("INTRBASE"),
             {QStringLiteral("SERVER NAME=") + db.path()});
    start();
    choose(QStringLiteral("BOLT"));
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("T")));
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it by hand.
    emit w->cb_tablak->activated(w->cb_tablak->currentIndex());
    w->m_parancs->setPlainText(QStringLiteral("select * from T;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    // The result must be on display at this point, because the case under test is dropping a table
    // whose rows the grid is still showing.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    w->m_parancs->setPlainText(QStringLiteral("drop table T;\ncreate table T (ID integer, N varchar(5));\n"
                                              "insert into T values (7, 'het');"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    // T held one row before the script as well, so this count has to be read together with the
    // zero errors above: the old row went with the drop and (7, 'het') took its place.
    EXPECT_EQ(rowsOf(db), 1);
    // rowsOf has just used the fixture's connection again, so it is closed once more before the
    // next drop.
    db.connection().close();

    // The same through Open && Exec, right after a SELECT shown in the grid.
    w->m_parancs->setPlainText(QStringLiteral("select * from T;"));
    QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/ujra.sql");
    TextFileWriter::writeAllLines(file, {"drop table T;", "recreate table T (ID integer);",
                                         "insert into T values (1);", "insert into T values (2);"});
    fake.fileAnswers.enqueue(file);
    QTest::mouseClick(w->sb_openexec, Qt::LeftButton);
    EXPECT_EQ(w->l_error->text(), QStringLiteral("0")) << w->m_error->toPlainText().toStdString();
    EXPECT_EQ(rowsOf(db), 2);
}
