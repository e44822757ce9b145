/*
 * Drives a BuilderUi inside a small shown window with mouse clicks and direct widget changes, then
 * compares the SQL that arrives in the command page. The fixture wires a BuilderHost to plain
 * widgets and puts the builder's four pages on tabs 1 to 4, with the command text on tab 0. A test
 * chooses a table, which fills the field list and one record per field, then sets conditions,
 * clicks a page's labels or Go, and builds. The host carries pointers to the fixture's table name
 * and field records, so test and builder work on the same state. Tab numbers decide which page an
 * action writes to, so the page has to be set before the action.
 */
#include "builder/builderui.h"
#include "fakeinteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stand
// in the global namespace beside QString. Inside the anonymous namespace below they would not be
// found, and a failed comparison would not show readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// The bar shows where one item ends: a list of A and B prints as "A|B", so an item that holds a
// blank or a comma is not taken for two.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '"' << l.join(QStringLiteral("|")).toStdString() << '"';
}

namespace {
// Reads the entries in index order, so a comparison with a list checks their order as well as
// their texts.
QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The main window's part the builder lives in, made of plain widgets.
class BuilderWindow : public ::testing::Test {
protected:
    // The order matters: the widgets exist before the host is filled, the host is filled before
    // the builder is made, and the builder's pages exist before they replace the placeholders.
    void SetUp() override {
        auto* v = new QVBoxLayout(&window);
        m_parancs = new QPlainTextEdit(&window);
        pc_command = new QTabWidget(&window);
        pc_command->addTab(m_parancs, QStringLiteral("Command"));
        // The order fixes the tab numbers the tests use: Command is 0, Select 1, Insert 2, Update
        // 3, Delete 4, Options 5, Save database 6 and Open database 7.
        for (const char* caption :
             {"Select", "Insert", "Update", "Delete", "Options", "Save database", "Open database"})
            pc_command->addTab(new QWidget, QString::fromLatin1(caption));
        p_fields = new QWidget(&window);
        p_fields->setObjectName(QStringLiteral("p_fields"));
        p_fields->setVisible(false);
        cbx_select = new QComboBox(&window);
        cbx_alter = new QComboBox(&window);
        // The combos, the button and the action start disabled, so the first test can tell that
        // the builder enabled them.
        cbx_select->setEnabled(false);
        cbx_alter->setEnabled(false);
        sb_build = new QToolButton(&window);
        sb_build->setEnabled(false);
        buildAction = new QAction(&window);
        buildAction->setEnabled(false);
        cb_qualified = new QCheckBox(&window);
        cb_clear = new QCheckBox(&window);
        cb_clear->setChecked(true);
        for (QWidget* w : std::initializer_list<QWidget*>{pc_command, p_fields, cbx_select, cbx_alter,
                                                          sb_build, cb_qualified, cb_clear})
            v->addWidget(w);

        BuilderHost host;
        host.m_parancs = m_parancs;
        host.pc_command = pc_command;
        host.p_fields = p_fields;
        host.cbx_select = cbx_select;
        host.cbx_alter = cbx_alter;
        host.sb_build = sb_build;
        host.buildAction = buildAction;
        host.cb_qualified = cb_qualified;
        host.cb_clear = cb_clear;
        // These are pointers to the fixture's own members, so a test sees what the builder writes
        // and can also change a record under it.
        host.act_table = &act_table;
        host.fields = &fields;
        b = std::make_unique<BuilderUi>(host);
        // The window puts the builder's pages in place of its placeholders.
        const QList<QWidget*> pages{b->selectPage(), b->insertPage(), b->updatePage(), b->deletePage()};
        // Deleting a page takes its tab away and moves the later ones down, so the caption is read
        // first and the new page goes in at the same number. For i = 1, Insert slides to 1 and the
        // insertion pushes it back to 2.
        for (int i = 1; i <= 4; ++i) {
            const QString caption = pc_command->tabText(i);
            delete pc_command->widget(i);
            pc_command->insertTab(i, pages[i - 1], caption);
        }
        auto* bar = new QHBoxLayout;
        // The labels belong to no page, so they need a place in the window's layout before a test
        // can click them.
        for (ClickLabel* l : b->quickTemplateLabels())
            bar->addWidget(l);
        v->addLayout(bar);
        pc_command->setCurrentIndex(0);
        // isVisible is true only when the parents are shown too, so without this the field panel
        // would count as hidden on each page.
        window.show();
    }

