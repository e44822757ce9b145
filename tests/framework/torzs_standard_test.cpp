/*
 * Runs the master data window over a folder of dBase files instead of a database server. SetUp
 * writes konyv.dbf, opens the folder as the working connection and calls AfterConnect; each test
 * then opens the window on KONYV and works it through its controls. What was stored is read back
 * by fileRows, apart from the window's own rows. The file must be written before the window opens
 * on it, and the window must go before the connection does.
 */
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "fakeinteraction.h"
#include "fielddefs.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "qtprint.h"
#include "torzsdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A folder of dBase tables as the working connection (the STANDARD driver), with a small book
// table written by the program's own table writer.
class StandardTorzsWindow : public ::testing::Test, public TorzsWindowDriver {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The table is in the folder before the connection opens on it.
        writeBooks();
        tdm.d_alap.setDriverName(QStringLiteral("STANDARD"));
        tdm.d_alap.setParams({QStringLiteral("PATH=") + dir.path()});
        tdm.d_alap.open();
        tdm.AfterConnect();
    }
    // The window is held by the base class, which is destroyed after this fixture's own members;
    // without the reset it would outlive tdm.
    void TearDown() override { window.reset(); }

    void writeBooks() {
        // The order here is the column order of the store filled below. AR is held as a whole
        // number of hundredths with two decimals, so 349000 reads as 3490 and 5 as 0.05.
        const std::vector<FieldDef> fields{testFieldDef("KOD", DataType::String, StoreKind::Text, 6),
                                           testFieldDef("CIM", DataType::String, StoreKind::Text, 40),
                                           testFieldDef("AR", DataType::Float, StoreKind::Int64, 0, 10, 2),
                                           testFieldDef("KIADVA", DataType::Date, StoreKind::Int32)};
        struct Book {
            const char* kod;
            const char* cim; // UTF-8
            int64_t cents;
            QDate date;
        };
        // Written out of key order on purpose of the checks: a window that opens on K1 has sorted
        // the rows, as K3 comes first in the file.
        const Book books[] = {{"K3", "Egri csillagok", 349000, QDate(1901, 1, 1)},
                              {"K1", "Az ember tragédiája", 199050, QDate(1861, 5, 1)},
                              {"K2", "Árvíztűrő tükörfúrógép", 5, QDate(2020, 2, 29)}};
        ResultStore s;
        s.reset({StoreKind::Text, StoreKind::Text, StoreKind::Int64, StoreKind::Int32});
        for (const Book& b : books) {
            // strlen counts bytes, which is what appendBytes needs: an accented letter takes two
            // in UTF-8.
            s.appendBytes(0, b.kod, strlen(b.kod));
            s.appendBytes(1, b.cim, strlen(b.cim));
            s.appendInt(2, b.cents);
            s.appendInt(3, temporal::fromDate(b.date));
            // Closes the row, after one value was appended for each of the four columns.
            s.finishRow();
        }
        writeFileTable(dir.filePath(QStringLiteral("konyv.dbf")), fields, s);
    }

    // This overload hides the driver's open, so the base call is qualified.
    TTorzsfm& open() { return TorzsWindowDriver::open(QStringLiteral("KONYV")); }
    // The file's rows as read back from disk, "KOD|CIM|AR|KIADVA" ordered by KOD.
    QStringList fileRows() {
        // Opened straight on the file, only for its record count, which is compared with the
        // number of rows the query gives.
        FileTable t;
        t.open(dir.filePath(QStringLiteral("konyv.dbf")));
        Query q(QStringLiteral("check"));
        q.setSql(QStringLiteral("SELECT KOD, CIM, AR, KIADVA FROM KONYV ORDER BY KOD"));
        q.open();
        QStringList rows;
        // A null AR comes out as an empty part, as in "K1|...||1861-05-01"; the date is written in
        // ISO form whatever form the window shows.
        for (q.first(); !q.eof(); q.next())
            rows << QStringList{q.field(0)->asString(), q.field(1)->asString(), q.field(2)->asString(),
                                q.field(3)->value().toDate().toString(Qt::ISODate)}
                        .join(QLatin1Char('|'));
        EXPECT_EQ(rows.size(), t.recordCount()) << "the file and the query disagree";
        return rows;
    }

    // Declared first and so destroyed last: the folder is removed only after tdm is gone.
    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
};
} // namespace

