/*
 * Drives dictionary windows as a user would: a master data window is opened on the demo database,
 * codes are typed in, fields are left and buttons clicked, and the modal window this opens is
 * answered from a timer. The opening click does not return until that window closes, so a
 * DictionaryAnswer must exist before the click, and what it recorded is compared afterwards. Tests
 * that alter the form's rows in VEZERLO do so before open(), because the form is built from them.
 */
#include "app/demodatabase.h"
#include "common/guard.h"
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/dictionaryui.h"
#include "framework/parabutton.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "torzsdriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Acts on every dictionary window that opens modally over the form, and counts the openings.
class DictionaryAnswer {
public:
    // A click that opens a modal window blocks the test, but the window's own event loop still
    // runs this timer, so act is called while the click is waiting. act has to close the window;
    // otherwise a tick 5 ms later finds it again, runs act once more and raises the count.
    explicit DictionaryAnswer(std::function<void(TTorzsfm&)> act) : m_act(std::move(act)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or when it is of another type, so
            // other dialogs are left alone.
            auto* w = qobject_cast<TTorzsfm*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || m_busy)
                return;
            // act may process events while it clicks and types. The flag keeps a timer tick in
            // that time from calling act a second time within itself.
            m_busy = true;
            ++opened;
            m_act(*w);
            m_busy = false;
        });
        m_timer.start(5);
    }
    int opened = 0;

private:
    std::function<void(TTorzsfm&)> m_act;
    // Sends the signal whose lambda holds this. As a member it is destroyed with the object, and
    // that ends the connection.
    QTimer m_timer;
    bool m_busy = false;
};

QString searchText(TTorzsfm& w) {
    return w.findChild<QLineEdit*>(QStringLiteral("e_keres"))->text();
}
// Selecting first makes the typed text replace the old one. The keys arrive one at a time, so the
// window sees "6" before "67".
void search(TTorzsfm& w, const QString& text) {
    auto* e = w.findChild<QLineEdit*>(QStringLiteral("e_keres"));
    e->selectAll();
    QTest::keyClicks(e, text);
}
void press(TTorzsfm& w, const char* button) {
    w.findChild<QToolButton*>(QString::fromLatin1(button))->click();
}

// The demo database as the working connection and a master data window whose dictionary
// buttons open real dictionary windows.
class DictionaryWindow : public ::testing::Test, public TorzsWindowDriver {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
        DemoDatabase::create(dir.filePath(QStringLiteral("demo.fdb")));
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("demo.fdb")),
                              QStringLiteral("USER NAME=SYSDBA")});
        tdm.d_alap.open();
        tdm.AfterConnect();
        RegisterTorzsWindow();
    }
    // The reporter goes first: a test may have set one that refers to a list local to its body,
    // and that list no longer exists here. The test's window is destroyed before the registry
    // releases its own, and the factory is removed after both.
    void TearDown() override {
        setErrorReporter({});
        window.reset();
        TableWindowRegistry::instance().releaseAll();
        TableWindowRegistry::instance().setFactory({});
        QLocale::setDefault(QLocale::c());
    }

    // Hides the driver's open() and fixes its other arguments, so that a test passes just the
    // table.
    TTorzsfm& open(const QString& table) {
        return TorzsWindowDriver::open(table, true, false, QString(), true);
    }

    QString info(const char* name) { return control<QLabel>(QString::fromLatin1(name))->text(); }
    // Types a code into a field and leaves it for another control, as a user does.
    void typeAndLeave(QLineEdit* field, const QString& text, QWidget* next) {
        // A closed dictionary hands the keyboard back to the form: else leaving is no focus move.
        EXPECT_TRUE(QTest::qWaitForWindowActive(field->window(), 2000));
        field->setFocus(Qt::TabFocusReason);
        // Selecting the old code makes the typed text replace it. The look-up is set off by the
        // setFocus() on next, which takes the focus away from the field.
        field->selectAll();
        QTest::keyClicks(field, text);
        next->setFocus(Qt::TabFocusReason);
        QTest::qWait(50); // a dictionary opened by leaving the field opens after the focus move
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

    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
};
} // namespace

