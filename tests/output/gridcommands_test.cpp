/*
 * Drives the main window against a temporary Firebird database with a three-row table, GY, and
 * checks what the result grid's commands make of a query. The fixture registers the database as an
 * alias, builds the window and connects, so a test body starts with a live connection. run() fills
 * q_sql and the grid, and a button click or a named action then turns that result into a workbook,
 * a script, a listing or a cursor move. Dialogs are answered by FakeInteraction, so an answer has
 * to be queued before the command that asks for it.
 */
#include "app/velmor2.h"
#include "builder/builderui.h"
#include "common/guard.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "output/exportfile.h"
#include "output/gridcommands.h"
#include "output/resultops.h"
#include "output/rtfview.h"
#include "qtprint.h"
#include "schema/datascript.h"
#include "schema/td.h"
#include "servers.h"
#include "workbookreader.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
class ResultGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // These objects outlive a single test, so aliases, settings and the last used export
        // filter are put back to their defaults before anything reads them.
        Session::instance().aliases() = Aliases();
        Session::instance().settings() = Settings();
        Session::instance().settings().ibDefaultPassword = testservers::firebirdPassword();
        Tqexportfm::instance() = Tqexportfm();
        db.exec({QStringLiteral("CREATE TABLE GY (ID INTEGER, NEV VARCHAR(20), LEIRAS BLOB SUB_TYPE 1)"),
                 QStringLiteral("INSERT INTO GY VALUES (1, 'Korall', NULL)"),
                 QStringLiteral(
                     "INSERT INTO GY VALUES (2, 'Kozmosz', 'első' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                     "'második')"),
                 QStringLiteral("INSERT INTO GY VALUES (3, 'alma', 'x')")});
        // Registered before the window is built, because the alias is looked up in cb_db below.
        Session::instance().aliases().set({QStringLiteral("GYUMOLCS"),
                                           QStringLiteral("INTRBASE"),
                                           {QStringLiteral("SERVER NAME=") + db.path()}});
        w = std::make_unique<Tvelmor2fm>();
        d = std::make_unique<Td>();
        dm = std::make_unique<Tdm>();
        w->show();
        QCoreApplication::processEvents();
        const int i = w->cb_db->findText(QStringLiteral("GYUMOLCS"));
        // findText gives -1 for a missing alias. A fatal failure in SetUp also keeps the test body
        // from running without a connection.
        ASSERT_GE(i, 0);
        w->cb_db->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand to make the window connect.
        emit w->cb_db->activated(i);
        ASSERT_TRUE(dm->d_alap.connected());
        // The reporter captures this and uses w, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        setErrorReporter(
            [this](QObject* sender, std::exception_ptr error) { w->ReportError(sender, error); });
    }
    void TearDown() override { setErrorReporter({}); }

    // Replaces the whole command text and executes it by a real click. The tests read q_sql and
    // the grid straight afterwards, without waiting.
    void run(const QString& sql) {
        w->m_parancs->setPlainText(sql);
        QTest::mouseClick(w->sb_execute, Qt::LeftButton);
    }
    // Row and column count from 0. visualRect answers in viewport coordinates, so the click goes
    // to the viewport and not to the view itself.
    void clickCell(int row, int column) {
        const QRect r = w->DBGrid1->visualRect(w->DBGrid1->model()->index(row, column));
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Members are destroyed in reverse order: dm, d and w go first, while the database and the
    // fake dialogs still exist.
    FbTempDb db{QStringLiteral("fixture")};
    FakeInteraction fake;
    QTemporaryDir dir;
    std::unique_ptr<Tvelmor2fm> w;
    std::unique_ptr<Td> d;
    std::unique_ptr<Tdm> dm;
};
} // namespace

