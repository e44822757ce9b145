/*
 * Works the master data window on a freshly created demo database: browsing, searching, inserting,
 * editing, copying, deleting, closing and picking a row. Each test opens the window through the
 * driver or the registry, acts on controls found by object name, and checks three places: the
 * controls, the current row, and the table as a separate query sees it. FakeInteraction takes the
 * place of the dialogs: it records what was shown and gives the answers queued beforehand, so an
 * answer must be queued before the click that asks. TearDown clears the window, the registry and
 * the locale, which would otherwise reach the next test.
 */
#include "app/demodatabase.h"
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "qtprint.h"
#include "torzsdriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The demo database as the working connection, and a master data window on one of its tables.
class TorzsWindow : public ::testing::Test, public TorzsWindowDriver {
protected:
    void SetUp() override {
        // The default locale is shared by the whole process, so TearDown sets it back to C for the
        // tests that follow.
        QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
        // The database file has to exist before the connection opens on it.
        DemoDatabase::create(dir.filePath(QStringLiteral("demo.fdb")));
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("demo.fdb")),
                              QStringLiteral("USER NAME=SYSDBA")});
        tdm.d_alap.open();
        tdm.AfterConnect();
    }
    void TearDown() override {
        // The driver's base class holds the window and is destroyed after this fixture's members,
        // so it is released here, while tdm still lives.
        window.reset();
        // The registry is one for the process: windows kept in it would stay on after this test's
        // connection is gone, and so would a factory set by one test.
        TableWindowRegistry::instance().releaseAll();
        TableWindowRegistry::instance().setFactory({});
        QLocale::setDefault(QLocale::c());
    }

    QString value(const QString& sql) {
        Query q(QStringLiteral("check"));
        q.setSql(sql);
        q.open();
        return q.isEmpty()            ? QStringLiteral("<none>")
               : q.field(0)->isNull() ? QStringLiteral("<null>")
                                      : q.field(0)->asString();
    }
    void exec(const QString& sql) {
        Query q(QStringLiteral("exec"));
        q.setSql(sql);
        q.execSql();
    }
    // Compares the whole text and returns the first match, or nullptr, so a caller checks the
    // result where the entry may be missing.
    QAction* menuAction(const QString& text) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    QStringList messages() const {
        QStringList texts;
        for (const auto& s : fake.shown)
            texts << s.text;
        return texts;
    }

    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
};
} // namespace

TEST_F(TorzsWindow, opensACustomerTableWithActiveRowsOnlyUntilUnchecked) {
    open(QStringLiteral("UGYFEL"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Törzs karbantartás * Tábla neve: Ügyfelek"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(),
              QStringLiteral("4 tétel (csak aktív)")); // AKTIV 'N' hidden, and the count says so
    EXPECT_FALSE(control<QLabel>(QStringLiteral("l_readonly"))->isVisible());
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_state"))->text(), QStringLiteral("böngész"));
    auto* sort = control<QComboBox>(QStringLiteral("cb_sorrend"));
    EXPECT_GT(sort->count(), 1);
    // The list opens sorted by the first entry.
    EXPECT_EQ(sort->currentIndex(), 0);
    EXPECT_EQ(edit("NEV")->text(), QStringLiteral("Kovács Árpád"));
    // While browsing the fields only show the row; b_edit or b_insert opens them for typing.
    EXPECT_TRUE(edit("NEV")->isReadOnly());

    QAction* active = menuAction(QStringLiteral("Csak az aktív tételeket látjuk"));
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->isEnabled());
    // Switching the filter off brings in the one inactive customer, 4 to 5, and the note in
    // brackets goes away.
    active->trigger();
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("5 tétel"));
    // The check box beside the count is the same switch.
    auto* box = control<QCheckBox>(QStringLiteral("cb_aktiv"));
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    box->click();
    // The box and the menu entry must stay in step whichever of them was used.
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("4 tétel (csak aktív)"));
    // It cannot throw away a row being typed.
    click("b_insert");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(active->isEnabled());
    // Cancelling ends the insert, and the switch can be used again.
    click("b_cancel");
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(TorzsWindow, aCallersFilterShowsInTheCount) {
    TableWindowRequest request;
    // Fills in the request for the table; the filter is added afterwards, so this call comes
    // first.
    ASSERT_TRUE(PrepareTableWindow(QStringLiteral("VAROS"), QString(), QString(), true, false, request));
    // A whole clause with its WHERE, not just the condition.
    request.filter = QStringLiteral("WHERE MEGYE = 'Pest'");
    // Both flags are raised by hand, since the filter was set after the request had been prepared.
    request.mustRebuild = request.mustReload = true;
    // Built here without the driver's open, because the request carries a filter of its own.
    window = std::make_unique<TTorzsfm>(request.table, request.module);
    window->show();
    window->prepare(request);
    // Of the six towns one is in Pest, and the note tells that the list is not the whole table.
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("1 tétel (szűrt)"));
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("cb_aktiv"))->isVisible()); // VAROS has no AKTIV
}