// Follows one pick from the click to the database: the window starts with the field's code as its
// search text, the chosen row is copied into IRSZ and MEGJEGYZES, and PostClick() saves the
// customer.
TEST_F(DictionaryWindow, dictionaryButtonPicksARowAndFillsTheFormThroughItsPanel) {
    // The panel copies the county into the remark as well as the postcode into its field.
    exec(QStringLiteral("INSERT INTO PVEZERLO VALUES ('UGYFEL_VAROS', 'MEGYE', 'MEGJEGYZES', NULL, NULL)"));
    open(QStringLiteral("UGYFEL"));
    ASSERT_EQ(edit("IRSZ")->text(), QStringLiteral("1011"));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Budapest"));
    click("b_edit");

    QString caption, initialSearch, newRowCounty;
    DictionaryAnswer answer([&](TTorzsfm& d) {
        caption = d.windowTitle();
        initialSearch = searchText(d);
        // A new dictionary row starts with the module's default values.
        press(d, "b_insert");
        newRowCounty = d.findChild<QLineEdit*>(QStringLiteral("E_MEGYE"))->text();
        // The new row was started just to read its default values. It is cancelled before the
        // search, so that the pick is made among the stored rows.
        press(d, "b_cancel");
        search(d, QStringLiteral("67"));
        press(d, "b_kivalaszt");
    });
    // Returns after the lambda has closed the window, so the captured strings are filled when the
    // next lines compare them.
    control<TParaButton>(QStringLiteral("B_IRSZ"))->click();
    EXPECT_EQ(answer.opened, 1);
    EXPECT_EQ(caption, QStringLiteral("Választás szótárból * Tábla neve: Települések"));
    EXPECT_EQ(initialSearch, QStringLiteral("1011"));
    EXPECT_EQ(newRowCounty, QStringLiteral("Pest"));
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("6720"));
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("E_MEGJEGYZES"))->toPlainText(),
              QStringLiteral("Csongrád-Csanád"));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Szeged"));
    // The focus ends in the code field and not on the button that was clicked.
    EXPECT_EQ(window->focusWidget(), edit("IRSZ"));

    ASSERT_TRUE(window->PostClick());
    EXPECT_EQ(value(QStringLiteral("SELECT IRSZ FROM UGYFEL WHERE AZON = 1")), QStringLiteral("6720"));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Szeged"));
}

// A known code is accepted without a window; an unknown one opens the dictionary with the typed
// text as search. "67" is no full postcode, but the search lands on 6720 and the lambda picks it.
// For "99" the lambda goes back, and the field keeps what was typed.
TEST_F(DictionaryWindow, typedCodeIsLookedUpAndAnUnknownOneOpensTheDictionaryOnce) {
    open(QStringLiteral("UGYFEL"));
    click("b_edit");
    QStringList searches;
    DictionaryAnswer answer([&](TTorzsfm& d) {
        searches << searchText(d);
        if (searchText(d) == u"67")
            press(d, "b_kivalaszt"); // the search text found 6720
        else
            d.BackClick();
    });

    typeAndLeave(edit("IRSZ"), QStringLiteral("4024"), edit("CIM"));
    EXPECT_EQ(answer.opened, 0);
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("4024"));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Debrecen"));

    typeAndLeave(edit("IRSZ"), QStringLiteral("67"), edit("CIM"));
    EXPECT_EQ(searches, QStringList{QStringLiteral("67")});
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("6720"));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Szeged"));

    // Leaving through the field's own button: the button's click is the one opening.
    auto* own = control<TParaButton>(QStringLiteral("B_IRSZ"));
    // The count is still 1, from "67", after the focus move alone. If leaving the field opened a
    // window as well as the click, the total would be 3 instead of 2.
    typeAndLeave(edit("IRSZ"), QStringLiteral("99"), own);
    EXPECT_EQ(answer.opened, 1);
    own->click();
    QTest::qWait(50);
    EXPECT_EQ(answer.opened, 2);
    EXPECT_EQ(searches.last(), QStringLiteral("99"));
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("99")); // "Vissza" picks nothing

    // Leaving an empty optional field looks nothing up.
    edit("IRSZ")->setFocus(Qt::TabFocusReason);
    edit("IRSZ")->clear();
    edit("CIM")->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(answer.opened, 2);
}

