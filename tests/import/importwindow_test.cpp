/*
 * Drives the import through the program's main window as a user would: the menu entry opens the
 * start dialog, the dialog hands the chosen definition and file to the processing window, and that
 * window runs the import and shows its lists. File choices and messages go through
 * FakeInteraction, whose answers must be queued before the click or trigger that asks for them.
 * The database is a real temporary Firebird one, but the sheet rows come from memory, through the
 * opener set on the processing window. A second test covers a database that has no definition
 * table.
 */
#include "app/velmor2.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "import/importstart.h"
#include "import/xlsprocfm.h"
#include "qtprint.h"
#include "schema/td.h"
#include "servers.h"
#include "sheetrows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is one object for the whole process, so aliases and settings left by an
        // earlier test are replaced before the main window is created.
        Session::instance().aliases() = Aliases();
        Session::instance().settings() = Settings();
        Session::instance().settings().ibDefaultPassword = testservers::firebirdPassword();
        // Three definition rows make two imports: ARU with TERMEK has two fields, V with VEVO has
        // one.
        db.exec(
            {QStringLiteral(
                 "CREATE TABLE BEOVEZ (MODUL VARCHAR(20), TABLANEV VARCHAR(31), TABLAMEZO VARCHAR(20), "
                 "XLSOSZLOP VARCHAR(2), XLSROVATFEJ VARCHAR(30), TAROLHATO VARCHAR(1), "
                 "TORZSTABLA VARCHAR(20), TORZSMEZO VARCHAR(20))"),
             QStringLiteral("CREATE TABLE TERMEK (KOD VARCHAR(10) NOT NULL PRIMARY KEY, NEV VARCHAR(40))"),
             QStringLiteral("CREATE TABLE VEVO (KOD INTEGER NOT NULL PRIMARY KEY)"),
             QStringLiteral(
                 "INSERT INTO BEOVEZ VALUES ('ARU', 'TERMEK', 'KOD', 'A', 'Kód', 'N', NULL, NULL)"),
             QStringLiteral(
                 "INSERT INTO BEOVEZ VALUES ('ARU', 'TERMEK', 'NEV', 'B', 'Név', 'I', NULL, NULL)"),
             QStringLiteral("INSERT INTO BEOVEZ VALUES ('V', 'VEVO', 'KOD', 'A', NULL, 'N', NULL, NULL)")});
        // Opening for writing just creates an empty file, so that the path chosen later exists.
        // Its content plays no part in the run, since the test supplies the rows itself.
        file = dir.filePath(QStringLiteral("termek.xlsx"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        w = std::make_unique<Tvelmor2fm>();
        d = std::make_unique<Td>();
        dm = std::make_unique<Tdm>();
        w->show();
        QCoreApplication::processEvents();
        // The answer is queued first because the action asks for the file while trigger() is still
        // running.
        fake.fileAnswers.enqueue(db.path());
        w->action(QStringLiteral("OpenGDB"))->trigger();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // connection.
        ASSERT_TRUE(dm->d_alap.connected());
    }

    // Gives a heading in row 1 and then the asked number of data rows, so sheet(25) ends at row 26
    // with key K26.
    std::vector<SheetRow> sheet(int rows) {
        std::vector<SheetRow> out{{1, {textCell(QStringLiteral("Kód")), textCell(QStringLiteral("Név"))}}};
        for (int r = 2; r <= rows + 1; ++r)
            out.push_back(
                {r, {textCell(QStringLiteral("K%1").arg(r)), textCell(QStringLiteral("Áru %1").arg(r))}});
        return out;
    }

    FakeInteraction fake;
    FbTempDb db{QStringLiteral("fixture")};
    QTemporaryDir dir;
    QString file;
    // The main window is declared after fake and the database, so it is destroyed while both still
    // exist.
    std::unique_ptr<Tvelmor2fm> w;
    std::unique_ptr<Td> d;
    std::unique_ptr<Tdm> dm;
};