    // Looks a widget up by its object name. A wrong name fails the test with that name in the
    // message but still returns null, because GoogleTest's ASSERT macros work only in functions
    // that return nothing.
    template <typename W> W* find(const char* name) {
        W* w = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // The last argument says whether the table is the current one. It is worked out before the
    // call, which then stores the new name in act_table.
    void chooseTable(const QString& table, const QStringList& fieldNames) {
        b->tableChosen(table, fieldNames, table == act_table);
    }
    // Makes the field the current row without checking it. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    void selectField(const QString& name) {
        const auto found = b->cb_mezok->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        b->cb_mezok->setCurrentItem(found.first());
    }
    // The kind goes first because a change of kind can empty and disable the second value. In the
    // SQL the tests expect, kind 1 gives =, 5 gives >, 7 gives Between, 9 gives like with % on
    // both sides, and 12 gives not ... IS NULL.
    void setCondition(int kind, const QString& v1, const QString& v2 = QString()) {
        b->cb_feltetel->setCurrentIndex(kind);
        b->e_ertek1->setText(v1);
        b->e_ertek2->setText(v2);
    }
    // Sets the check mark only; the current row, whose condition the editor shows, stays where it
    // was.
    void check(const QString& name) {
        b->cb_mezok->findItems(name, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    }
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is emitted by hand to run the builder's handler.
    void activate(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QString command() const { return m_parancs->toPlainText(); }

    FakeInteraction fake; // the builder shows no dialog; any attempt is recorded here
    QWidget window;
    QPlainTextEdit* m_parancs = nullptr;
    QTabWidget* pc_command = nullptr;
    QWidget* p_fields = nullptr;
    QComboBox* cbx_select = nullptr;
    QComboBox* cbx_alter = nullptr;
    QToolButton* sb_build = nullptr;
    QAction* buildAction = nullptr;
    QCheckBox* cb_qualified = nullptr;
    QCheckBox* cb_clear = nullptr;
    QString act_table;
    AFieldarray fields;
    // Declared last and therefore destroyed first, while the widgets, the table name and the
    // records its host points to still exist.
    std::unique_ptr<BuilderUi> b;
};

TEST_F(BuilderWindow, startsWithTemplatesShownAndBuildEnabled) {
    EXPECT_EQ(items(cbx_select), (QStringList{"SELECT *", "SELECT", "SELECT COUNT (*)", "SELECT MAX ( )",
                                              "SELECT MIN ( )", "SELECT DISTINCT"}));
    EXPECT_EQ(cbx_select->currentText(), "SELECT *");
    EXPECT_EQ(cbx_alter->currentText(), "ALTER TABLE akt_table ADD");
    EXPECT_EQ(cbx_alter->count(), 3);
    EXPECT_TRUE(cbx_select->isEnabled() && cbx_alter->isEnabled());
    EXPECT_TRUE(sb_build->isEnabled() && buildAction->isEnabled());
    EXPECT_EQ(find<QComboBox>("cb_func")->count(), 9);
    EXPECT_EQ(items(find<QComboBox>("cb_operator")), (QStringList{"", " NOT ", " AND ", " OR "}));
    // Thirteen kinds means indexes 0 to 12, and 12 is the highest one used further down.
    EXPECT_EQ(find<QComboBox>("cb_feltetel")->count(), 13);
    EXPECT_EQ(find<QPushButton>("b_all")->toolTip(), "Minden mező kijelölése");
    EXPECT_EQ(find<QPushButton>("b_okfelt")->toolTip(), QStringLiteral("Feltétel elfogadása"));
    // No condition kind yet: the second value waits for "from - to".
    EXPECT_FALSE(find<QLineEdit>("e_ertek2")->isEnabled());
    // The returned widgets are not used here: the check inside find is the point, since other code
    // can rely on these object names.
    for (const char* name : {"m_select_select", "m_select_from", "m_select_where", "m_select_groupby",
                             "m_select_having", "m_select_orderby", "m_insert_fields", "m_insert_values",
                             "m_update_set", "m_update_where", "m_delete_where"})
        find<QPlainTextEdit>(name);
    for (const char* name : {"e_insertinto", "e_update", "e_deletefrom", "e_ertek1", "e_felt"})
        find<QLineEdit>(name);
    find<QListWidget>("cb_mezok");
    find<QCheckBox>("cb_plusfelt");
    find<QComboBox>("cb_expression");
}

// The names are given as PRICE, ID, NAME and come out sorted as ID, NAME, PRICE. The records
// follow the sorted order, which is why index 2 is PRICE in both the list and the array.
TEST_F(BuilderWindow, choosingATableFillsTheFieldListAndItsRecords) {
    chooseTable("ITEMS", {"PRICE", "ID", "NAME"});
    QListWidget* list = find<QListWidget>("cb_mezok");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "ID");
    EXPECT_EQ(list->item(2)->text(), "PRICE");
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(b->selectedField(), -1);
    EXPECT_EQ(act_table, "ITEMS");
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2].fieldname, "PRICE"); // record i belongs to entry i