TEST_F(ResultGrid, toXlsWritesTheSelectToAWorkbookTheUserNames) {
    // No result yet: the commands do nothing visible.
    for (QToolButton* b : {w->sb_lista, w->sb_savetable, w->sb_saveexcel})
        QTest::mouseClick(b, Qt::LeftButton);
    w->action(QStringLiteral("SavetoCommandarea"))->trigger();
    EXPECT_TRUE(fake.shown.isEmpty());

    run(QStringLiteral("select NEV, ID from GY order by ID;"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 3);
    // Leaves the cursor on the last record, so that recNo() being 0 after the export shows that
    // the command moved it.
    w->q_sql.last();
    // The name is given without an extension; the file is expected with .XLS added.
    fake.fileAnswers.enqueue(dir.filePath(QStringLiteral("eredmeny")));
    fake.messageAnswers.enqueue(1);
    QTest::mouseClick(w->sb_saveexcel, Qt::LeftButton);
    EXPECT_EQ(fake.filterIndexes, QList<int>{1}); // "to XLS" means XLS
    EXPECT_EQ(w->q_sql.recNo(), 0);               // the export starts from the first record
    const QString file = dir.filePath(QStringLiteral("eredmeny.XLS"));
    ASSERT_TRUE(QFile::exists(file));
    const ReadWorkbook book = readXls(file);
    ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Query"), QStringLiteral("Munka2")}));
    EXPECT_EQ(book.sheets[0].at(0, 0)->text, QStringLiteral("NEV"));
    // Sheet row 0 holds the labels, so record n stands in row n + 1: row 2 is Kozmosz, the second
    // record, and row 3 has the ID 3.
    EXPECT_EQ(book.sheets[0].at(2, 0)->text, QStringLiteral("Kozmosz"));
    EXPECT_EQ(book.sheets[0].at(3, 1)->number, 3);
    EXPECT_EQ(
        fake.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("A fájl: ") + file + QStringLiteral("elkészült: \rKívánja megnyitni?")});

    // The menu item does the same, with the chosen table as the sheet's name.
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("GY")));
    // This name already ends in .xls, so it must be kept as typed, without a second extension.
    fake.fileAnswers.enqueue(dir.filePath(QStringLiteral("masodik.xls")));
    fake.filterAnswers.enqueue(1);
    fake.messageAnswers.enqueue(1);
    w->action(QStringLiteral("SaveforExcel"))->trigger();
    EXPECT_EQ(readXls(dir.filePath(QStringLiteral("masodik.xls"))).sheetNames(),
              (QStringList{QStringLiteral("GY"), QStringLiteral("Munka2")}));
}

