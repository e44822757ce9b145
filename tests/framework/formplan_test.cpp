/*
 * Checks how an edit form is planned as plain data: table columns, catalogue facts and control
 * rows go into PlanEditForm, and the returned plan is searched by control name and compared pixel
 * by pixel. One test supplies control rows, one leaves them out and gets the generic layout, and
 * one supplies rows that must be refused. Each of these starts from the same base input and
 * changes its own copy. A last test covers the small text helpers for rights, table names, filters
 * and keys.
 */
#include "engine/engineerror.h"
#include "framework/controltables.h"
#include "framework/formplan.h"
#include "framework/persistence.h"

#include <gtest/gtest.h>

namespace {
// An empty mezo makes a row that belongs to no column; its controls are then named after sorrend,
// so row 80 gives L_80 and B_80. The texts are read as UTF-8 because the labels hold accented
// letters.
VezerloRow row(int sorrend, const char* mezo, const char* megnevezes) {
    VezerloRow r;
    r.modul = QStringLiteral("CIKK");
    r.sorrend = sorrend;
    r.mezo = QString::fromUtf8(mezo);
    r.megnevezes = QString::fromUtf8(megnevezes);
    return r;
}

FormPlanInput input() {
    FormPlanInput in;
    in.areaWidth = 700;
    // The order counts: the generic test keeps the first five columns by resize and expects the
    // memo MEGJ as the fifth, at row index 4.
    in.columns = {{QStringLiteral("KOD"), QStringLiteral("VARCHAR"), 10, true},
                  {QStringLiteral("NEV"), QStringLiteral("VARCHAR"), 40, false},
                  {QStringLiteral("AR"), QStringLiteral("FLOAT"), 10, false},
                  {QStringLiteral("DATUM"), QStringLiteral("Unknown"), 10, false},
                  {QStringLiteral("MEGJ"), QStringLiteral("MEMO"), 10, false},
                  {QStringLiteral("JELSZO"), QStringLiteral("VARCHAR"), 8, false},
                  {QStringLiteral("TIPUS"), QStringLiteral("VARCHAR"), 1, false},
                  {QStringLiteral("REJTETT"), QStringLiteral("INTEGER"), 11, false}};
    // The catalogue lists NEV as nullable, so a required E_NEV can come only from its control row.
    // AR has no entry at all.
    in.catalogue = {{QStringLiteral("KOD"), {QStringLiteral("VARCHAR"), true}},
                    {QStringLiteral("NEV"), {QStringLiteral("VARCHAR"), false}}};
    in.vezerlo.columns = {true, true, true, true, true, true, true};
    return in;
}

// A control missing from the plan gives a rectangle at -1, -1, which matches no expected position,
// so the comparison fails instead of following a null pointer.
QRect rect(const FormPlan& p, const char* name) {
    const PlannedControl* c = p.find(QString::fromLatin1(name));
    return c ? c->geometry : QRect(-1, -1, 0, 0);
}
} // namespace