TEST_F(TorzsWindow, tableWithoutActiveColumnAndReadOnlyWindow) {
    // The second argument false opens the window for reading only, hence the hidden buttons below.
    open(QStringLiteral("VAROS"), false);
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("6 tétel"));
    EXPECT_FALSE(menuAction(QStringLiteral("Csak az aktív tételeket látjuk"))->isEnabled());
    EXPECT_TRUE(control<QLabel>(QStringLiteral("l_readonly"))->isVisible());
    for (const char* name : {"b_insert", "b_delete", "b_edit", "b_aktuj", "b_post", "b_cancel"})
        EXPECT_FALSE(control(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(window->findChild<QMenuBar*>()->actions()[1]->isEnabled()); // "Adatkezelés"
    // The duplicate check is built from the key list.
    EXPECT_EQ(window->core().duplicateCheck().sqlText(),
              QStringLiteral("SELECT * FROM\nVAROS\nWHERE\nIRSZ= :IRSZ"));
}

TEST_F(TorzsWindow, searchFindsTheLongestMatchingBeginningInTheSortColumn) {
    open(QStringLiteral("VAROS,X"));
    auto* sort = control<QComboBox>(QStringLiteral("cb_sorrend"));
    sort->setCurrentIndex(sort->findText(QStringLiteral("NEV")));
    // The search goes by the sort column, so the cases make sense only once this is NEV.
    ASSERT_EQ(window->core().sortField(), QStringLiteral("NEV"));
    EXPECT_EQ(current("NEV"), QStringLiteral("Budapest")); // ordered by name now
    // Letters that no longer match are left out of account: "gyx" finds Győr by "gy" and
    // "MISKOLCZ" finds Miskolc without its Z. "P" reaches Pécs although an accented letter
    // follows, and two blanks typed after that end on Budapest, the first by name.
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"Sz", "Szeged"}, {"gyx", "Győr"}, {"MISKOLCZ", "Miskolc"}, {"P", "Pécs"}, {"  ", "Budapest"}};
    auto* search = control<QLineEdit>(QStringLiteral("e_keres"));
    for (const auto& c : cases) {
        // Each case starts from an empty box, otherwise its letters would be added to those of the
        // last one.
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(current("NEV"), QString::fromUtf8(c.found)) << c.typed;
        EXPECT_EQ(edit("NEV")->text().trimmed(), QString::fromUtf8(c.found)) << c.typed;
    }
    // Nothing matching keeps the row.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("Xyz"));
    EXPECT_EQ(current("NEV"), QStringLiteral("Budapest"));
}

TEST_F(TorzsWindow, initialSearchTextPositionsTheWindow) {
    // The last argument is the text to search for at opening; "67" is the beginning of 6720. The
    // true before it opens the window for choosing, which is why b_kivalaszt is visible.
    open(QStringLiteral("VAROS"), true, true, QStringLiteral("67"));
    EXPECT_EQ(current("IRSZ"), QStringLiteral("6720"));
    EXPECT_TRUE(control(QStringLiteral("b_kivalaszt"))->isVisible());
}

TEST_F(TorzsWindow, insertStoresTheRowWithDefaultsAndReturnsToIt) {
    open(QStringLiteral("UGYFEL,X"));
    click("b_insert");
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_state"))->text(), QStringLiteral("új tétel"));
    EXPECT_FALSE(edit("NEV")->isReadOnly());
    EXPECT_TRUE(edit("NEV")->text().isEmpty());
    // The demo data has five customers, and 6 is a free key.
    edit("AZON")->setText(QStringLiteral("6"));
    edit("NEV")->setText(QStringLiteral("Új Ügyfél"));
    click("b_post");
    EXPECT_TRUE(fake.shown.isEmpty()) << qPrintable(messages().join(QLatin1Char('|')));
    EXPECT_EQ(window->core().state(), EditState::Browse);
    // Asks the table itself, so a value that only the form shows would not pass.
    EXPECT_EQ(value(QStringLiteral("SELECT NEV FROM UGYFEL WHERE AZON = 6")), QStringLiteral("Új Ügyfél"));
    // A new customer is active: the list shows it and the window is on it.
    EXPECT_EQ(value(QStringLiteral("SELECT AKTIV FROM UGYFEL WHERE AZON = 6")), QStringLiteral("I"));
    // AKTIV was not typed, yet the row is counted among the active ones: 4 becomes 5.
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("5 tétel (csak aktív)"));
    EXPECT_EQ(current("AZON"), QStringLiteral("6"));
}