    // The same table again keeps the stored conditions; a new table drops them.
    fields[2].condtext = "PRICE>'1'";
    fields[2].condcount = 1;
    // act_table already holds ITEMS, so the helper passes true and the records survive. For ORDERS
    // it passes false and the array is made anew with one record.
    chooseTable("ITEMS", {"PRICE", "ID", "NAME"});
    EXPECT_EQ(fields[2].condcount, 1);
    chooseTable("ORDERS", {"QTY"});
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].condcount, 0);
    EXPECT_EQ(list->item(0)->text(), "QTY");
}

TEST_F(BuilderWindow, tableChoicePutsTheTableIntoThePageShown) {
    chooseTable("A", {"ID"});
    pc_command->setCurrentIndex(1); // the empty FROM gets the table
    EXPECT_EQ(b->m_select_from->toPlainText(), "A");
    b->m_select_select->setPlainText("ID");
    // B joins the list after a comma and with a trailing blank. Choosing it again finds it there
    // and leaves "A,B " as it is.
    chooseTable("B", {"ID", "X"});
    EXPECT_EQ(b->m_select_from->toPlainText(), "A,B ");
    chooseTable("B", {"ID", "X"});
    EXPECT_EQ(b->m_select_from->toPlainText(), "A,B ");

    const std::pair<int, QLineEdit*> pages[] = {{2, b->e_insertinto}, {3, b->e_update}, {4, b->e_deletefrom}};
    for (const auto& [page, edit] : pages) {
        // The page has to be current before the choice, because the table name goes into the edit
        // of the page being shown.
        pc_command->setCurrentIndex(page);
        chooseTable("C", {"ID"});
        EXPECT_EQ(edit->text(), "C") << page;
    }
}

TEST_F(BuilderWindow, pageChangeShowsTheFieldPanelOnBuilderPagesOnly) {
    // Page 7 stands twice on purpose: it leaves the panel as the previous page had it, shown after
    // page 2 and hidden after page 6.
    const std::pair<int, bool> steps[] = {{1, true},  {5, false}, {2, true},  {7, true}, {6, false},
                                          {7, false}, {3, true},  {0, false}, {4, true}};
    for (const auto& [page, shown] : steps) {
        pc_command->setCurrentIndex(page);
        EXPECT_EQ(p_fields->isVisible(), shown) << "page " << page;
    }
}

TEST_F(BuilderWindow, goAndBuildWriteTheSelectIntoTheCommandPage) {
    chooseTable("ITEMS", {"ID", "NAME", "PRICE"});
    // The build has to replace this text, not add to it.
    m_parancs->setPlainText("old text");
    pc_command->setCurrentIndex(1);
    // With all three fields checked, Go writes a star instead of listing the names.
    click(find<QPushButton>("b_all"));
    click(find<QPushButton>("b_go"));
    click(sb_build);
    EXPECT_EQ(command(), "Select *\nFrom ITEMS");
    EXPECT_EQ(pc_command->currentIndex(), 0);
    EXPECT_FALSE(p_fields->isVisible());

    // Two fields, a function and a stored condition.
    pc_command->setCurrentIndex(1);
    click(find<QPushButton>("b_none"));
    check("NAME");
    check("PRICE");
    selectField("PRICE");
    setCondition(5, "10");
    // OK stores the condition in PRICE's record, and Go later builds the WHERE text from the
    // records.
    click(b->b_okfelt);
    // PRICE is the current row, yet Go gives the function to NAME, the first of the two checked
    // fields, and sets the combo back to index 0. PRICE therefore goes in plain, and a plain field
    // beside a function has to appear in Group By.
    b->cb_func->setCurrentIndex(b->cb_func->findText("MAX"));
    click(b->b_go);
    EXPECT_EQ(b->cb_func->currentIndex(), 0);
    EXPECT_EQ(b->cb_expression->currentText(), "MAX(NAME)");
    buildAction->trigger();
    EXPECT_EQ(command(), "Select MAX(NAME) MAX_NAME,PRICE\nFrom ITEMS\nWhere PRICE>'10'\nGroup By PRICE");
    EXPECT_EQ(b->m_select_groupby->toPlainText(), "PRICE");
}

