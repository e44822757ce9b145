/*
 * Builds edit forms from VEZERLO over the demo database and checks what a user meets: layout,
 * colours, shown texts, key filtering, focus moves and saving. Each test starts with build(),
 * which opens the query, creates the controls in the scroll area and fills them from the current
 * row. The tests then find controls by name, with L_, E_ and B_ for label, edit and button. Date
 * choices and messages go through fake, which hands out queued answers and records the texts.
 */
#include "app/demodatabase.h"
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/editform.h"
#include "framework/parabutton.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "schema/catalog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The demo database, connected as the working connection, with a customer form built from VEZERLO.
class EditForm : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
        DemoDatabase::create(dir.filePath(QStringLiteral("demo.fdb")));
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("demo.fdb")),
                              QStringLiteral("USER NAME=SYSDBA")});
        tdm.d_alap.open();
        QFont font = area.font();
        font.setPointSize(8); // the framework windows' font
        area.setFont(font);
        area.resize(700, 400);
        area.show();
        // Focus moves and QApplication::focusWidget() depend on an active window, so the fixture
        // waits for it. A failed ASSERT in SetUp skips the test body.
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // where is a whole WHERE clause or empty. The order matters: BuildEditForm() receives the
    // opened query, and ShowRecord() fills the controls that it created.
    void build(const QString& table, const QString& where) {
        select.setSql(QStringLiteral("SELECT * FROM ") + table + QLatin1Char(' ') + where);
        select.open();
        rows = BuildEditForm(&area, table, select, &fieldNames);
        ShowRecord(select, &area);
    }

    // Returns null when no child has the name and also when the child is of another class, so a
    // wrong W looks like a missing control.
    template <typename W = QWidget> W* control(const char* name) {
        return area.findChild<W*>(QString::fromLatin1(name));
    }

    QString value(const QString& sql) {
        Query q(QStringLiteral("check"));
        q.setSql(sql);
        q.open();
        // NULL gets a text of its own, so that it can be told from an empty string.
        return q.field(0)->isNull() ? QStringLiteral("<null>") : q.field(0)->asString();
    }

    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
    QScrollArea area;
    // Declared after tdm and so destroyed before it: the query does not outlive the connection
    // object.
    Query select{QStringLiteral("q_torzs")};
    QStringList fieldNames;
    int rows = 0;
};
} // namespace

