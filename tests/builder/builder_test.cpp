/*
 * Checks the text-building functions of the builder namespace without any window: conditions, the
 * parts of a SELECT, the other statements and the quick templates. An editor state becomes a
 * condition text, StoreCondition keeps it in a field's record, Go moves the records into the WHERE
 * lines, and BuildSelectCommand joins the parts into a statement. Most tests run a table of cases,
 * and the functions edit the passed lists in place, so the cases compare the whole list
 * afterwards. Blanks and commas in the expected strings are part of the contract.
 */
#include "builder/builder.h"

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, and QString belongs to the global
// namespace, so both overloads have to stay outside the unnamed namespace below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Quoting each element keeps a single line "A,B" apart from the two lines "A" and "B" in a failure
// message.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << ']';
}

using namespace builder;

namespace {
// The operator is passed with its surrounding blanks, as in " OR ", because it is put between two
// conditions as it stands.
ConditionEditor cond(int kind, const QString& v1 = QString(), const QString& v2 = QString(),
                     const QString& op = QString(), bool add = false) {
    ConditionEditor e;
    e.kind = kind;
    e.value1 = v1;
    e.value2 = v2;
    e.op = op;
    e.add = add;
    return e;
}

// Fills a record directly, without StoreCondition, so that tests of the later steps can pair any
// text with any count. The count has to fit in 8 bits.
TFieldcondition stored(const QString& name, const QString& condtext, int count) {
    TFieldcondition r = TFieldcondition::forField(name);
    r.condtext = condtext;
    r.condcount = static_cast<uint8_t>(count);
    return r;
}
} // namespace

// ---- Conditions ---------------------------------------------------------------------------------