TEST_F(TorzsWindow, dateFieldsTakeTheShownFormAndTheShortOnes) {
    open(QStringLiteral("UGYFEL"));
    ASSERT_EQ(edit("SZULDAT")->text().trimmed(), QStringLiteral("1975.03.14"));
    // A full date is taken with dots or as eight digits. With only a year and a month the first
    // day is stored: "2001.07" gives 2001-07-01 and "200203" gives 2002-03-01, not a date with a
    // two-digit year.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"1980.02.29", "1980-02-29"},
                 {"19991231", "1999-12-31"},
                 {"2001.07", "2001-07-01"},
                 {"200203", "2002-03-01"}};
    // Rises with each case, because a key that is already stored would be refused.
    int key = 10;
    for (const auto& c : cases) {
        click("b_insert");
        edit("AZON")->setText(QString::number(key));
        edit("NEV")->setText(QStringLiteral("Dátum %1").arg(key));
        edit("SZULDAT")->setFocus();
        // Typed key by key instead of set at once, so that the field's own input checks see each
        // character as they do with a user.
        QTest::keyClicks(edit("SZULDAT"), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit("SZULDAT")->text(), QString::fromLatin1(c.typed)); // nothing cut off
        click("b_post");
        EXPECT_EQ(window->core().state(), EditState::Browse)
            << c.typed << ": " << qPrintable(messages().join('|'));
        // The cast makes the database write the date, so the check does not lean on the program's
        // own date formatting.
        EXPECT_EQ(
            value(QStringLiteral("SELECT CAST(SZULDAT AS VARCHAR(10)) FROM UGYFEL WHERE AZON = %1").arg(key)),
            QString::fromLatin1(c.stored))
            << c.typed;
        ++key;
    }
}