TEST(FormPlan, vezerloRowsGiveLabelsEditsButtonsAndInfoTextsAtTheirPixels) {
    FormPlanInput in = input();
    // A reference into the input, so the rows land directly in what PlanEditForm reads. Each
    // rows.back() line sets the row pushed last; moved past the next push_back, it would change
    // another row.
    std::vector<VezerloRow>& rows = in.vezerlo.rows;
    rows.push_back(row(10, "KOD", "Kód"));
    rows.back().button = QStringLiteral("SZOT");
    rows.back().szot = QStringLiteral("CIKKEK,C");
    rows.back().keynum = 999;
    rows.back().szotmezo = QStringLiteral("PANEL1");
    rows.back().szotwhere = QStringLiteral("TIPUS = #TIPUS");
    rows.back().pvezerlo = QStringLiteral("KOD2");
    // The array counts from 0 but the control names from 1: plusField[0] becomes PF1_KOD and
    // plusField[2] becomes PF3_KOD. The empty slot between them is not counted as an info text.
    rows.back().plusField[0] = QStringLiteral("CIKKEK.NEV,KOD=KOD");
    rows.back().plusFieldWidth[0] = 100;
    rows.back().plusField[2] = QStringLiteral("#NEV");
    rows.push_back(row(20, "NEV", "Név"));
    rows.back().valid = 98;
    rows.back().notnull = QStringLiteral("i");
    rows.back().ecolor = QStringLiteral("red");
    rows.back().charcase = QStringLiteral("N");
    rows.push_back(row(30, "AR", "Ár"));
    rows.back().editmask = QStringLiteral("#,##0.00");
    rows.back().valid = 6;
    rows.back().valtMezo = QStringLiteral("NEV");
    rows.back().irhatjaJog = QStringLiteral("x");
    rows.push_back(row(40, "DATUM", "Dátum"));
    rows.back().button = QStringLiteral("DATE");
    rows.push_back(row(50, "MEGJ", "Megjegyzés"));
    rows.push_back(row(60, "JELSZO", ""));
    rows.back().pwdchar = QStringLiteral("*");
    rows.push_back(row(70, "TIPUS", "Típus"));
    rows.back().button = QStringLiteral("IN");
    rows.push_back(row(80, "", "Karton"));
    rows.back().button = QStringLiteral("FORM");
    rows.back().funkcio = 51;
    rows.back().plusField[1] = QStringLiteral("#X");
    rows.push_back(row(90, "REJTETT", ""));
    rows.back().editmask = QStringLiteral("<rejt>");
    rows.push_back(row(100, "", "Más"));
    // A VALT button takes its parameters from valt and valtMezo, here KOD and CIKK,X.
    rows.back().button = QStringLiteral("VALT");
    rows.back().valt = QStringLiteral("KOD");
    rows.back().valtMezo = QStringLiteral("CIKK,X");

    const FormPlan p = PlanEditForm(in);

    // MEGNEVEZES declared 30 long with an 8-point font: labels 180 wide, buttons at 186, edits at 226.
    EXPECT_EQ(rect(p, "L_KOD"), QRect(2, 3, 180, 20));
    EXPECT_EQ(rect(p, "B_KOD"), QRect(186, 3, 38, 18));
    // Ten characters at 11 pixels each plus 8 give a width of 118. The edit starts at the top of
    // its row, with label and button 3 pixels lower.
    EXPECT_EQ(rect(p, "E_KOD"), QRect(226, 0, 8 + 10 * 11, 20));
    // After the edit: x = 8 + 226 + 118 = 352; the first info text, 100 wide, moves x by 8 x 102.
    EXPECT_EQ(rect(p, "PF1_KOD"), QRect(352, 3, 100, 16));
    EXPECT_EQ(rect(p, "PF3_KOD"), QRect(352 + 8 * 102, 3, 0, 16));
    // Rows are 21 pixels apart, so the second starts at 21 and the fifth at 84.
    EXPECT_EQ(rect(p, "E_NEV").top(), 21);
    // 40 characters would pass the right margin: cut to the area width - left - 21.
    EXPECT_EQ(rect(p, "E_NEV").width(), 700 - 226 - 21);
    // The memo keeps 30 pixels free on the right, which leaves it 444 wide. It covers row indexes
    // 4 to 6, so the next field lands at 7 x 21 = 147.
    EXPECT_EQ(rect(p, "E_MEGJ"), QRect(226, 84, 700 - 226 - 30, 60));
    EXPECT_EQ(rect(p, "E_JELSZO").top(), 147); // the memo took three rows
    EXPECT_EQ(p.find(QStringLiteral("L_JELSZO")), nullptr);

    const PlannedControl* kod = p.find(QStringLiteral("E_KOD"));
    EXPECT_TRUE(kod->required); // the catalogue's NOT NULL
    EXPECT_TRUE(kod->dictionaryLeave);
    EXPECT_EQ(kod->maxLength, 10);
    const PlannedControl* b = p.find(QStringLiteral("B_KOD"));
    EXPECT_EQ(b->caption, QStringLiteral("?"));
    EXPECT_EQ(b->hint, QStringLiteral("Választás szótárból"));
    EXPECT_TRUE(b->bold);
    // The button carries its row's settings: the field, then szot, keynum, szotmezo, szotwhere,
    // pvezerlo and the first plusField. All seven values differ, so two swapped parameters would
    // show.
    EXPECT_EQ(b->params.param1, QStringLiteral("KOD"));
    EXPECT_EQ(b->params.param2, QStringLiteral("CIKKEK,C"));
    EXPECT_EQ(b->params.param3, 999);
    EXPECT_EQ(b->params.param4, QStringLiteral("PANEL1"));
    EXPECT_EQ(b->params.param5, QStringLiteral("TIPUS = #TIPUS"));
    EXPECT_EQ(b->params.param6, QStringLiteral("KOD2"));
    EXPECT_EQ(b->params.param7, QStringLiteral("CIKKEK.NEV,KOD=KOD"));

    const PlannedControl* nev = p.find(QStringLiteral("E_NEV"));
    EXPECT_TRUE(nev->required); // NOTNULL "i"
    EXPECT_EQ(nev->tag, 98);
    EXPECT_EQ(nev->charCase, CharCase::Upper);
    EXPECT_TRUE(nev->hasFontColor);
    const PlannedControl* ar = p.find(QStringLiteral("E_AR"));
    EXPECT_EQ(ar->hint, QStringLiteral("#,##0.00"));
    EXPECT_EQ(ar->maxLength, 13);
    EXPECT_FALSE(ar->enabled); // write right "x"
    EXPECT_FALSE(ar->required);
    // In a field row valtMezo ends up as the hint of the label, while in the VALT button row it
    // becomes param2.
    EXPECT_EQ(p.find(QStringLiteral("L_AR"))->hint, QStringLiteral("NEV"));
    EXPECT_EQ(p.find(QStringLiteral("E_DATUM"))->maxLength, 8);
    EXPECT_EQ(p.find(QStringLiteral("B_DATUM"))->caption, QStringLiteral("Nap"));
    EXPECT_EQ(p.find(QStringLiteral("E_MEGJ"))->kind, ControlKind::Memo);
    EXPECT_EQ(p.find(QStringLiteral("E_JELSZO"))->passwordChar, QLatin1Char('*'));
    const PlannedControl* tipus = p.find(QStringLiteral("B_TIPUS"));
    EXPECT_EQ(tipus->caption, QStringLiteral("IN"));
    EXPECT_EQ(tipus->hint, QStringLiteral("Megadható értékek: IN"));
    const PlannedControl* karton = p.find(QStringLiteral("B_80"));
    EXPECT_EQ(karton->caption, QStringLiteral("Karton"));
    EXPECT_EQ(karton->params.param1, QStringLiteral("FORM_80"));
    EXPECT_EQ(rect(p, "PF2_80").width(), 8); // a width of 0 shows 8 wide
    EXPECT_EQ(rect(p, "L_80"), QRect(2, 9 * 21 + 3, 180, 20));
    // A hidden field is still planned and keeps its place among the field names, but it lies at 0,
    // 0 and the Tab key passes over it.
    const PlannedControl* hidden = p.find(QStringLiteral("E_REJTETT"));
    EXPECT_FALSE(hidden->visible);
    EXPECT_FALSE(hidden->tabStop);
    EXPECT_EQ(hidden->geometry.topLeft(), QPoint(0, 0));
    const PlannedControl* valt = p.find(QStringLiteral("B_100"));
    EXPECT_EQ(valt->caption, QStringLiteral("+"));
    EXPECT_EQ(valt->params.param1, QStringLiteral("KOD"));
    EXPECT_EQ(valt->params.param2, QStringLiteral("CIKK,X"));
    // Ten control rows plus the two extra ones of the memo; the hidden field counts as a row too.
    EXPECT_EQ(p.rows, 12);
    // These are PF1_KOD, PF3_KOD and PF2_80.
    EXPECT_EQ(p.infoTexts, 3);
    // The grid: every field row except the password field.
    EXPECT_EQ(p.fieldNames, (QStringList{"KOD", "NEV", "AR", "DATUM", "MEGJ", "TIPUS", "REJTETT"}));
    EXPECT_EQ(p.gridColumns[0].title, QStringLiteral("Kód"));
}