TEST_F(DictionaryWindow, aCodeTheDictionaryDoesNotHoldIsMarkedAndLosesItsInfoText) {
    open(QStringLiteral("UGYFEL"));
    ASSERT_EQ(info("PF1_IRSZ"), QStringLiteral("Budapest"));
    click("b_edit");
    DictionaryAnswer answer([](TTorzsfm& d) { d.BackClick(); }); // the user picks nothing
    typeAndLeave(edit("IRSZ"), QStringLiteral("9999"), edit("CIM"));
    EXPECT_EQ(answer.opened, 1);
    EXPECT_EQ(edit("IRSZ")->text(), QStringLiteral("9999"));
    EXPECT_TRUE(HasUnknownCode(edit("IRSZ")));
    EXPECT_EQ(info("PF1_IRSZ"), QString()); // no longer the city of 1011

    // Leaving for a control that opens no dictionary marks it just the same.
    typeAndLeave(edit("IRSZ"), QStringLiteral("8888"), control<QWidget>(QStringLiteral("cb_sorrend")));
    EXPECT_EQ(answer.opened, 1);
    EXPECT_TRUE(HasUnknownCode(edit("IRSZ")));

    // A known code after an unknown one takes the mark off and describes it again; the next
    // unknown one is marked once more.
    typeAndLeave(edit("IRSZ"), QStringLiteral("4024"), edit("CIM"));
    EXPECT_EQ(answer.opened, 1);
    EXPECT_FALSE(HasUnknownCode(edit("IRSZ")));
    // The neighbouring CIM field gives the normal text colour, so the test needs no fixed colour
    // and notices a mark that is cleared in state but still visible.
    EXPECT_EQ(edit("IRSZ")->palette().color(QPalette::Text), edit("CIM")->palette().color(QPalette::Text));
    EXPECT_EQ(info("PF1_IRSZ"), QStringLiteral("Debrecen"));
    typeAndLeave(edit("IRSZ"), QStringLiteral("7777"), edit("CIM"));
    EXPECT_EQ(answer.opened, 2);
    EXPECT_TRUE(HasUnknownCode(edit("IRSZ")));
    EXPECT_EQ(info("PF1_IRSZ"), QString());
}

// The second and third steps go to another customer and back to the first one, so a description
// left standing from the row before is noticed.
TEST_F(DictionaryWindow, infoTextsFollowTheCurrentRow) {
    open(QStringLiteral("RENDELES"));
    struct Step {
        const char* button;
        const char* customer;
    } steps[] = {{"b_first", "Kovács Árpád"},
                 {"b_next", "Öreg Ügyes Kft."},
                 {"b_next", "Kovács Árpád"},
                 {"b_last", "Győri Kőfaragó Bt."}};
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(info("PF1_UGYFEL_AZON"), QString::fromUtf8(s.customer)) << s.button;
    }
    // A new row starts without descriptions; cancelling shows the current row's again.
    click("b_insert");
    EXPECT_EQ(info("PF1_UGYFEL_AZON"), QString());
    click("b_cancel");
    EXPECT_EQ(info("PF1_UGYFEL_AZON"), QStringLiteral("Győri Kőfaragó Bt."));
}