TEST_F(ImportWindow, browseMenuLeadsThroughTheStartDialogToARunAndItsLists) {
    QAction* entry = w->action(QStringLiteral("XLSimport"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Táblázat beolvasása (Excel import)…"));
    entry->trigger();
    auto* start = w->findChild<TImportStartfm*>(QStringLiteral("ImportStartfm"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible());
    // The choice has one entry for each pair of module and table, not one for each definition row:
    // three rows give two entries.
    ASSERT_EQ(start->cb_beovez->count(), 2);
    EXPECT_EQ(start->cb_beovez->itemText(0), QStringLiteral("ARU / TERMEK"));
    fake.fileAnswers.enqueue(file);
    start->b_talloz->click();
    EXPECT_EQ(fake.shown.last().file.filter, QStringLiteral("XLSX|*.xlsx|XLS|*.xls"));
    start->b_tovabb->click();
    EXPECT_FALSE(start->isVisible());

    auto* x = w->findChild<TXLSprocfm*>(QStringLiteral("XLSprocfm"));
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(x->isVisible());
    EXPECT_EQ(x->e_file->text(), file);
    EXPECT_EQ(x->e_sqltabla->text(), QStringLiteral("TERMEK"));
    EXPECT_FALSE(x->b_hibalista->isEnabled());

    // While the run reads its rows, neither a second start nor closing the window gets through.
    RowsReader book;
    book.sheets.push_back({QStringLiteral("Munka1"), sheet(25)});
    SheetOpener rows = rowsOpener(book);
    bool checked = false;
    // The run calls the opener itself, so this body executes in the middle of a run. That is the
    // moment to see the buttons disabled and to try close() and a second click, before the call is
    // passed on to the rows in memory. The locals are captured by reference, which works because
    // click() returns only after the run is over.
    x->opener = [&](const QString& path, QString* error) {
        checked = x->running() && !x->b_indul->isEnabled() && !x->b_vissza->isEnabled();
        x->close();
        x->b_indul->click();
        return rows(path, error);
    };
    x->b_indul->click();
    // Also proves that the opener was called at all, as checked starts out false.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(x->isVisible());
    EXPECT_TRUE(x->b_indul->isEnabled());
    EXPECT_TRUE(x->b_hibalista->isEnabled());
    EXPECT_TRUE(x->b_excelnexoke->isEnabled());
    EXPECT_EQ(x->lastOutcome().result, ImportResult::Done);
    Query q(QStringLiteral("check"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM TERMEK"));
    q.open();
    EXPECT_EQ(q.field(0)->asLargeInt(), 25);
    const QStringList done = x->m_oke->toPlainText().split(QLatin1Char('\n'));
    // Title, column line and 25 rows make 27 lines; the line break after the last one gives
    // split() an empty 28th part.
    ASSERT_EQ(done.size(), 28);
    EXPECT_EQ(done.at(2), QStringLiteral("2;INSERT;K2;Áru 2;"));

    // The list goes to the spreadsheet program as a CSV that is still there when it reads it.
    x->pc2->setCurrentIndex(1);
    QString shownFile;
    QStringList shownLines;
    // Replaces the start of a real spreadsheet program. The lines are read inside the callback,
    // which shows that the file is already complete when it is handed over.
    x->showInSpreadsheet = [&](const QString& f) {
        shownFile = f;
        shownLines = TextFileReader::readAllLines(f);
    };
    x->b_excelnexoke->click();
    EXPECT_TRUE(QFileInfo(shownFile).fileName().startsWith(QStringLiteral("TMP_oke_")));
    EXPECT_TRUE(shownFile.endsWith(QStringLiteral(".CSV")));
    // The title, the column line and the first row must be the same in the CSV as in the window.
    EXPECT_EQ(shownLines.mid(0, 3), done.mid(0, 3));
    EXPECT_TRUE(QFile::exists(shownFile));

    x->pc2->setCurrentIndex(0);
    x->b_hibalista->click();
    EXPECT_EQ(fake.texts(QStringLiteral("preview")), QStringList{QStringLiteral("Beolvasási hibalista")});

    x->b_vissza->click();
    EXPECT_FALSE(x->isVisible());
}

TEST_F(ImportWindow, aDatabaseWithoutDefinitionsSaysSo) {
    // The table is dropped after SetUp has connected, so it is the menu action that has to notice.
    db.exec({QStringLiteral("DROP TABLE BEOVEZ")});
    w->action(QStringLiteral("XLSimport"))->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Ebben az adatbázisban nincs BEOVEZ tábla: nincs mit beolvasni.")});
    auto* start = w->findChild<TImportStartfm*>(QStringLiteral("ImportStartfm"));
    // The dialog may never have been created or may exist hidden; both are accepted.
    EXPECT_TRUE(!start || !start->isVisible());
}

} // namespace