// With no control rows the plan comes from the columns alone: rows are 22 pixels apart and each
// label shows the column name behind a blank.
TEST(FormPlan, genericLayoutWithoutVezerloRows) {
    FormPlanInput in = input();
    in.columns.resize(5);
    const FormPlan p = PlanEditForm(in);
    EXPECT_TRUE(p.generic);
    EXPECT_EQ(rect(p, "L_KOD"), QRect(2, 4, 240, 16));
    EXPECT_EQ(rect(p, "E_KOD"), QRect(2 + 240 + 8 + 38, 1, 8 * 11 + 6, 20));
    EXPECT_EQ(p.find(QStringLiteral("L_KOD"))->caption, QStringLiteral(" KOD"));
    EXPECT_TRUE(p.find(QStringLiteral("E_KOD"))->required);
    EXPECT_FALSE(p.find(QStringLiteral("E_NEV"))->required);
    EXPECT_EQ(rect(p, "E_MEGJ"), QRect(288, 4 * 22 + 1, 700 - 288 - 40, 60));
    // Four single rows and a memo that counts as three.
    EXPECT_EQ(p.rows, 7);
    EXPECT_EQ(p.fieldNames.size(), 5);
}

TEST(FormPlan, badVezerloRowsStopTheBuild) {
    FormPlanInput in = input();
    // No column is called NINCS, so the row has nothing to be bound to.
    in.vezerlo.rows = {row(10, "NINCS", "Nincs")};
    EXPECT_THROW(PlanEditForm(in), DatabaseError);
    in.vezerlo.rows = {row(10, "KOD", "Kód"), row(20, "KOD", "Kód újra")};
    // Both rows would create a control named L_KOD. The exception is caught by hand because
    // EXPECT_THROW checks only its type, and here the message must name the duplicate.
    try {
        PlanEditForm(in);
        FAIL() << "two rows of one field were accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("L_KOD")));
    }
}

