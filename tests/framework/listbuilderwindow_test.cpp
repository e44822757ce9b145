/*
 * Drives the list builder window as a user would, on a fresh copy of the demo database for each
 * test. Clicks and keys change marks, sort numbers and conditions in the grid; running the list
 * turns them into a statement, shown in an editable box, and opens the result. The tests compare
 * the grid cells, the statement, the result rows and the messages collected by the fake
 * interaction. They also cover statements typed by hand, the choice of distinct values and opening
 * the builder from a table window's menu.
 */
#include "app/demodatabase.h"
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/listbuilder.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "output/rtfview.h"
#include "qtprint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// The demo database as the working connection, with customers whose names hold the words the
// builder must not take for SQL.
class ListBuilderWindow : public ::testing::Test {
protected:
    // The connection has to be open and AfterConnect done before the rows are inserted and the
    // builder reads the table. With the three added customers UGYFEL holds eight rows, a number
    // the tests below count on.
    void SetUp() override {
        DemoDatabase::create(dir.filePath(QStringLiteral("demo.fdb")));
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("demo.fdb")),
                              QStringLiteral("USER NAME=SYSDBA")});
        tdm.d_alap.open();
        tdm.AfterConnect();
        exec(QStringLiteral(
            "INSERT INTO UGYFEL (AZON, NEV, IRSZ, AKTIV) VALUES (6, 'Black and Decker', '1011', 'I')"));
        exec(QStringLiteral(
            "INSERT INTO UGYFEL (AZON, NEV, IRSZ, AKTIV) VALUES (7, 'O''Brien or Sons', '4024', 'I')"));
        exec(QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, AKTIV) VALUES (8, 'Black', '1011', 'I')"));
        builder.show();
        builder.prepare(QStringLiteral("UGYFEL"));
    }
    void exec(const QString& sql) {
        Query q(QStringLiteral("exec"));
        q.setSql(sql);
        q.execSql();
    }
    QString value(const QString& sql) {
        Query q(QStringLiteral("check"));
        q.setSql(sql);
        q.open();
        return q.field(0)->asString();
    }
    // Column 6 of the grid holds the database column name, column 1 the label. An unknown name is
    // reported as a failure, and row 0 is returned so that the test can go on.
    int rowOf(const QString& column) {
        for (int r = 0; r < builder.sg->rowCount(); ++r)
            if (builder.sg->item(r, 6)->text() == column)
                return r;
        ADD_FAILURE() << column.toStdString();
        return 0;
    }
    // The cell is scrolled into view first, because a click outside the visible area would miss
    // it. Mouse events of a table go to its viewport, and the rectangle is in viewport
    // coordinates.
    void clickCell(int row, int column) {
        QTableWidget* sg = builder.sg;
        sg->scrollToItem(sg->item(row, column));
        QTest::mouseClick(sg->viewport(), Qt::LeftButton, {},
                          sg->visualItemRect(sg->item(row, column)).center());
    }
    void addCondition(const QString& column, ListOperator op, const QString& value,
                      const QString& value2 = QString()) {
        // Column 0 only selects the row, so choosing the field changes no mark or sort number.
        clickCell(rowOf(column), 0);
        builder.b_where->click();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(builder.p_where->isVisible());
        // The list row is the enum value, so the list must keep the order of ListOperator.
        builder.lb_muv->setCurrentRow(int(op));
        EXPECT_EQ(builder.e_ig->isVisible(), op == ListOperator::Between);
        // The keys add to whatever the box holds, so this also needs the box to be empty each time
        // the panel opens.
        QTest::keyClicks(builder.e_szuro, value);
        builder.e_ig->setText(value2);
        builder.b_okfelt->click();
        EXPECT_FALSE(builder.p_where->isVisible());
    }
    // Starts from the first row and leaves the query at its end.
    QStringList resultColumn(int column) {
        QStringList values;
        Query& q = builder.result();
        for (q.first(); !q.eof(); q.next())
            values << q.field(column)->asString();
        return values;
    }

    // The order of these members matters. They are destroyed from the bottom up: the window first,
    // then the connection object, and the directory with the database file last.
    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
    Ttorzsmazsolafm builder;
};
} // namespace