TEST_F(StandardTorzsWindow, browsesSearchesAndSortsAFolderTable) {
    open();
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("3 tétel"));
    EXPECT_FALSE(control<QLabel>(QStringLiteral("l_readonly"))->isVisible());
    EXPECT_EQ(edit("KOD")->text().trimmed(), QStringLiteral("K1")); // ordered by the first column
    EXPECT_EQ(edit("CIM")->text(), QStringLiteral("Az ember tragédiája"));
    EXPECT_EQ(edit("KIADVA")->text(), QStringLiteral("1861.05.01"));

    auto* sort = control<QComboBox>(QStringLiteral("cb_sorrend"));
    // Chosen by its text, so the test does not depend on the place of CIM in the list.
    sort->setCurrentIndex(sort->findText(QStringLiteral("CIM")));
    QStringList byTitle; // the driver's own order of the titles
    {
        Query q(QStringLiteral("check"));
        q.setSql(QStringLiteral("SELECT CIM FROM KONYV ORDER BY CIM"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            byTitle << q.field(0)->asString();
    }
    // Guards the first() and last() calls below, which need a list that is not empty.
    ASSERT_EQ(byTitle.size(), 3);
    EXPECT_EQ(current("KOD"), QStringLiteral("K1")); // sorting keeps the row
    click("b_first");
    EXPECT_EQ(current("CIM"), byTitle.first());
    click("b_last");
    EXPECT_EQ(current("CIM"), byTitle.last());
    EXPECT_EQ(edit("CIM")->text(), byTitle.last());

    // Typed key by key, accented capitals included: the row follows each keystroke.
    auto* search = control<QLineEdit>(QStringLiteral("e_keres"));
    // The letter travels as the event's text with key code 0, so accented letters need no key of
    // their own. Sending the events one by one makes the search run for each prefix.
    auto type = [search](const QString& text) {
        search->clear();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search, &press);
        }
    };
    // The order matters, as each case starts from the row of the one before. "egrx" finds K3 with
    // "egr" and stays there when x matches nothing; "É" must then leave K3 alone; the last case
    // drops its x in the same way.
    const struct {
        const char* typed; // UTF-8
        const char* kod;
    } cases[] = {{"egrx", "K3"},
                 {"É", "K3"}, // no title begins with it (Á shares its first UTF-8 byte): the row stays
                 {"ÁRVÍ", "K2"},
                 {"az", "K1"},
                 {"árvíztűrő tükörx", "K2"}};
    for (const auto& c : cases) {
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(current("KOD"), QLatin1String(c.kod)) << c.typed;
        // The form must follow the list, not only the current row of the query.
        EXPECT_EQ(edit("KOD")->text().trimmed(), QLatin1String(c.kod)) << c.typed;
    }
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(StandardTorzsWindow, insertsEditsAndDeletesRowsOfTheFile) {
    open();
    click("b_insert");
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_state"))->text(), QStringLiteral("új tétel"));
    edit("KOD")->setText(QStringLiteral("K4"));
    edit("CIM")->setText(QStringLiteral("Légy jó mindhalálig"));
    edit("AR")->setText(QStringLiteral("2500.5"));
    edit("KIADVA")->setText(QStringLiteral("1920.03.15"));
    click("b_post");
    EXPECT_TRUE(fake.shown.isEmpty()) << fake.shown.value(0).text.toStdString();
    // Three books and the new one.
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("4 tétel"));
    EXPECT_EQ(current("KOD"), QStringLiteral("K4")); // back on the stored row

    click("b_first");
    click("b_edit");
    edit("CIM")->setText(QStringLiteral("Az ember tragédiája (Madách)"));
    edit("AR")->clear(); // an emptied number becomes null, never 0
    click("b_post");
    EXPECT_TRUE(fake.shown.isEmpty()) << fake.shown.value(0).text.toStdString();
    EXPECT_EQ(current("KOD"), QStringLiteral("K1"));
    // The rows that were not edited must come back unchanged, and the emptied AR of K1 as an empty
    // part between two bars.
    EXPECT_EQ(fileRows(),
              QStringList({"K1|Az ember tragédiája (Madách)||1861-05-01",
                           "K2|Árvíztűrő tükörfúrógép|0.05|2020-02-29", "K3|Egri csillagok|3490|1901-01-01",
                           "K4|Légy jó mindhalálig|2500.5|1920-03-15"}));

    // Delete asks first; No keeps the row, Yes removes exactly the current one.
    click("b_next");
    // Stops here if the wrong row is current, since the next steps delete it.
    ASSERT_EQ(current("KOD"), QStringLiteral("K2"));
    // The answer is queued before the click, because the question is asked and answered within it.
    fake.confirmAnswers.enqueue(false);
    click("b_delete");
    ASSERT_EQ(fake.texts(QStringLiteral("confirm")).size(), 1);
    // The preset button is No, so a hasty Enter deletes nothing.
    EXPECT_TRUE(fake.shown.last().defaultNo);
    EXPECT_EQ(fileRows().size(), 4);
    fake.confirmAnswers.enqueue(true);
    click("b_delete");
    EXPECT_EQ(fileRows(),
              QStringList({"K1|Az ember tragédiája (Madách)||1861-05-01", "K3|Egri csillagok|3490|1901-01-01",
                           "K4|Légy jó mindhalálig|2500.5|1920-03-15"}));
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("3 tétel"));
    EXPECT_EQ(current("KOD"), QStringLiteral("K3")); // the place in the list is kept
}

TEST_F(StandardTorzsWindow, theGenericFormOfAFileTableIsReadable) {
    open();
    window->resize(734, 566);
    // Lets the resize and the layout take effect before positions and widths are read.
    QApplication::processEvents();
    QWidget* form = window->findChild<QScrollArea*>(QStringLiteral("sb_data"))->widget();
    ASSERT_NE(form, nullptr);
    QList<int> editLefts;
    for (auto* label : form->findChildren<QLabel*>()) {
        if (label->objectName().startsWith(u"L_")) {
            // The text's width in the label's own font must fit the room inside the label,
            // otherwise it is cut.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
    }
    for (auto* e : form->findChildren<QLineEdit*>())
        editLefts << e->x();
    // One input field for each of the four columns.
    ASSERT_EQ(editLefts.size(), 4);
    // Counts the fields that share the left edge of the first; four means that they line up.
    EXPECT_EQ(editLefts.count(editLefts.first()), 4);
    // A picture is saved only when the variable names a folder. This dir hides the fixture's
    // temporary folder within the if.
    if (const QByteArray dir = qgetenv("VELMOR_SCREENSHOT_DIR"); !dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/torzs_konyv_dbf.png"));
}