TEST_F(TorzsWindow, escWhileTypingAsksAsClosingDoes) {
    open(QStringLiteral("VAROS"));
    click("b_insert");
    edit("IRSZ")->setText(QStringLiteral("1111"));
    // The answer is the index of a button: 0 stays in the window, 1 saves and closes, 2 closes
    // without saving.
    fake.messageAnswers.enqueue(0); // "Nem"
    // The key goes to the input field, as the focus would be there, and must still reach the
    // window.
    QTest::keyClick(edit("IRSZ"), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(fake.messageButtons.size(), 1);
    // Staying means that the typed text and the insert state are both untouched.
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("1111"));
    EXPECT_EQ(window->core().state(), EditState::Insert);

    fake.messageAnswers.enqueue(2); // without saving
    QTest::keyClick(edit("IRSZ"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Closing without saving must leave no trace of the new row.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM VAROS WHERE IRSZ = '1111'")), QStringLiteral("0"));

    // Browsing, Esc closes without a question.
    open(QStringLiteral("VAROS"));
    QTest::keyClick(control<QLineEdit>(QStringLiteral("e_keres")), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Still the two questions from before: this closing asked nothing.
    EXPECT_EQ(fake.messageButtons.size(), 2);
}

TEST_F(TorzsWindow, postRefusesAnExistingKeyAndMissingRequiredFields) {
    open(QStringLiteral("VAROS"));
    click("b_insert");
    // 1011 is already in the table and NEV stays empty, so the post has two reasons to fail.
    edit("IRSZ")->setText(QStringLiteral("1011"));
    click("b_post");
    // Both reasons come in one message, not one after the other.
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_TRUE(fake.shown[0].text.startsWith(QStringLiteral("Nem tárolható az alábbi hiba miatt:\n")));
    EXPECT_TRUE(fake.shown[0].text.contains(QStringLiteral("Kitöltendő mezőt üresen hagyott : NEV;")));
    EXPECT_TRUE(fake.shown[0].text.contains(QStringLiteral("Már van ilyen kódú tétel.")));
    // A refused post stays in the insert, so the user can correct what was typed.
    EXPECT_EQ(window->core().state(), EditState::Insert);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM VAROS")), QStringLiteral("6"));

    click("b_cancel");
    EXPECT_EQ(window->core().state(), EditState::Browse);
    // After the cancel the form shows the current row again and not the refused 1011 entry by
    // mistake of state.
    EXPECT_EQ(edit("IRSZ")->text(), current("IRSZ"));
}

TEST_F(TorzsWindow, editStoresAChangeAndNavigationAsksAboutUnsavedChanges) {
    open(QStringLiteral("VAROS"));
    click("b_next");
    ASSERT_EQ(current("IRSZ"), QStringLiteral("3525"));
    // Edit without a change: moving on is fine.
    click("b_edit");
    // With nothing changed there is nothing to lose, so the edit ends by itself and the move goes
    // ahead, from 3525 to 4024.
    click("b_next");
    EXPECT_TRUE(fake.shown.isEmpty());
    EXPECT_EQ(window->core().state(), EditState::Browse);
    ASSERT_EQ(current("IRSZ"), QStringLiteral("4024"));

    click("b_edit");
    edit("MEGYE")->setText(QStringLiteral("Hajdú"));
    // Now MEGYE differs from the stored value: the move is refused with a message and the row
    // stays 4024.
    click("b_next");
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(fake.shown[0].text, QStringLiteral("Adatbevitel közben van. Tárolja le, vagy dobja el!"));
    EXPECT_EQ(current("IRSZ"), QStringLiteral("4024"));
    click("b_post");
    // Still the one message from the refused move, so the post itself was silent.
    EXPECT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT MEGYE FROM VAROS WHERE IRSZ = '4024'")), QStringLiteral("Hajdú"));
    EXPECT_EQ(current("IRSZ"), QStringLiteral("4024")); // back on the stored row after the reload
    // A field that was not edited keeps its stored value.
    EXPECT_EQ(value(QStringLiteral("SELECT NEV FROM VAROS WHERE IRSZ = '4024'")), QStringLiteral("Debrecen"));
}

TEST_F(TorzsWindow, copyCurrentKeepsTheValuesForANewKey) {
    open(QStringLiteral("VAROS"));
    // Starts an insert filled with the values of the current row, here the first one, Budapest.
    click("b_aktuj");
    EXPECT_EQ(window->core().state(), EditState::Insert);
    EXPECT_EQ(edit("NEV")->text().trimmed(), QStringLiteral("Budapest"));
    // The copy needs a key of its own; with the old one the post would be refused as a duplicate.
    edit("IRSZ")->setText(QStringLiteral("1012"));
    click("b_post");
    // One query checks both copied columns, joined by a slash.
    EXPECT_EQ(value(QStringLiteral("SELECT NEV || '/' || MEGYE FROM VAROS WHERE IRSZ = '1012'")),
              QStringLiteral("Budapest/Pest"));
    EXPECT_EQ(current("IRSZ"), QStringLiteral("1012"));
}

TEST_F(TorzsWindow, deleteAsksFirstAndDefaultsToNo) {
    open(QStringLiteral("RENDELES"));
    click("b_last");
    ASSERT_EQ(current("SORSZAM"), QStringLiteral("1004"));
    click("b_delete"); // the queue is empty: answered No
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_TRUE(fake.shown[0].defaultNo);
    // A No must leave the four orders as they were.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RENDELES")), QStringLiteral("4"));

    // Queued before the click, as the question is answered within it.
    fake.confirmAnswers.enqueue(true);
    click("b_delete");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RENDELES WHERE SORSZAM = 1004")),
              QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("l_tetel"))->text(), QStringLiteral("3 tétel"));
    EXPECT_EQ(current("SORSZAM"), QStringLiteral("1003")); // the row before it is now the last
}

TEST_F(TorzsWindow, readOnlyWindowRefusesChangesEvenWhenAskedDirectly) {
    open(QStringLiteral("TERMEK")); // TABLAK forbids writing it
    // A Yes is waiting in the queue, so if the window did ask, the row would be deleted and the
    // count below would show it.
    fake.confirmAnswers.enqueue(true);
    // The handlers are called directly, because a read-only window hides the buttons that lead to
    // them.
    window->DeleteClick();
    window->InsertClick();
    window->EditClick();
    EXPECT_EQ(window->core().state(), EditState::Browse);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TERMEK")), QStringLiteral("4"));
}

TEST_F(TorzsWindow, deleteFromATableWithoutKeyIsRefused) {
    exec(QStringLiteral("CREATE TABLE NAPLO (SZOVEG VARCHAR(20))"));
    // Firebird makes a new table usable only once its creation is committed, so the INSERT needs
    // this first.
    tdm.d_alap.commit();
    exec(QStringLiteral("INSERT INTO NAPLO VALUES ('egy')"));
    open(QStringLiteral("NAPLO"));
    click("b_delete");
    // The one thing shown is the refusal, checked by its text; without a key the row could not be
    // named exactly.
    ASSERT_EQ(fake.shown.size(), 1);
    EXPECT_EQ(fake.shown[0].text, QStringLiteral("Nem törölhet elsődleges kulcs nélküli táblából"));
    // The row is still there.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NAPLO")), QStringLiteral("1"));
}

TEST_F(TorzsWindow, closingWhileEditingAsksWhatToDo) {
    open(QStringLiteral("VAROS"));
    click("b_edit");
    edit("MEGYE")->setText(QStringLiteral("Budapest"));
    fake.messageAnswers.enqueue(0); // "Nem"
    // The window refuses to close while the answer is "Nem", so it is still visible.
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(fake.messageButtons.size(), 1);
    // Fixes the order of the buttons, on which the queued indexes 0, 1 and 2 rest.
    EXPECT_EQ(fake.messageButtons[0], (QStringList{QStringLiteral("Nem"), QStringLiteral("Igen, mentéssel"),
                                                   QStringLiteral("Igen, mentés nélkül")}));
    fake.messageAnswers.enqueue(1); // save
    // Saves first and then closes, so the new MEGYE must be in the table.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT MEGYE FROM VAROS WHERE IRSZ = '1011'")),
              QStringLiteral("Budapest"));
}