// The filter compares the county with the text in CIM, and the row count shows how that text was
// used. As a value, "x' OR 'a'='a" matches no county and gives 0 rows; joined into the SQL it
// would match them all. O'Brien must find its one row in spite of the apostrophe.
TEST_F(DictionaryWindow, quoteInAFieldFilterCannotChangeTheSql) {
    exec(QStringLiteral(
        "UPDATE VEZERLO SET SZOTWHERE = 'MEGYE = #CIM' WHERE MODUL = 'UGYFEL' AND SORREND = 30"));
    exec(QStringLiteral("INSERT INTO VAROS VALUES ('1111', 'Ófalu', 'O''Brien')"));
    open(QStringLiteral("UGYFEL"));
    click("b_edit");
    QString rows;
    DictionaryAnswer answer([&](TTorzsfm& d) {
        rows = d.findChild<QLabel*>(QStringLiteral("l_tetel"))->text();
        d.BackClick();
    });
    struct Case {
        const char* cim;
        const char* rows;
    } cases[] = {
        {"Pest", "1 tétel (szűrt)"},
        {"O'Brien", "1 tétel (szűrt)"},
        {"x' OR 'a'='a", "0 tétel (szűrt)"},
        {"Pest' --", "0 tétel (szűrt)"}};
    for (const Case& c : cases) {
        // The form stays open between the cases, so the filter has to be built from the field's
        // current text at each click.
        edit("CIM")->setText(QString::fromUtf8(c.cim));
        control<TParaButton>(QStringLiteral("B_IRSZ"))->click();
        EXPECT_EQ(rows, QString::fromUtf8(c.rows)) << c.cim;
    }
    // Four openings for four cases show that rows was written anew each time and not left over
    // from the case before.
    EXPECT_EQ(answer.opened, 4);
}

TEST_F(DictionaryWindow, formOfAWindowOpenedForTheUserFitsItsDataPanel) {
    // Opened as the menus open it: the form is built for the window the user sees.
    bool checked = false;
    DictionaryAnswer answer([&](TTorzsfm& w) {
        auto* area = w.findChild<QScrollArea*>(QStringLiteral("sb_data"));
        // The viewport is the measure, not the scroll area, because it leaves out the frame and
        // the scroll bars. An edit that reaches past it could be seen in full only by scrolling.
        const int width = area->viewport()->width();
        for (QLineEdit* e : area->widget()->findChildren<QLineEdit*>()) {
            if (!e->isVisibleTo(area->widget()))
                continue;
            EXPECT_GT(e->width(), 10) << e->objectName().toStdString();
            EXPECT_LE(e->geometry().right(), width) << e->objectName().toStdString();
            EXPECT_LE(e->geometry().bottom(), area->viewport()->height()) << e->objectName().toStdString();
        }
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        auto* info = area->widget()->findChild<QLabel*>(QStringLiteral("PF1_IRSZ"));
        EXPECT_EQ(info->text(), QStringLiteral("Budapest"));
        EXPECT_GE(info->width(), info->sizeHint().width()); // the description is not cut off
        checked = true;
        // Closes the window, which lets the blocking OpenTableWindow() below return.
        w.BackClick();
    });
    QStringList names, values;
    ASelectedRecord record;
    OpenTableWindow(QStringLiteral("UGYFEL"), QString(), QString(), true, false, names, values, record);
    EXPECT_TRUE(checked);
}

TEST_F(DictionaryWindow, brokenInfoSourceIsReportedAndTheRowsStillMove) {
    // The source is well formed but names a table that does not exist, so it passes the parser and
    // fails in the look-up. A malformed source would just leave the text empty.
    exec(QStringLiteral("UPDATE VEZERLO SET PLUSFIELD1 = 'NINCSTABLA.NEV,KOD=IRSZ' "
                        "WHERE MODUL = 'UGYFEL' AND SORREND = 30"));
    QStringList errors;
    // The error arrives as an exception_ptr, and rethrowing it is the way to get at its text.
    setErrorReporter([&errors](QObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    });
    open(QStringLiteral("UGYFEL"));
    click("b_next");
    EXPECT_EQ(edit("AZON")->text(), QStringLiteral("2"));
    // Has to end the test on failure, because last() must not be called on an empty list.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().contains(QStringLiteral("NINCSTABLA"))) << errors.last().toStdString();
}