TEST_F(ListBuilderWindow, fieldsComeFromTheControlTableOrTheTableItself) {
    EXPECT_EQ(builder.windowTitle(), QStringLiteral("Feltételek szerinti szűrés :UGYFEL"));
    EXPECT_EQ(builder.sg->item(0, 1)->text(), QStringLiteral("Azonosító"));
    EXPECT_EQ(builder.sg->item(1, 6)->text(), QStringLiteral("NEV"));
    EXPECT_FALSE(builder.b_kesz->isVisible()); // no rights to write SQL by hand

    // Without control rows the column name serves as the label too, so columns 1 and 6 show the
    // same text.
    builder.prepare(QStringLiteral("RENDELES_TETEL")); // no VEZERLO rows
    ASSERT_EQ(builder.sg->rowCount(), 5);
    EXPECT_EQ(builder.sg->item(1, 1)->text(), QStringLiteral("TETEL"));
    EXPECT_EQ(builder.sg->item(1, 6)->text(), QStringLiteral("TETEL"));
    EXPECT_EQ(builder.sg->horizontalHeaderItem(4)->text(), QStringLiteral("és/vagy"));
}

TEST_F(ListBuilderWindow, buildsRunsAndPreviewsAListWithAwkwardValuesARangeAndAnOrder) {
    // Output order and sort order differ on purpose: the marks give NEV, AZON, IRSZ, the sort
    // numbers IRSZ and then NEV.
    clickCell(rowOf("NEV"), 2);
    clickCell(rowOf("AZON"), 2);
    clickCell(rowOf("IRSZ"), 2);
    clickCell(rowOf("IRSZ"), 3);
    clickCell(rowOf("NEV"), 3);
    addCondition("NEV", ListOperator::Equal, "Black and Decker");
    addCondition("NEV", ListOperator::Equal, "O'Brien or Sons");
    addCondition("NEV", ListOperator::StartsWith, "Kov");
    // Customers 6 and 7 are in the expected result, though as texts 6 and 7 would lie outside 1 to
    // 10.
    addCondition("AZON", ListOperator::Between, "1", "10"); // as numbers, not texts
    EXPECT_EQ(builder.sg->item(rowOf("NEV"), 5)->text(),
              QStringLiteral("= 'Black and Decker' or = 'O''Brien or Sons' or like 'Kov%'"));

    builder.b_indul->click();
    EXPECT_TRUE(fake.shown.isEmpty());
    ASSERT_TRUE(builder.result().active());
    EXPECT_EQ(builder.result().field(0)->fieldName(), QStringLiteral("NEV"));
    EXPECT_EQ(resultColumn(0), QStringList({"Black and Decker", "Kovács Árpád", "O'Brien or Sons"}));
    EXPECT_EQ(builder.grid->model()->rowCount(), 3);
    // AZON stands above NEV in the grid, so its bounds become P1 and P2 although they were entered
    // last. Each cast is as long as its value, 1 and 2 characters.
    EXPECT_TRUE(builder.m_sql->toPlainText().contains(
        QStringLiteral("UGYFEL.AZON between CAST(:P1 AS VARCHAR(1)) and CAST(:P2 AS VARCHAR(2))")));

    builder.e_cim->setText(QStringLiteral("Válogatott ügyfelek"));
    builder.b_preview->click();
    // The preview opens as a child of the builder, so it can be found from there.
    auto* viewer = builder.findChild<TRtfViewfm*>();
    ASSERT_NE(viewer, nullptr);
    const QString listing = viewer->re1->toPlainText();
    EXPECT_TRUE(listing.startsWith(QStringLiteral("Válogatott ügyfelek"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("O'Brien or Sons")));
    // The printed list must keep the order of the result, not just hold the same rows.
    EXPECT_LT(listing.indexOf(QStringLiteral("Black and Decker")), listing.indexOf(QStringLiteral("Kovács")));

    builder.b_result->click();
    // Being the first message recorded, it also shows that neither the run nor the preview raised
    // one of this kind.
    EXPECT_EQ(fake.texts(QStringLiteral("information")).value(0),
              QStringLiteral(
                  "Megadott feltétel:\nUGYFEL.AZON between '1' and '10' and (UGYFEL.NEV = 'Black and Decker' "
                  "or UGYFEL.NEV = 'O''Brien or Sons' or UGYFEL.NEV like 'Kov%')\n"
                  "Kiválasztott mezők:\nUGYFEL.NEV,UGYFEL.AZON,UGYFEL.IRSZ"));
}

TEST_F(ListBuilderWindow, emptyResultsAndClearedConditions) {
    addCondition("NEV", ListOperator::Equal, "Nobody");
    // A preview with no rows gives a message, and so does storing. Messages pile up in the fake,
    // so the second one is at index 1.
    builder.b_preview->click();
    EXPECT_EQ(fake.texts(QStringLiteral("information")), QStringList{QStringLiteral("Nincs mit nyomtatni.")});
    builder.b_tarolas->click();
    EXPECT_EQ(fake.texts(QStringLiteral("information")).value(1), QStringLiteral("Nincs mit tárolni"));

    // An untouched statement follows the grid; one edited by hand stands until a new query.
    builder.b_wheremindtorol->click();
    EXPECT_EQ(builder.sg->item(rowOf("NEV"), 5)->text(), QString());
    builder.b_indul->click();
    EXPECT_EQ(builder.result().recordCount(), 8);
    // Editing the text cuts it loose from the grid: the mark set on the next line must not rebuild
    // the statement. The added condition leaves two rows, and CIM is still in the result although
    // only NEV is marked.
    builder.m_sql->appendPlainText(QStringLiteral(" where AZON < 3"));
    clickCell(rowOf("NEV"), 2);
    builder.b_indul->click();
    EXPECT_EQ(builder.result().recordCount(), 2);
    EXPECT_NE(builder.result().findField(QStringLiteral("CIM")), nullptr); // still every column
    // A new query drops the typed text, closes the result and clears the marks.
    builder.b_ujlekerdezes->click();
    EXPECT_TRUE(builder.m_sql->toPlainText().isEmpty());
    EXPECT_FALSE(builder.result().active());
    EXPECT_EQ(builder.sg->item(rowOf("NEV"), 2)->text(), QString());

    // A pattern longer than the CHAR(4) column is still just a value to match.
    builder.b_ujlekerdezes->click();
    // With its percent signs the pattern is 5 characters long and the second value has 6, both
    // more than the column holds. Neither may raise an error. 1011 alone matches the pattern, and
    // three customers have it.
    addCondition("IRSZ", ListOperator::Contains, "011");
    addCondition("IRSZ", ListOperator::Equal, "101100");
    builder.b_indul->click();
    EXPECT_EQ(builder.result().recordCount(), 3);
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
}

TEST_F(ListBuilderWindow, aHandTypedStatementThatIsNoSelectIsRefused) {
    // The refusal is checked three ways: by the message, by the result that stays closed and by
    // the row count.
    builder.m_sql->setPlainText(QStringLiteral("DELETE FROM UGYFEL"));
    builder.b_indul->click();
    EXPECT_EQ(fake.texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Csak lekérdezés (SELECT) futtatható.")});
    EXPECT_FALSE(builder.result().active());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UGYFEL")), QStringLiteral("8"));

    // Storing must refuse as well as running does, and a DELETE wrapped in a block is no better
    // than a plain one. The count of 2 includes the error from the first attempt.
    builder.m_sql->setPlainText(QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM UGYFEL; END"));
    builder.b_tarolas->click();
    EXPECT_EQ(fake.texts(QStringLiteral("error")).size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UGYFEL")), QStringLiteral("8"));

    // A real query in small letters still runs, so the check does not depend on the case of the
    // keyword and the earlier refusals leave nothing blocked.
    builder.m_sql->setPlainText(QStringLiteral("select NEV from UGYFEL where AZON = 8"));
    builder.b_indul->click();
    EXPECT_EQ(resultColumn(0), QStringList{QStringLiteral("Black")});
}

TEST_F(ListBuilderWindow, distinctValuesFillTheChoiceAndAreCapped) {
    clickCell(rowOf("IRSZ"), 0);
    builder.b_where->click();
    builder.b_distinct->click();
    ASSERT_TRUE(builder.cb_valaszt->isVisible());
    // Nothing is chosen at first, so no value is offered as if the user had picked it.
    EXPECT_EQ(builder.cb_valaszt->currentIndex(), -1);
    QStringList items;
    for (int i = 0; i < builder.cb_valaszt->count(); ++i)
        items << builder.cb_valaszt->itemText(i);
    EXPECT_EQ(items, QStringList({"1011", "4024", "6720", "7621", "9021"}));
    // The signal is emitted directly because setting the index from code does not raise activated.
    // Index 1 is 4024, which must land in the value box.
    builder.cb_valaszt->activated(1);
    EXPECT_EQ(builder.e_szuro->text(), QStringLiteral("4024"));

    bool truncated = false;
    EXPECT_EQ(builder.core().DistinctValues(QStringLiteral("IRSZ"), 2, &truncated),
              QStringList({"1011", "4024"}));
    EXPECT_TRUE(truncated);
    // Exactly five values exist, so a limit of five cuts nothing off and the flag must go back to
    // false.
    builder.core().DistinctValues(QStringLiteral("IRSZ"), 5, &truncated);
    EXPECT_FALSE(truncated);
}

TEST_F(ListBuilderWindow, theMasterDataMenuOpensTheBuilderAndItKeepsItsMarks) {
    TableWindowRequest request;
    ASSERT_TRUE(PrepareTableWindow(QStringLiteral("UGYFEL"), QString(), QString(), true, false, request));
    // Both flags are set because the window is new and has neither controls nor rows yet.
    request.mustRebuild = request.mustReload = true;
    TTorzsfm window(request.table, request.module);
    window.show();
    window.prepare(request);
    QAction* item = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == QStringLiteral("Saját öszeállítású lista"))
            item = a;
    ASSERT_NE(item, nullptr);

    QString title;
    // The builder opens modally and trigger() returns only once it is closed. The timer therefore
    // has to be set before, so that it fires inside the builder's own event loop, and the lambda
    // must end by closing the window.
    QTimer::singleShot(0, [&] {
        // The fixture's own builder is open as well; asking for the active modal window gets the
        // one opened from the menu.
        auto* open = qobject_cast<Ttorzsmazsolafm*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        title = open->windowTitle();
        open->sgSelectCell(1, 2);
        open->b_vissza->click();
    });
    item->trigger();
    EXPECT_EQ(title, QStringLiteral("Feltételek szerinti szűrés :UGYFEL"));

    QString mark;
    // On the second opening the mark is read before anything is clicked, so the 1 can only come
    // from the first visit. This time the window is closed with the other button.
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<Ttorzsmazsolafm*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        mark = open->sg->item(1, 2)->text();
        open->B_feltetel->click();
    });
    item->trigger();
    EXPECT_EQ(mark, QStringLiteral("1"));
    // Two openings but a single child: the window is kept and used again, which is how the mark
    // survives.
    EXPECT_EQ(window.findChildren<Ttorzsmazsolafm*>().size(), 1);
}

TEST_F(ListBuilderWindow, marksSortNumbersAndConnectivesFollowTheKeyboard) {
    QTableWidget* sg = builder.sg;
    sg->setFocus();
    auto press = [&](int row, int column, Qt::Key key) {
        sg->setCurrentCell(row, column);
        QTest::keyClick(sg, key);
    };
    auto cell = [&](int row, int column) { return sg->item(row, column)->text(); };
    const int nev = rowOf("NEV"), azon = rowOf("AZON");
    struct Step {
        int row, column;
        Qt::Key key;
        QString nevAfter, azonAfter; // the cell of the column for both rows afterwards
    };
    // The steps build on each other, so their order is fixed. Space, Return and Enter toggle; Plus
    // only sets and Minus only clears, which is why repeating them changes nothing. Marks and sort
    // numbers are counted separately, so AZON starts at 1 again in column 3.
    const Step steps[] = {
        {nev, 2, Qt::Key_Space, "1", ""},  {azon, 2, Qt::Key_Return, "1", "2"},
        {azon, 2, Qt::Key_Plus, "1", "2"}, // already marked: unchanged
        {nev, 2, Qt::Key_Minus, "", "1"},  // the later mark moves up
        {nev, 2, Qt::Key_Minus, "", "1"},  // already clear: unchanged
        {nev, 2, Qt::Key_Plus, "2", "1"},  {azon, 3, Qt::Key_Space, "", "1"},
        {nev, 3, Qt::Key_Enter, "2", "1"}, {azon, 3, Qt::Key_Space, "1", ""},
    };
    for (const Step& s : steps) {
        press(s.row, s.column, s.key);
        EXPECT_EQ(cell(nev, s.column), s.nevAfter) << "key " << s.key << " column " << s.column;
        EXPECT_EQ(cell(azon, s.column), s.azonAfter) << "key " << s.key << " column " << s.column;
    }
    // An untouched field shows and after the first press, or after the second.
    press(nev, 4, Qt::Key_Space);
    EXPECT_EQ(cell(nev, 4), QStringLiteral("and"));
    press(nev, 4, Qt::Key_Space);
    EXPECT_EQ(cell(nev, 4), QStringLiteral("or"));
    press(nev, 4, Qt::Key_Plus); // no meaning for and/or
    EXPECT_EQ(cell(nev, 4), QStringLiteral("or"));
    // Arrow keys still move, and a key on the label column changes nothing.
    press(nev, 1, Qt::Key_Space);
    EXPECT_EQ(cell(nev, 2), QStringLiteral("2"));
    QTest::keyClick(sg, Qt::Key_Down);
    EXPECT_EQ(sg->currentRow(), nev + 1);

    // The statement follows the marks set from the keyboard: AZON first, then NEV, by NEV.
    builder.b_indul->click();
    ASSERT_TRUE(builder.result().active());
    EXPECT_EQ(builder.result().field(0)->fieldName(), QStringLiteral("AZON"));
    EXPECT_EQ(builder.result().field(1)->fieldName(), QStringLiteral("NEV"));
    QStringList names = resultColumn(1);
    // With no condition set all customers are listed. Asking for more than three keeps the order
    // check below from passing on a nearly empty result.
    EXPECT_GT(names.size(), 3);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}