TEST_F(EditForm, customerFormIsBuiltFromVezerloAndSavesAChangedField) {
    build(QStringLiteral("UGYFEL"), QStringLiteral("WHERE AZON = 3"));
    EXPECT_EQ(rows, 12); // ten rows, the memo takes two more
    EXPECT_EQ(fieldNames.first(), QStringLiteral("AZON"));
    // Label column 30 characters wide: labels 180, buttons at 186, edits at 226.
    EXPECT_EQ(control("L_NEV")->geometry(), QRect(2, 24, 180, 20));
    EXPECT_EQ(control<QLabel>("L_NEV")->text(), QStringLiteral(" Név"));
    EXPECT_EQ(control("B_IRSZ")->geometry(), QRect(186, 45, 38, 18));
    EXPECT_EQ(control("E_CIM")->geometry().topLeft(), QPoint(226, 63));
    auto* irsz = control<TParaButton>("B_IRSZ");
    ASSERT_NE(irsz, nullptr);
    EXPECT_EQ(irsz->property("param2").toString(), QStringLiteral("VAROS"));
    EXPECT_EQ(irsz->property("param4").toString(), QStringLiteral("UGYFEL_VAROS"));
    EXPECT_EQ(irsz->text(), QStringLiteral("?"));
    EXPECT_NE(control<QLabel>("PF1_IRSZ"), nullptr);
    EXPECT_EQ(area.property("tag").toInt(), 1);
    // NOT NULL columns and NOTNULL "I" rows are yellow.
    EXPECT_EQ(control("E_NEV")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(control("E_AZON")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_NE(control("E_CIM")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(control("E_MEGJEGYZES")), nullptr);

    // Shown whole although longer than the input length; a NULL date is empty.
    auto* limit = control<QLineEdit>("E_HITELKERET");
    // The expected text is written with plain spaces, which are then exchanged for the locale's
    // group separator, as that may be a different space character.
    EXPECT_EQ(limit->text().trimmed(),
              QStringLiteral("2 500 000,00").replace(QLatin1Char(' '), QLocale().groupSeparator()));
    EXPECT_EQ(control<QLineEdit>("E_SZULDAT")->text(), QString());
    const QString modified = control<QLineEdit>("E_MODOSITVA")->text();
    EXPECT_EQ(modified, QString()); // the trigger fills it only on update

    auto* cim = control<QLineEdit>("E_CIM");
    cim->setFocus();
    cim->selectAll();
    QTest::keyClicks(cim, QStringLiteral("Kossuth ter 1."));
    EditFormFields fields(&area);
    Query qi(QStringLiteral("qi_torzs")), qu(QStringLiteral("qu_torzs")), qd(QStringLiteral("qd_torzs"));
    QStringList columns;
    for (int i = 0; i < select.fieldCount(); ++i)
        columns << select.field(i)->fieldName();
    BuildWindowStatements(QStringLiteral("UGYFEL"), columns, qi, qu, QStringLiteral("AZON"), qd);
    // qu comes before qi here, but after it in BuildWindowStatements(). Both are Query objects, so
    // the compiler does not notice a swap.
    ASSERT_TRUE(PostRecord(QStringLiteral("UGYFEL"), select, qu, qi, {QStringLiteral("AZON")},
                           EditState::Update, fields));
    EXPECT_EQ(value(QStringLiteral("SELECT CIM FROM UGYFEL WHERE AZON = 3")),
              QStringLiteral("Kossuth ter 1."));
    // Untouched fields must survive the save: the empty date edit leaves NULL in the table, and
    // the amount shown as 2 500 000,00 is still 2500000.00.
    EXPECT_EQ(value(QStringLiteral("SELECT SZULDAT FROM UGYFEL WHERE AZON = 3")), QStringLiteral("<null>"));
    EXPECT_EQ(value(QStringLiteral("SELECT CAST(HITELKERET AS VARCHAR(20)) FROM UGYFEL WHERE AZON = 3")),
              QStringLiteral("2500000.00"));
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT MIROL || ' -> ' || MIRE FROM DOKU WHERE TABLA = 'UGYFEL' AND MEZO = 'CIM'")),
              QStringLiteral("Tisza Lajos körút 2. -> Kossuth ter 1."));
    // One log row for one changed field: the fields saved with their old value leave no entry.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DOKU")), QStringLiteral("1"));

    // The trigger stamped the row: the time stamp is shown whole, not cut to eight characters.
    select.open();
    ShowRecord(select, &area);
    // A date of ten characters, a separator and a time of eight make 19.
    EXPECT_EQ(control<QLineEdit>("E_MODOSITVA")->text().size(), 19);
}

TEST_F(EditForm, typingIsFilteredAndButtonsFillTheirField) {
    build(QStringLiteral("UGYFEL"), QStringLiteral("WHERE AZON = 2"));
    // A date is longer than the input length of its edit and is still shown whole.
    EXPECT_EQ(control<QLineEdit>("E_SZULDAT")->text(), QStringLiteral("1982.11.02"));
    auto* azon = control<QLineEdit>("E_AZON");
    azon->clear();
    azon->setFocus();
    // The letter and the comma are refused, while the minus sign is accepted even after the
    // digits.
    QTest::keyClicks(azon, QStringLiteral("1a2,3-"));
    EXPECT_EQ(azon->text(), QStringLiteral("123-"));
    // The input length limits typing: ten characters for an integer.
    QTest::keyClicks(azon, QStringLiteral("4567890123"));
    // "123-" already takes four places, so six of the ten digits fit.
    EXPECT_EQ(azon->text().size(), 10);

    auto* aktiv = control<QLineEdit>("E_AKTIV");
    auto* cycle = control<TParaButton>("B_AKTIV");
    aktiv->clear();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        cycle->click();
        seen << aktiv->text();
    }
    EXPECT_EQ(seen, (QStringList{"I", "N", "I"}));

    // The answer must be queued before the click, which asks for the date at once.
    fake.dateAnswers.enqueue(QDate(1982, 11, 3));
    control<TParaButton>("B_SZULDAT")->click();
    EXPECT_EQ(control<QLineEdit>("E_SZULDAT")->text(), QStringLiteral("1982.11.03"));
}