TEST(ControlTables, rightsSpecificationsFiltersAndSelectTexts) {
    // A single small x refuses the right; an empty text and XX both grant it.
    EXPECT_FALSE(RightGranted(QStringLiteral("x")));
    EXPECT_TRUE(RightGranted(QString()));
    EXPECT_TRUE(RightGranted(QStringLiteral("XX")));
    const struct {
        const char* text;
        const char* table;
        const char* module;
    } names[] = {{"cikk,x", "CIKK", "X"}, {"CIKK+ABC", "CIKK", "CIKK"}, {"varos", "VAROS", "VAROS"}};
    // Without a comma the module is the table name itself. A plus sign ends the name and the text
    // after it is dropped, so CIKK+ABC gives CIKK twice. Names come back in capitals.
    for (const auto& s : names) {
        const TableModule t = SplitTableModule(QString::fromLatin1(s.text));
        EXPECT_EQ(t.table, QString::fromLatin1(s.table));
        EXPECT_EQ(t.module, QString::fromLatin1(s.module));
    }
    // WHERE is put in front only if the trimmed text does not already begin with it, in either
    // case. A blank text stays empty, so no bare WHERE is produced.
    EXPECT_EQ(StoredFilter(QStringLiteral("KOD>5")), QStringLiteral("WHERE KOD>5"));
    EXPECT_EQ(StoredFilter(QStringLiteral(" where a=1 ")), QStringLiteral("where a=1"));
    EXPECT_EQ(StoredFilter(QStringLiteral("  ")), QString());
    // The lines are read as one text, so the name may stand on the line after FROM. An alias is
    // left out, and a statement without FROM gives an empty name.
    EXPECT_EQ(TableNameFromSelect({QStringLiteral("SELECT * FROM"), QStringLiteral("CIKK")}),
              QStringLiteral("CIKK"));
    EXPECT_EQ(TableNameFromSelect({QStringLiteral("select a,b from cikk x where 1=2")}),
              QStringLiteral("CIKK"));
    EXPECT_EQ(TableNameFromSelect({QStringLiteral("select 1")}), QString());
    EXPECT_EQ(KeyText({QStringLiteral("A"), QStringLiteral("12")}), QStringLiteral("A;12"));
    EXPECT_EQ(KeyText({QString(300, QLatin1Char('k'))}).size(), 200);
}