TEST_F(BuilderWindow, qualifiedNamesGiveTableDotStarAndTableDotField) {
    chooseTable("T", {"PRICE", "ID"});
    cb_qualified->setChecked(true);
    pc_command->setCurrentIndex(1);
    // No field is checked, so Go stands for all of them and writes the star with the table in
    // front.
    click(b->b_go);
    EXPECT_EQ(b->m_select_select->toPlainText(), "T.*");
    // The first field replaces the star. The alias MAX_PRICE is made from the bare field name,
    // since a dot could not stand in it.
    selectField("PRICE");
    b->cb_func->setCurrentIndex(b->cb_func->findText("MAX"));
    click(b->l_select);
    selectField("ID");
    click(b->l_select);
    EXPECT_EQ(b->m_select_select->toPlainText(), "MAX(T.PRICE) MAX_PRICE,T.ID");
    // Item 0 is ID after sorting; clicking the label has checked the field it added.
    EXPECT_EQ(b->cb_mezok->item(0)->checkState(), Qt::Checked);
    // Kind 12 needs no value, so the empty text does not stop the condition from being added.
    setCondition(12, "");
    click(b->l_where);
    EXPECT_EQ(b->m_select_where->toPlainText(), " not T.ID IS NULL");
}

TEST_F(BuilderWindow, selectPageLabelsEditTheirTexts) {
    chooseTable("T", {"A", "B", "C"});
    pc_command->setCurrentIndex(1);
    for (const char* field : {"A", "B"}) {
        selectField(field);
        click(b->l_select);
    }
    b->cb_func->setCurrentIndex(b->cb_func->findText("SUM"));
    selectField("C");
    click(b->l_select);
    // Group By takes the two plain fields and leaves out C, which is in the list only inside SUM.
    click(b->l_groupby);
    EXPECT_EQ(b->m_select_groupby->toPlainText(), "A,B");
    click(b->l_orderby); // C is not grouped
    EXPECT_EQ(b->m_select_orderby->toPlainText(), "");
    selectField("B");
    click(b->l_orderby);
    click(b->l_orderby);
    EXPECT_EQ(b->m_select_orderby->toPlainText(), "B ");

    // HAVING takes its left side from the expression combo, not from the current field.
    b->cb_expression->setCurrentText("SUM(C)");
    setCondition(5, "100");
    click(b->l_having);
    EXPECT_EQ(b->m_select_having->toPlainText(), "SUM(C)>'100'");

    b->m_select_from->setPlainText("X ,Y ");
    // The label does not add to the list: the two names typed above give way to the current table.
    click(b->l_from);
    EXPECT_EQ(b->m_select_from->toPlainText(), "T");
}

TEST_F(BuilderWindow, whereLabelAddsAConditionOnceAndJoinsTheNext) {
    chooseTable("T", {"NAME", "PRICE"});
    pc_command->setCurrentIndex(1);
    click(b->l_where); // no field selected: nothing
    EXPECT_EQ(b->m_select_where->toPlainText(), "");
    selectField("PRICE");
    setCondition(5, "10");
    click(b->l_where);
    // The second click finds the same condition in the text and adds nothing.
    click(b->l_where);
    EXPECT_EQ(b->m_select_where->toPlainText(), "PRICE>'10'");
    selectField("NAME");
    setCondition(9, "ab");
    // Entry 3 is " OR ". The next condition goes on a line of its own with the operator in front.
    b->cb_operator->setCurrentIndex(3);
    click(b->l_where);
    EXPECT_EQ(b->m_select_where->toPlainText(), "PRICE>'10'\n OR NAME like '%ab%'");
}