TEST_F(EditForm, leavingAnInvalidFieldTellsOnceAndReturnsTheFocus) {
    build(QStringLiteral("RENDELES"), QStringLiteral("WHERE SORSZAM = 1001"));
    auto* datum = control<QLineEdit>("E_DATUM");
    auto* osszeg = control<QLineEdit>("E_OSSZEG");
    datum->setFocus();
    // Eight digits are read as year, month and day, here 30 February. The message shows them with
    // dots although they were entered without.
    datum->setText(QStringLiteral("20260230"));
    osszeg->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Hibás dátum.\n2026.02.30")});
    EXPECT_EQ(QApplication::focusWidget(), datum);

    // Pressing the field's own date button does not complain first.
    fake.dateAnswers.enqueue(QDate(2026, 2, 27));
    // datum has the focus again and was refused before, so the count staying at 1 shows that
    // leaving it for its own button is exempt from the check.
    control<TParaButton>("B_DATUM")->setFocus();
    QApplication::processEvents();
    control<TParaButton>("B_DATUM")->click();
    QApplication::processEvents();
    EXPECT_EQ(fake.texts(QStringLiteral("information")).size(), 1);
    EXPECT_EQ(datum->text(), QStringLiteral("2026.02.27")); // an invalid text starts the calendar today
}

// Without form rows in VEZERLO the columns appear under their own names, and required ones such as
// KOD are still yellow.
TEST_F(EditForm, tablesWithoutFormRowsGetTheGenericLayout) {
    build(QStringLiteral("RENDELES_TETEL"), QString());
    EXPECT_EQ(fieldNames, (QStringList{"SORSZAM", "TETEL", "KOD", "MENNYISEG", "AR"}));
    EXPECT_EQ(control<QLabel>("L_KOD")->text(), QStringLiteral(" KOD"));
    EXPECT_EQ(control("E_KOD")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_NE(control("E_AR")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(control("E_TETEL")->geometry().top(), 23);
}

TEST_F(EditForm, enterAndArrowsMoveBetweenFieldsAndEmptyRequiredFieldsAreNamed) {
    build(QStringLiteral("VAROS"), QStringLiteral("WHERE IRSZ = '1011'"));
    ClearFields(&area);
    auto* nev = control<QLineEdit>("E_NEV");
    nev->setFocus();
    QApplication::processEvents();
    // Return moves to the next field and the up arrow back to the previous one, so the pair of
    // keys ends where it began.
    QTest::keyClick(nev, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), control("E_MEGYE"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nev);

    Query qi(QStringLiteral("qi_torzs")), qu(QStringLiteral("qu_torzs")), qd(QStringLiteral("qd_torzs"));
    BuildWindowStatements(QStringLiteral("VAROS"), {"IRSZ", "NEV", "MEGYE"}, qi, qu, QStringLiteral("IRSZ"),
                          qd);
    EditFormFields fields(&area);
    auto required = [&fields](const QString& f) { return fields.required(f); };
    // The result names the required fields without text, with a semicolon after each. MEGYE is
    // empty as well but not required, so it is left out.
    EXPECT_EQ(MissingRequiredFields(qi, fields, required), QStringLiteral("IRSZ;NEV;"));
    control<QLineEdit>("E_NEV")->setText(QStringLiteral("Vác"));
    EXPECT_EQ(MissingRequiredFields(qi, fields, required), QStringLiteral("IRSZ;"));
}