TEST(ConditionText, everyKindGivesItsSqlWithQuotedValues) {
    struct Case {
        int kind;
        QString field, v1, v2, expected;
    };
    // Kinds run from 0 to 12, and a number outside that range gives an empty text. Kind 0 gives
    // the bare field name, kinds 11 and 12 ignore the values, and only kind 7 uses the second one.
    // Kind 12 starts with a blank, which belongs to the expected text.
    const Case cases[] = {
        {0, "F", "1", "", "F"},
        {1, "F", "1", "", "F='1'"},
        {2, "F", "1", "", "F<>'1'"},
        {3, "F", "1", "", "F<'1'"},
        {4, "F", "1", "", "F<='1'"},
        {5, "PRICE", "10", "", "PRICE>'10'"},
        {6, "F", "1", "", "F>='1'"},
        {7, "D", "1", "5", "D Between '1' And '5'"},
        {8, "NAME", "ab", "", "NAME like 'ab%'"},
        {9, "NAME", "ab", "", "NAME like '%ab%'"},
        {10, "NAME", "ab", "", "NAME like '%ab'"},
        {11, "F", "ignored", "", "F IS NULL"},
        {12, "X", "", "", " not X IS NULL"},
        {12, "T.X", "", "", " not T.X IS NULL"},
        // A value that itself holds an x is not taken for the pattern's placeholder.
        {9, "F", "xx", "", "F like '%xx%'"},
        // A quote inside a value is doubled, so the value stays one literal.
        {1, "NAME", "O'Hara", "", "NAME='O''Hara'"},
        {7, "NAME", "D'A", "O'Z", "NAME Between 'D''A' And 'O''Z'"},
        {8, "NAME", "O'N", "", "NAME like 'O''N%'"},
        {-1, "F", "1", "", ""},
        {13, "F", "1", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConditionText(c.field, cond(c.kind, c.v1, c.v2)), c.expected) << "kind " << c.kind;
}

TEST(ConditionText, qualifiedFieldIsTableDotField) {
    // The condition is built from whatever name it receives; the table prefix comes from
    // qualifiedField, and only when its last argument is true.
    EXPECT_EQ(ConditionText(qualifiedField("PRICE", "ITEMS", true), cond(5, "10")), "ITEMS.PRICE>'10'");
    EXPECT_EQ(ConditionText(qualifiedField("PRICE", "ITEMS", false), cond(5, "10")), "PRICE>'10'");
}

TEST(ConditionLine, joinsAndRefusesDuplicates) {
    struct Case {
        const char* name;
        QStringList before;
        QString condition, op;
        QStringList after;
    };
    // The operator matters only when a non-blank line is already there: A='1' followed by B='2'
    // without an operator gives " AND B='2'", while on a first line AND is dropped and NOT stays.
    // The search for duplicates ignores case and a leading joiner, so B='2' is refused when " AND
    // B='2'" is present.
    const Case cases[] = {
        {"first line", {}, "PRICE>'10'", "", {"PRICE>'10'"}},
        {"same line again", {"PRICE>'10'"}, "PRICE>'10'", "", {"PRICE>'10'"}},
        {"same line in other case", {"price>'10'"}, "PRICE>'10'", " OR ", {"price>'10'"}},
        {"joined by the chosen OR", {"A='1'"}, "B='2'", " OR ", {"A='1'", " OR B='2'"}},
        {"joined by AND when none chosen", {"A='1'"}, "B='2'", "", {"A='1'", " AND B='2'"}},
        {"NOT after a line", {"A='1'"}, "B='2'", " NOT ", {"A='1'", " AND NOT B='2'"}},
        {"AND once joined already there", {"A='1'", " AND B='2'"}, "B='2'", " AND ", {"A='1'", " AND B='2'"}},
        {"first line takes no AND", {}, "B='2'", " AND ", {"B='2'"}},
        {"first line keeps NOT", {}, "B='2'", " NOT ", {" NOT B='2'"}},
        {"blank lines are no condition", {""}, "B='2'", " OR ", {"", "B='2'"}},
        {"empty condition adds nothing", {"A='1'"}, "", " AND ", {"A='1'"}},
    };
    for (const Case& c : cases) {
        QStringList lines = c.before;
        const bool added = AddConditionLine(lines, c.condition, c.op);
        EXPECT_EQ(lines, c.after) << c.name;
        // The return value must be true exactly when a line was appended, so it is compared with
        // the change in length.
        EXPECT_EQ(added, lines.size() != c.before.size()) << c.name;
    }
}

TEST(ConditionRecord, okStoresReplacesOrAppendsWithOperator) {
    TFieldcondition r = TFieldcondition::forField("A");
    ASSERT_TRUE(StoreCondition(r, "A", cond(1, "1")));
    EXPECT_EQ(r.condtext, "A='1'");
    EXPECT_EQ(r.condcount, 1);

    // With both the add flag and an operator, the new text goes behind the old one: "A='1'" + " OR
    // " + "A='2'", and the count rises from 1 to 2. The operator and value fields keep only the
    // latest entry.
    ASSERT_TRUE(StoreCondition(r, "A", cond(1, "2", "", " OR ", true)));
    EXPECT_EQ(r.condtext, "A='1' OR A='2'");
    EXPECT_EQ(r.condcount, 2);
    EXPECT_EQ(r.op, " OR ");
    EXPECT_EQ(r.condition, "=   (egyen"); // the kind text cut to 10 characters
    EXPECT_EQ(r.value1, "2");

    // "Add" without an operator, or an operator without "Add", replaces.
    ASSERT_TRUE(StoreCondition(r, "A", cond(5, "3", "", "", true)));
    EXPECT_EQ(r.condtext, "A>'3'");
    EXPECT_EQ(r.condcount, 1);
    ASSERT_TRUE(StoreCondition(r, "A", cond(3, "4", "", " AND ", false)));
    EXPECT_EQ(r.condtext, "A<'4'");
    EXPECT_EQ(r.op, " AND ");

    // Appending to nothing keeps the operator: it tells Go how to join the field's condition.
    TFieldcondition fresh = TFieldcondition::forField("B");
    // The count was zero here, so there is no text in front of the operator. AddFieldCondition
    // later uses this leading " OR " as the joiner to the previous line, or drops it when the
    // condition comes first.
    ASSERT_TRUE(StoreCondition(fresh, "B", cond(11, "", "", " OR ", true)));
    EXPECT_EQ(fresh.condtext, " OR B IS NULL");
}

TEST(ConditionRecord, withoutConditionKindNothingIsStored) {
    TFieldcondition r = stored("A", "A='1'", 1);
    // Kind -1 means that nothing is chosen. The call must return false and leave the earlier
    // condition alone, not blank it.
    EXPECT_FALSE(StoreCondition(r, "A", cond(-1, "9")));
    EXPECT_EQ(r.condtext, "A='1'");
    EXPECT_EQ(r.condcount, 1);
}

TEST(ConditionRecord, textsAreCutToTheirLengths) {
    TFieldcondition r = TFieldcondition::forField("F");
    const QString longValue(300, QLatin1Char('v'));
    // The condition is built from the full values and cut afterwards. Two values of 300 characters
    // give 11 + 300 + 7 + 300 + 1 = 619, cut to 250; had the values been cut to 50 first, the text
    // would be only 119 long.
    ASSERT_TRUE(StoreCondition(r, "F", cond(7, longValue, longValue, " AND ")));
    EXPECT_EQ(r.value1.size(), 50);
    EXPECT_EQ(r.value2.size(), 50);
    EXPECT_EQ(r.condtext.size(), 250);
    EXPECT_TRUE(r.condtext.startsWith("F Between 'vvv"));
}

TEST(ConditionRecord, xLeavesOnlyTheFieldName) {
    TFieldcondition r = stored("PRICE", "PRICE>'1'", 3);
    r.op = " OR ";
    r.value1 = "1";
    ClearCondition(r);
    EXPECT_EQ(r.fieldname, "PRICE");
    EXPECT_TRUE(r.condtext.isEmpty() && r.op.isEmpty() && r.condition.isEmpty() && r.value1.isEmpty());
    EXPECT_EQ(r.condcount, 0);
    QStringList where{"A='1'"};
    // A cleared record has a count of 0, which is what makes AddFieldCondition return false and
    // leave the WHERE lines untouched.
    EXPECT_FALSE(AddFieldCondition(where, r));
    EXPECT_EQ(where, QStringList{"A='1'"});
}

TEST(ConditionRecord, storedKindAndOperatorLoadBackIntoTheEditor) {
    const QStringList kinds = conditionKinds();
    ASSERT_EQ(kinds.size(), 13);
    // Every kind makes the round trip through a record. Only ten characters of the kind text are
    // stored, so the thirteen texts have to differ within their first ten, or two kinds would load
    // back as the same one.
    for (int i = 0; i < kinds.size(); ++i) {
        TFieldcondition r = TFieldcondition::forField("F");
        ASSERT_TRUE(StoreCondition(r, "F", cond(i, "1", "2")));
        EXPECT_EQ(storedKindIndex(r.condition), i) << kinds.at(i).toStdString();
    }
    // The two lookups treat an empty text differently: for a kind it means no choice, -1, while
    // for the operator it is the entry at index 0.
    EXPECT_EQ(storedKindIndex(QString()), -1);
    EXPECT_EQ(storedOperatorIndex(" OR "), 3);
    EXPECT_EQ(storedOperatorIndex(QString()), 0);
}

TEST(FieldCondition, goAddsStoredConditionsJoinedByAnd) {
    struct Case {
        const char* name;
        QStringList where;
        QString condtext;
        int count;
        QStringList after;
    };
    // The count decides the form: 0 adds nothing, 1 adds the text as it is, and more than 1 puts
    // brackets around it, so that an OR inside cannot mix with the AND that joins it to other
    // fields. A single condition that begins with its own operator keeps it instead of getting "
    // AND ", except on the first line, where nothing precedes it.
    const Case cases[] = {
        {"first condition as it is", {}, "A='1'", 1, {"A='1'"}},
        {"after another", {"B='2'"}, "A='1'", 1, {"B='2'", " AND A='1'"}},
        {"several after another", {"B='2'"}, "A='1' OR A='2'", 2, {"B='2'", " AND (A='1' OR A='2')"}},
        {"several first, kept together", {}, "A='1' OR A='2'", 2, {"(A='1' OR A='2')"}},
        {"own OR kept", {"B='2'"}, " OR A='1'", 1, {"B='2'", " OR A='1'"}},
        {"own AND kept", {"B='2'"}, " AND A='1'", 1, {"B='2'", " AND A='1'"}},
        {"own joiner dropped on the first line", {}, " OR A='1'", 1, {"A='1'"}},
        {"already there", {"B='2'", " and a='1'"}, "A='1'", 1, {"B='2'", " and a='1'"}},
        {"no condition counted", {}, "A='1'", 0, {}},
    };
    for (const Case& c : cases) {
        QStringList where = c.where;
        AddFieldCondition(where, stored("A", c.condtext, c.count));
        EXPECT_EQ(where, c.after) << c.name;
    }
}

// ---- Select page ------------------------------------------------------------------------------

TEST(SelectLabel, placesFieldsAndFunctionForms) {
    // One click of the label: the field and the function chosen at that moment, empty for a plain
    // field.
    struct Step {
        QString field, function;
    };
    struct Case {
        const char* name;
        QString line;
        bool qualified;
        QList<Step> steps;
        QString after;
        QStringList expressions;
    };
    // A function form carries an alias made of function and field, so MAX on PRICE gives
    // "MAX(PRICE) MAX_PRICE", and the same text without the alias goes into the expressions. It
    // takes the place of the plain field: "PRICE,ID" becomes "ID,MAX(PRICE) MAX_PRICE". Names are
    // compared whole, which is why ID is removed from "PAID_ID,ID" but PAID_ID survives.
    const Case cases[] = {
        {"function then plain field",
         "",
         false,
         {{"PRICE", "MAX"}, {"ID", ""}},
         "MAX(PRICE) MAX_PRICE,ID",
         {"MAX(PRICE)"}},
        {"qualified",
         "",
         true,
         {{"PRICE", "MAX"}, {"ID", ""}},
         "MAX(T.PRICE) MAX_PRICE,T.ID",
         {"MAX(T.PRICE)"}},
        {"DISTINCT goes in front", "A,B", false, {{"C", "DISTINCT"}}, "DISTINCT C, A,B", {"DISTINCT"}},
        {"COUNT(*) names the field", "", false, {{"ID", "COUNT(*)"}}, "COUNT(*) COUNT_ID", {"COUNT(*)"}},
        {"star gives way", "*", false, {{"ID", ""}}, "ID", {}},
        {"qualified star gives way", "T.*", true, {{"ID", ""}}, "T.ID", {}},
        {"a field is listed once", "A,B", false, {{"A", ""}}, "A,B", {}},
        {"a function form is listed once",
         "",
         false,
         {{"P", "SUM"}, {"P", "SUM"}},
         "SUM(P) SUM_P",
         {"SUM(P)"}},
        {"function replaces the plain field",
         "PRICE,ID",
         false,
         {{"PRICE", "MAX"}},
         "ID,MAX(PRICE) MAX_PRICE",
         {"MAX(PRICE)"}},
        {"other names are left whole",
         "PAID_ID,ID",
         false,
         {{"ID", "SUM"}},
         "PAID_ID,SUM(ID) SUM_ID",
         {"SUM(ID)"}},
        {"two expressions",
         "",
         false,
         {{"A", "MIN"}, {"A", "MAX"}},
         "MIN(A) MIN_A,MAX(A) MAX_A",
         {"MIN(A)", "MAX(A)"}},
    };
    for (const Case& c : cases) {
        // An empty start line leaves the list without any line at all, so the first step also
        // shows that AddSelectItem can create that line.
        QStringList select;
        if (!c.line.isEmpty())
            select << c.line;
        QStringList expressions;
        // All steps of a case work on the same two lists, so a later step sees what the earlier
        // ones left; the cases of repeated items depend on this.
        for (const Step& s : c.steps)
            AddSelectItem(select, expressions, s.field, qualifiedField(s.field, "T", c.qualified), s.function,
                          "T");
        EXPECT_EQ(firstLine(select), c.after) << c.name;
        EXPECT_EQ(expressions, c.expressions) << c.name;
    }
}

TEST(SelectLabel, otherLinesOfTheSelectTextStay) {
    QStringList select{"A", "  ,B"};
    QStringList expressions;
    // New items go to the end of the first line, not to the end of the whole text, so the second
    // line keeps even its leading blanks.
    EXPECT_TRUE(AddSelectItem(select, expressions, "C", "C", "", "T"));
    EXPECT_EQ(select, (QStringList{"A,C", "  ,B"}));
}

TEST(GroupByLabel, derivedFromThePlainFieldsOfAListWithFunctions) {
    struct Case {
        QString select;
        QStringList groupby;
    };
    // Grouping takes the plain fields only when the list also has an item with brackets. Commas
    // inside brackets do not split an item, so SUBSTR(N,1,2) stays one function. DISTINCT and
    // aliases are stripped, which turns "DISTINCT A, SUM(B) SUM_B, C X" into "A,C"; stars are left
    // out, and t.a counts as a repeat of T.A.
    const Case cases[] = {
        {"A,MAX(B) MAX_B", {"A"}},
        {"MAX(B) MAX_B,A,", {"A"}},
        {"COUNT(*) COUNT_ID", {}},
        {"A,B", {}}, // nothing to group without a function
        {"DISTINCT A, SUM(B) SUM_B, C X", {"A,C"}},
        {"T.A,T.*,SUBSTR(N,1,2) S,t.a", {"T.A"}},
        {"", {}},
        {",,(", {}},
    };
    for (const Case& c : cases) {
        SelectTexts t;
        t.select = QStringList{c.select};
        // The old text makes the empty results meaningful: when there is nothing to group by, the
        // previous grouping has to be removed and not left standing.
        t.groupby = QStringList{"OLD"};
        DeriveGroupBy(t);
        EXPECT_EQ(t.groupby, c.groupby) << c.select.toStdString();
    }
}

TEST(OrderByLabel, ordersEachFieldOnceAndOnlyGroupedOnes) {
    struct Case {
        const char* name;
        QString groupby, orderby, field, after;
        bool changed;
    };
    // Each entry ends in a blank and later ones start with a comma, so A and then B give "A ,B ".
    // An empty grouping sets no limit; otherwise a field outside it is refused. Whole names are
    // compared here too, so PAID does not hide ID.
    const Case cases[] = {
        {"first", "", "", "A", "A ", true},
        {"second", "", "A ", "B", "A ,B ", true},
        {"again", "", "A ,B ", "A", "A ,B ", false},
        {"not grouped", "A,B", "", "C", "", false},
        {"grouped", "A,B", "", "B", "B ", true},
        {"whole names only", "", "PAID ", "ID", "PAID ,ID ", true},
        {"qualified", "T.A", "", "T.A", "T.A ", true},
    };
    for (const Case& c : cases) {
        SelectTexts t;
        t.groupby = QStringList{c.groupby};
        t.orderby = QStringList{c.orderby};
        EXPECT_EQ(AddOrderBy(t, c.field), c.changed) << c.name;
        EXPECT_EQ(firstLine(t.orderby), c.after) << c.name;
    }
}

TEST(TableChoiceOnSelectPage, joinsASecondTableOnlyWhenThereIsASelectList) {
    struct Case {
        const char* name;
        QString select, from, table, after;
    };
    // Without a select list, the new table replaces the old one. With one, it is appended as ",T2
    // " unless already listed, and ORDERS does not count as ORDER.
    const Case cases[] = {
        {"second table joined", "A,B", "T1 ", "T2", "T1 ,T2 "},
        {"no select list: replaced", "", "T1 ", "T2", "T2 "},
        {"no FROM yet", "*", "", "T", "T "},
        {"already there", "*", "T1 ,T2 ", "T1", "T1 ,T2 "},
        {"a longer name is another table", "*", "ORDERS ", "ORDER", "ORDERS ,ORDER "},
    };
    for (const Case& c : cases) {
        SelectTexts t;
        t.select = QStringList{c.select};
        t.from = QStringList{c.from};
        TableIntoFrom(t, c.table);
        EXPECT_EQ(firstLine(t.from), c.after) << c.name;
    }
}

TEST(SelectPage, enteringWithEmptyFromPutsTheTableThere) {
    SelectTexts t;
    t.select = QStringList{"A,B", "C"};
    EXPECT_TRUE(EnterSelectPage(t, "T"));
    // Only the first line of the select list is emptied, and it stays in place as a blank line;
    // the lines below are kept.
    EXPECT_EQ(t.select, (QStringList{"", "C"}));
    EXPECT_EQ(t.from, QStringList{"T"});

    t.select = QStringList{"A"};
    // With a table already in FROM, entering the page again must change nothing, or the user's
    // list would be lost on each visit.
    EXPECT_FALSE(EnterSelectPage(t, "OTHER"));
    EXPECT_EQ(t.from, QStringList{"T"});
    EXPECT_EQ(t.select, QStringList{"A"});
}

TEST(GoButton, allOrNoFieldsCheckedGiveTheStarAndTheTable) {
    struct Case {
        const char* name;
        QVector<bool> checked;
        bool qualified;
        QStringList command;
    };
    const Case cases[] = {
        {"all", {true, true}, false, {"Select *", "From T"}},
        {"all, qualified", {true, true}, true, {"Select T.*", "From T"}},
        {"none", {false, false}, false, {"Select *", "From T"}},
    };
    for (const Case& c : cases) {
        // The texts start with old content, so the expected two-line command also proves that Go
        // replaces the list and the table and removes the earlier WHERE.
        SelectTexts t;
        t.select = QStringList{"OLD"};
        t.from = QStringList{"A ,B "};
        t.where = QStringList{"OLD='1'"};
        QStringList expressions;
        // MAX is chosen here although the star is expected: with all fields or none checked, the
        // function is ignored and no expression is recorded.
        const GoInput input{{"ID", "NAME"}, c.checked, "T", c.qualified, "MAX"};
        const AFieldarray records = fieldRecords(input.fields);
        EXPECT_EQ(Go(t, expressions, input, records).lastSelected, -1) << c.name;
        EXPECT_EQ(BuildSelectCommand(t), c.command) << c.name;
        EXPECT_TRUE(expressions.isEmpty()) << c.name;
    }
}

TEST(GoButton, listsCheckedFieldsAndWritesStoredConditions) {
    SelectTexts t;
    const GoInput input{{"ID", "NAME", "PRICE", "QTY"}, {false, true, true, false}, "T", false, "MAX"};
    // Records and fields are matched by position, so both must keep the order of input.fields.
    AFieldarray records = fieldRecords(input.fields);
    // ID and QTY are not checked, yet their conditions must reach WHERE: the check marks decide
    // only what is selected.
    records[0] = stored("ID", "ID='1' OR ID='2'", 2);
    records[2] = stored("PRICE", "PRICE>'10'", 1);
    records[3] = stored("QTY", " OR QTY IS NULL", 1);
    QStringList expressions;
    const GoResult r = Go(t, expressions, input, records);
    // The function applies to the first checked field only: the step resets the chooser.
    EXPECT_EQ(t.select, QStringList{"MAX(NAME) MAX_NAME,PRICE"});
    EXPECT_EQ(expressions, QStringList{"MAX(NAME)"});
    // The index counts within all fields, not within the checked ones: PRICE is the second checked
    // field but stands at position 2 from zero.
    EXPECT_EQ(r.lastSelected, 2);
    EXPECT_EQ(t.from, QStringList{"T"});
    EXPECT_EQ(t.where, (QStringList{"(ID='1' OR ID='2')", " AND PRICE>'10'", " OR QTY IS NULL"}));
    // No grouping was set, so it is derived while the command is built: NAME is inside MAX, which
    // leaves PRICE as the only plain field.
    EXPECT_EQ(BuildSelectCommand(t),
              (QStringList{"Select MAX(NAME) MAX_NAME,PRICE", "From T", "Where (ID='1' OR ID='2')",
                           " AND PRICE>'10'", " OR QTY IS NULL", "Group By PRICE"}));
}

TEST(GoButton, severalConditionsOfALaterFieldAreBracketed) {
    SelectTexts t;
    const GoInput input{{"A", "B"}, {true, true}, "T", true, ""};
    AFieldarray records = fieldRecords(input.fields);
    records[0] = stored("A", "T.A='x'", 1);
    records[1] = stored("B", "T.B='1' OR T.B='2'", 2);
    QStringList expressions;
    // The record texts already hold the table prefix. Go copies them unchanged, and the qualified
    // flag affects only the select list.
    Go(t, expressions, input, records);
    EXPECT_EQ(t.where, (QStringList{"T.A='x'", " AND (T.B='1' OR T.B='2')"}));
}

TEST(BuildSelect, selectCopiesNonBlankLinesWithOneKeywordPerPart) {
    SelectTexts t;
    // The keyword goes on the first non-blank line of a part and the following lines are copied
    // without one. A part with only blank lines, like groupby here, gives no keyword at all.
    t.select = QStringList{"A,B", "  ", ",C"};
    t.from = QStringList{"T ", ""};
    t.where = QStringList{"A='1'", " AND B='2'"};
    t.groupby = QStringList{"  "};
    t.having = QStringList{};
    t.orderby = QStringList{"A "};
    EXPECT_EQ(BuildSelectCommand(t),
              (QStringList{"Select A,B", ",C", "From T ", "Where A='1'", " AND B='2'", "Order by A "}));

    // Having is filled but groupby is not, so "Group By A" has to come from the select list, where
    // B stands inside SUM.
    SelectTexts grouped;
    grouped.select = QStringList{"A,SUM(B) SUM_B"};
    grouped.from = QStringList{"T"};
    grouped.having = QStringList{"SUM(B)>'1'"};
    grouped.orderby = QStringList{"A "};
    EXPECT_EQ(BuildSelectCommand(grouped), (QStringList{"Select A,SUM(B) SUM_B", "From T", "Group By A",
                                                        "Having SUM(B)>'1'", "Order by A "}));
    // A grouping the user wrote is kept.
    grouped.groupby = QStringList{"A,X"};
    // Index 2 is the grouping line, because this statement has one line each for Select and From
    // and no Where.
    EXPECT_EQ(BuildSelectCommand(grouped).at(2), "Group By A,X");

    SelectTexts empty;
    EXPECT_TRUE(BuildSelectCommand(empty).isEmpty());
}

// ---- Insert, Update, Delete -------------------------------------------------------------------

TEST(InsertPage, valuesAddsEachFieldOnceAndBuildsTheInsert) {
    InsertTexts t{"T", {}, {}};
    EXPECT_TRUE(AddInsertValue(t, "ID", "1"));
    EXPECT_TRUE(AddInsertValue(t, "NAME", "Bob"));
    // A refused field must leave both texts alone, or names and values would no longer match in
    // number and order.
    EXPECT_FALSE(AddInsertValue(t, "ID", "2"));
    EXPECT_TRUE(AddInsertValue(t, "D", "it's"));
    EXPECT_EQ(t.fields, QStringList{"ID ,NAME ,D "});
    EXPECT_EQ(t.values, QStringList{"'1','Bob','it''s'"});
    // A blank line at the end of the field list must not reach the finished statement.
    t.fields << "  ";
    EXPECT_EQ(BuildInsertCommand(t),
              (QStringList{"Insert Into T (", "ID ,NAME ,D ", ") VALUES ( ", "'1','Bob','it''s'", ")"}));
}

TEST(UpdateDeletePages, buildTheirStatementsFromTheirOwnTexts) {
    UpdateTexts u{"T", {}, {"A='1'", " AND B='2'"}};
    EXPECT_TRUE(AddSetValue(u, "NAME", "O'Neil"));
    EXPECT_TRUE(AddSetValue(u, "QTY", "2"));
    // The field is found despite the different case, so NAME is not set twice in one UPDATE.
    EXPECT_FALSE(AddSetValue(u, "name", "y"));
    // The first assignment stands alone and each later one begins its own line with a comma, so
    // the lines can be copied as they are behind "Set".
    EXPECT_EQ(BuildUpdateCommand(u),
              (QStringList{"Update T", "Set NAME='O''Neil'", ",QTY='2'", "Where A='1'", " AND B='2'"}));
    // Where goes in front of the first line that is not blank, here the second one.
    EXPECT_EQ(BuildDeleteCommand({"T", {"", "A='1'"}}), (QStringList{"Delete From T", "Where A='1'"}));
    EXPECT_EQ(BuildDeleteCommand({"T", {}}), QStringList{"Delete From T"});
    // A table name that is empty or only blanks gives no statement at all, even though the other
    // texts are filled.
    EXPECT_TRUE(BuildUpdateCommand({" ", {"A='1'"}, {}}).isEmpty());
    EXPECT_TRUE(BuildDeleteCommand({"", {"A='1'"}}).isEmpty());
}

// ---- Quick templates --------------------------------------------------------------------------

TEST(QuickTemplates, giveTheirLinesForTheTable) {
    struct Case {
        QuickTemplate which;
        QString combo;
        bool clearOption;
        bool clearFirst;
        QStringList lines;
    };
    // Only the SelectCombo template follows the clear option. The whole statements replace the
    // editor's text even when the option is off, while WHERE and ORDER BY are added to it even
    // when it is on, since they continue a statement. In the ALTER text, akt_table is the
    // placeholder that gives way to the table name.
    const Case cases[] = {
        {QuickTemplate::Select, "", false, true, {"SELECT * ", "FROM T"}},
        {QuickTemplate::Where, "", true, false, {"WHERE "}},
        {QuickTemplate::OrderBy, "", true, false, {"ORDER BY "}},
        {QuickTemplate::Insert, "", false, true, {"INSERT INTO T ( ) ", "VALUES ( );"}},
        {QuickTemplate::Update, "", false, true, {"UPDATE T", "SET =", "WHERE ", ";"}},
        {QuickTemplate::Delete, "", false, true, {"DELETE FROM T", "WHERE ", ";"}},
        {QuickTemplate::SelectCombo, "SELECT COUNT (*)", true, true, {"SELECT COUNT (*) FROM T"}},
        {QuickTemplate::SelectCombo, "SELECT MAX ( )", false, false, {"SELECT MAX ( ) FROM T"}},
        {QuickTemplate::AlterCombo,
         "ALTER TABLE akt_table ALTER   TYPE",
         false,
         true,
         {"ALTER TABLE T ALTER   TYPE"}},
    };
    for (const Case& c : cases) {
        const TemplateText t = QuickTemplateText(c.which, "T", c.combo, c.clearOption);
        EXPECT_EQ(t.clearFirst, c.clearFirst) << c.lines.join('|').toStdString();
        EXPECT_EQ(t.lines, c.lines);
    }
}

TEST(BuilderFieldList, sortedWithOneFreshRecordPerField) {
    const QString longName = QStringLiteral("A_VERY_LONG_FIELD_NAME_OF_30_CH");
    const QStringList names = sortedFieldNames({"price", "ID", longName, "Name"});
    // Sorting leaves the spelling and length of the names alone; only the records shorten them.
    EXPECT_EQ(names, (QStringList{longName, "ID", "Name", "price"}));
    const AFieldarray records = fieldRecords(names);
    ASSERT_EQ(records.size(), 4);
    // The record holds 20 characters of the name, here "A_VERY_LONG_FIELD_NA", so a longer field
    // has to be matched by its position and not by its stored name.
    EXPECT_EQ(records[0].fieldname, longName.left(20));
    EXPECT_EQ(records[3].fieldname, "price");
    EXPECT_EQ(records[3].condcount, 0);
    EXPECT_TRUE(records[3].condtext.isEmpty());
}