TEST_F(BuilderWindow, conditionEditorOkStoresXClearsCancelEmpties) {
    chooseTable("T", {"A", "B"});
    pc_command->setCurrentIndex(1);
    selectField("A");
    setCondition(1, "1");
    click(b->b_okfelt);
    EXPECT_EQ(b->e_felt->text(), "A='1'");
    b->cb_operator->setCurrentIndex(3); // " OR " checks "Add"
    EXPECT_TRUE(b->cb_plusfelt->isChecked());
    setCondition(1, "2");
    // With "Add" checked, OK appends to the stored text instead of replacing it, and the count
    // goes from 1 to 2.
    click(b->b_okfelt);
    EXPECT_EQ(fields[0].condtext, "A='1' OR A='2'");
    EXPECT_EQ(fields[0].condcount, 2);
    EXPECT_EQ(b->e_felt->text(), "A='1' OR A='2'");

    // Another field shows its own (empty) record; coming back loads the stored one.
    selectField("B");
    EXPECT_EQ(b->cb_feltetel->currentIndex(), -1);
    EXPECT_EQ(b->cb_operator->currentIndex(), 0);
    EXPECT_EQ(b->e_ertek1->text(), "");
    EXPECT_EQ(b->e_felt->text(), "");
    // The editor gets back the kind, operator and value entered last, so the value is 2 and not 1,
    // while e_felt shows the whole joined text.
    selectField("A");
    EXPECT_EQ(b->cb_feltetel->currentIndex(), 1);
    EXPECT_EQ(b->cb_operator->currentText(), " OR ");
    EXPECT_EQ(b->e_ertek1->text(), "2");
    EXPECT_EQ(b->e_felt->text(), "A='1' OR A='2'");

    // Cancel empties the editor only.
    click(b->b_cancelfelt);
    // Cancel leaves the operator at -1, unlike a field with an empty record, where it is 0.
    EXPECT_EQ(b->cb_feltetel->currentIndex(), -1);
    EXPECT_EQ(b->cb_operator->currentIndex(), -1);
    EXPECT_EQ(b->e_ertek1->text(), "");
    EXPECT_EQ(fields[0].condcount, 2);

    // X leaves the field without a condition, so Go adds nothing for it.
    click(b->b_nofelt);
    EXPECT_EQ(fields[0].condcount, 0);
    EXPECT_EQ(fields[0].condtext, "");
    EXPECT_EQ(b->e_felt->text(), "");
    // Go writes WHERE anew from the records, and none holds a condition now, so even text typed by
    // hand goes.
    b->m_select_where->setPlainText("X='1'");
    click(b->b_go);
    EXPECT_EQ(b->m_select_where->toPlainText(), "");
}

TEST_F(BuilderWindow, secondValueOnlyForFromTo) {
    chooseTable("T", {"D"});
    selectField("D");
    setCondition(7, "1", "5");
    EXPECT_TRUE(b->e_ertek2->isEnabled());
    click(b->b_okfelt);
    EXPECT_EQ(fields[0].condtext, "D Between '1' And '5'");
    // Leaving kind 7 empties the second value as well as disabling it, so the 5 cannot slip into a
    // later condition.
    b->cb_feltetel->setCurrentIndex(1);
    EXPECT_FALSE(b->e_ertek2->isEnabled());
    EXPECT_EQ(b->e_ertek2->text(), "");
}

TEST_F(BuilderWindow, insertPageValuesAndBuild) {
    chooseTable("T", {"ID", "NAME"});
    pc_command->setCurrentIndex(2);
    click(b->Label15);
    EXPECT_EQ(b->e_insertinto->text(), "T");
    selectField("ID");
    b->e_ertek1->setText("1");
    // The repeated click adds neither the name nor the value again, which keeps the two lists the
    // same length.
    click(b->Label21);
    click(b->Label21);
    selectField("NAME");
    b->e_ertek1->setText("Bob");
    click(b->Label21);
    EXPECT_EQ(b->m_insert_fields->toPlainText(), "ID ,NAME ");
    EXPECT_EQ(b->m_insert_values->toPlainText(), "'1','Bob'");
    // The build takes the page's texts as they stand, so the blanks after the names appear in the
    // command too.
    click(sb_build);
    EXPECT_EQ(command(), "Insert Into T (\nID ,NAME \n) VALUES ( \n'1','Bob'\n)");
    EXPECT_EQ(pc_command->currentIndex(), 0);
}

TEST_F(BuilderWindow, updateAndDeletePagesBuildFromTheirOwnTexts) {
    chooseTable("T", {"ID", "NAME"});
    pc_command->setCurrentIndex(3);
    // The first choice was made on the command page; repeating it with the Update page shown puts
    // T into that page's edit.
    chooseTable("T", {"ID", "NAME"});
    selectField("NAME");
    b->e_ertek1->setText("x");
    click(b->l_set);
    selectField("ID");
    setCondition(1, "7");
    click(b->l_update_where);
    EXPECT_EQ(b->m_select_where->toPlainText(), ""); // the Select page's WHERE is not touched
    click(sb_build);
    EXPECT_EQ(command(), "Update T\nSet NAME='x'\nWhere ID='7'");

    pc_command->setCurrentIndex(4);
    chooseTable("T", {"ID", "NAME"});
    selectField("ID");
    setCondition(1, "7");
    click(b->l_delete_where);
    click(sb_build);
    EXPECT_EQ(command(), "Delete From T\nWhere ID='7'");
}