TEST_F(TorzsWindow, dictionaryOpenedInSelectModeReturnsThePickedRow) {
    // Has to come before OpenTableWindow, which gets its window through the registry.
    RegisterTorzsWindow();
    // OpenTableWindow returns only after a row is picked, so the picking is scheduled beforehand
    // and runs from the event loop while the call is waiting.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TTorzsfm*>(w); t && t->isVisible()) {
                QLineEdit* search = t->findChild<QLineEdit*>(QStringLiteral("e_keres"));
                // "40" is the beginning of 4024, the row expected in the record.
                QTest::keyClicks(search, QStringLiteral("40"));
                t->findChild<QToolButton*>(QStringLiteral("b_kivalaszt"))->click();
            }
    });
    QStringList names, values;
    ASelectedRecord record;
    ASSERT_TRUE(
        OpenTableWindow(QStringLiteral("VAROS,V"), QString(), QString(), false, true, names, values, record));
    EXPECT_EQ(names.first(), QStringLiteral("IRSZ"));
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0].fieldName, QStringLiteral("IRSZ"));
    EXPECT_EQ(record[0].value.toString().trimmed(), QStringLiteral("4024"));
    // The window stays in the registry after the choice; TearDown releases it.
    EXPECT_EQ(TableWindowRegistry::instance().count(), 1);
}

TEST_F(TorzsWindow, generatedFormsAreReadable) {
    // The form with control rows and the generic one: every label shows its whole text, the
    // input fields of one column start at the same place, and nothing overlaps.
    for (const char* table : {"UGYFEL", "VAROS,X"}) {
        open(QString::fromLatin1(table));
        window->resize(734, 566);
        // Lets the new size and the layout take effect before geometries are read.
        QApplication::processEvents();
        QWidget* form = control<QScrollArea>(QStringLiteral("sb_data"))->widget();
        ASSERT_NE(form, nullptr) << table;
        QList<int> editLefts;
        QList<QRect> taken;
        // Direct children only: their geometries share one coordinate system, while a nested
        // widget would lie within its own parent and count as an overlap.
        for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A hidden widget may keep a place that a visible one uses.
            if (!w->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(w); label && w->objectName().startsWith(u"L_")) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << table << ": " << label->text().toStdString() << " is cut";
                // Tall enough for one line of its font, so the text is not cut at the top or
                // bottom either.
                EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
            }
            if (qobject_cast<QLineEdit*>(w) && w->objectName().startsWith(u"E_"))
                editLefts << w->x();
            // Compared with the widgets before it, so each pair is looked at once; its own place
            // is added only afterwards, or it would overlap itself.
            for (const QRect& r : taken)
                EXPECT_FALSE(r.intersects(w->geometry())) << table << ": " << w->objectName().toStdString();
            taken << w->geometry();
        }
        // Without this the first() below would be called on an empty list.
        ASSERT_FALSE(editLefts.isEmpty()) << table;
        EXPECT_EQ(editLefts.count(editLefts.first()), editLefts.size()) << table << ": fields not aligned";
        // Pictures are saved only when the variable names a folder; the part of the table name
        // after the comma is left out, so "VAROS,X" becomes torzs_VAROS.png.
        if (const QByteArray dir = qgetenv("VELMOR_SCREENSHOT_DIR"); !dir.isEmpty())
            window->grab().save(
                QString::fromLocal8Bit(dir) +
                QStringLiteral("/torzs_%1.png").arg(QString::fromLatin1(table).section(u',', 0, 0)));
    }
}