// The rows are Korall (0), Kozmosz (1) and alma (2). For "kozx" nothing matches in full, so "koz"
// decides and row 1 is found. Blanks go to the first row, letter case is ignored, and "zzz", which
// shares no first letter with a name, leaves the cursor on row 2 where "ALMA" had put it.
TEST_F(ResultGrid, locateNarrowsToTheLongestMatchingPrefix) {
    run(QStringLiteral("select NEV, ID from GY order by ID;"));
    // Starts away from the first expected row, so the first step has to move the cursor.
    w->q_sql.last();
    const struct {
        const char* typed;
        qsizetype row;
    } steps[] = {{"kozx", 1}, {"  ", 0}, {"ALMA", 2}, {"zzz", 2}, {"k", 0}, {"kor", 0}};
    for (const auto& s : steps) {
        w->e_keres->setText(QString::fromLatin1(s.typed));
        EXPECT_EQ(w->q_sql.recNo(), s.row) << s.typed;
        EXPECT_EQ(w->DBGrid1->currentIndex().row(), int(s.row)) << s.typed;
    }
    // A field picked in the builder's list that the result lacks is reported once, not per key.
    auto* fields = w->builder->cb_mezok;
    // NINCS is not a column of the result; it is appended, so the last list row selects it.
    fields->addItem(QStringLiteral("NINCS"));
    fields->setCurrentRow(fields->count() - 1);
    w->e_keres->setText(QStringLiteral("a"));
    w->e_keres->setText(QStringLiteral("al"));
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(ResultGrid, aMemoCellShowsItsWholeTextOnTheMemoPage) {
    run(QStringLiteral("select ID, NEV, LEIRAS from GY order by ID;"));
    const int page = w->pc_result->currentIndex();
    // Row 1 is Kozmosz, the record with a two-line LEIRAS. Its VARCHAR cell must leave the page
    // alone; only the click on the BLOB cell turns to page 2.
    clickCell(1, 1);
    EXPECT_EQ(w->pc_result->currentIndex(), page);
    clickCell(1, 2);
    EXPECT_EQ(w->pc_result->currentIndex(), 2);
    // The value is stored with CR LF, but the editor gives one newline per line break. The cursor
    // must stand at the start, so a long text shows from its beginning.
    EXPECT_EQ(w->m_memo->toPlainText(), QStringLiteral("első\nmásodik"));
    EXPECT_EQ(w->m_memo->textCursor().position(), 0);
}

TEST_F(ResultGrid, saveToCommandAreaPutsTheDataScriptThereAndNothingWithoutRows) {
    // No ID is negative, so the result is open but empty. The command must then neither touch the
    // text nor ask anything.
    run(QStringLiteral("select * from GY where ID < 0;"));
    w->pc_command->setCurrentIndex(1);
    w->m_parancs->setPlainText(QStringLiteral("the user's text"));
    w->action(QStringLiteral("SavetoCommandarea"))->trigger();
    EXPECT_EQ(w->m_parancs->toPlainText(), QStringLiteral("the user's text"));
    EXPECT_TRUE(fake.shown.isEmpty());

    w->pc_command->setCurrentIndex(0);
    run(QStringLiteral("select * from GY order by ID;"));
    w->pc_command->setCurrentIndex(1);
    // With no table name typed, the script has to take GY from the FROM clause of the query.
    w->e_sqlname->clear();
    // The working directory is listed before and after, so a file left behind there by the command
    // would make the two lists differ.
    const QString before = QDir::current().entryList(QDir::Files).join(QLatin1Char(','));
    // The typed text is replaced only when the user says so; No is the default.
    const QString typed = w->m_parancs->toPlainText();
    // No answer is queued for this first run, so the confirmation falls to No and the text stays;
    // the second run has a queued yes.
    w->action(QStringLiteral("SavetoCommandarea"))->trigger();
    EXPECT_EQ(w->m_parancs->toPlainText(), typed);
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(fake.shown[0].kind, QStringLiteral("confirm"));
    EXPECT_TRUE(fake.shown[0].defaultNo);
    fake.confirmAnswers.enqueue(true);
    w->action(QStringLiteral("SavetoCommandarea"))->trigger();
    // The same lines the data script writer writes to a file, taking the table from FROM.
    const QString file = dir.filePath(QStringLiteral("gy.sql"));
    WriteInsertScript(w->q_sql, file, QString(), false, false);
    EXPECT_EQ(w->m_parancs->toPlainText().split(QLatin1Char('\n')), TextFileReader::readAllLines(file));
    EXPECT_TRUE(w->m_parancs->toPlainText().startsWith(QStringLiteral("Insert Into GY ")));
    EXPECT_EQ(QDir::current().entryList(QDir::Files).join(QLatin1Char(',')), before); // no temporary file
    EXPECT_EQ(w->pc_command->currentIndex(), 1); // the script waits on the Command page
}

TEST_F(ResultGrid, previewListsTheResultUnderTheChosenTable) {
    run(QStringLiteral("select ID, NEV from GY order by ID;"));
    QTest::mouseClick(w->sb_lista, Qt::LeftButton);
    TRtfViewfm* viewer = w->gridCommands->viewer();
    ASSERT_TRUE(viewer->isVisible());
    // Without a title the listing is a label line, a blank line and one line per record. A chosen
    // table puts its name and another blank line on top, which makes 4 + 3 lines.
    QStringList lines = viewer->re1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 2 + 3); // no title line without a table
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("         ID NEV")));

    viewer->hide();
    w->cb_tablak->setCurrentIndex(w->cb_tablak->findText(QStringLiteral("GY")));
    // The menu item is expected to fill the same viewer, so the pointer taken above is used again.
    w->action(QStringLiteral("List"))->trigger();
    lines = viewer->re1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("GY"));
    EXPECT_EQ(lines.size(), 4 + 3);
}

TEST_F(ResultGrid, saveWritesTheResultAsAScriptForTheInsertIntoTable) {
    run(QStringLiteral("select * from GY order by ID;"));
    // The name typed here wins over the table in FROM: the rows come from GY, but the statements
    // insert into MASIK.
    w->e_sqlname->setText(QStringLiteral("MASIK"));
    fake.fileAnswers.enqueue(dir.filePath(QStringLiteral("mentes")));
    // The typed name has no extension, so the chosen filter decides the format: 6 gives a script
    // named mentes.SQL.
    fake.filterAnswers.enqueue(6);
    QTest::mouseClick(w->sb_savetable, Qt::LeftButton);
    const QStringList lines = TextFileReader::readAllLines(dir.filePath(QStringLiteral("mentes.SQL")));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Insert Into MASIK ")));
}