TEST_F(BuilderWindow, buildOnAPageWithoutStatementLeavesTheCommandText) {
    m_parancs->setPlainText("select 1 from rdb$database");
    // Neither page has a statement to build: the call returns false and keeps the text, yet the
    // command page still comes to the front.
    for (int page : {0, 5}) {
        pc_command->setCurrentIndex(page);
        EXPECT_FALSE(b->buildCommand());
        EXPECT_EQ(command(), "select 1 from rdb$database");
        EXPECT_EQ(pc_command->currentIndex(), 0);
    }
}

TEST_F(BuilderWindow, quickTemplatesWriteTheCommandText) {
    chooseTable("T", {"ID"});
    pc_command->setCurrentIndex(1);
    m_parancs->setPlainText("old");
    // The "Clear command before" box is checked, so "old" goes. The template also brings the
    // command page forward and hides the field panel.
    click(b->Label4);
    EXPECT_EQ(pc_command->currentIndex(), 0);
    EXPECT_FALSE(p_fields->isVisible());
    EXPECT_EQ(command(), "SELECT * \nFROM T");
    // These two labels add a clause to the text even with the box checked, while the
    // whole-statement labels below replace it.
    click(b->Label29);
    click(b->Label30);
    EXPECT_EQ(command(), "SELECT * \nFROM T\nWHERE \nORDER BY ");

    click(b->Label12);
    EXPECT_EQ(command(), "UPDATE T\nSET =\nWHERE \n;");
    click(b->Label9);
    EXPECT_EQ(command(), "INSERT INTO T ( ) \nVALUES ( );");
    click(b->Label18);
    EXPECT_EQ(command(), "DELETE FROM T\nWHERE \n;");

    // The combo clears only when "Clear command before" is checked.
    activate(cbx_select, 2);
    EXPECT_EQ(command(), "SELECT COUNT (*) FROM T");
    cb_clear->setChecked(false);
    activate(cbx_select, 3);
    EXPECT_EQ(command(), "SELECT COUNT (*) FROM T\nSELECT MAX ( ) FROM T");
    // The ALTER template replaces the text although the box is unchecked now, and T takes the
    // place of akt_table.
    activate(cbx_alter, 1);
    EXPECT_EQ(command(), "ALTER TABLE T ALTER   TYPE");
    EXPECT_TRUE(fake.shown.isEmpty());
}

TEST_F(BuilderWindow, clearAndFontActOnTheirPage) {
    chooseTable("T", {"A", "B"});
    pc_command->setCurrentIndex(1);
    check("A");
    b->cb_func->setCurrentIndex(b->cb_func->findText("MAX"));
    selectField("A");
    click(b->l_select);
    b->e_ertek1->setText("1");
    b->m_select_having->setPlainText("MAX(A)>'1'");
    // Clearing the page also unchecks the fields, empties the value edit and drops the collected
    // expressions, so nothing of the old statement comes back with the next Go.
    b->clearPage(1);
    for (QPlainTextEdit* m : {b->m_select_select, b->m_select_from, b->m_select_where, b->m_select_groupby,
                              b->m_select_having, b->m_select_orderby})
        EXPECT_EQ(m->toPlainText(), "") << m->objectName().toStdString();
    EXPECT_EQ(b->cb_expression->count(), 0);
    EXPECT_EQ(b->cb_expression->currentText(), "");
    EXPECT_EQ(b->cb_mezok->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(b->e_ertek1->text(), "");

    b->e_insertinto->setText("T");
    b->m_insert_fields->setPlainText("A ");
    b->clearPage(2);
    EXPECT_EQ(b->e_insertinto->text(), "");
    EXPECT_EQ(b->m_insert_fields->toPlainText(), "");

    QFont font(QStringLiteral("Courier"), 21);
    // HAVING does not follow the font of page 1, and the Insert page keeps its own until page 2 is
    // set.
    b->applyFont(1, font);
    EXPECT_EQ(b->m_select_orderby->font().pointSize(), 21);
    EXPECT_NE(b->m_select_having->font().pointSize(), 21);
    EXPECT_NE(b->e_insertinto->font().pointSize(), 21);
    b->applyFont(2, font);
    EXPECT_EQ(b->e_insertinto->font().pointSize(), 21);
}
} // namespace
