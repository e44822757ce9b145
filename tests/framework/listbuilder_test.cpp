/*
 * Tests the list builder's core without a window or a database: fields are set up in memory,
 * marked, sorted and given conditions, and the generated statement is compared line by line.
 * Values must travel as numbered parameters, while a separate readable filter text shows them
 * quoted. The generator tests look at the statement; the grid tests look at the state kept in the
 * fields, where marks and sort numbers must stay without gaps or duplicates. The order of the
 * calls matters, because numbers are given out in the order of marking.
 */
#include "framework/listbuildercore.h"
#include "qtprint.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
// Label and column get the same name, and the table is always T, so expected texts can be written
// as T.A, T.B and so on.
ListBuilderCore coreOf(const QStringList& columns) {
    ListBuilderCore core;
    core.tableName = QStringLiteral("T");
    for (const QString& c : columns) {
        ListField f;
        f.label = f.column = c;
        core.fields.push_back(f);
    }
    return core;
}

ListCondition cond(ListOperator op, const QString& value = QString(), const QString& value2 = QString()) {
    return ListCondition{op, value, value2};
}

QStringList marks(const ListBuilderCore& core) {
    QStringList m;
    for (const auto& f : core.fields)
        m << f.mark;
    return m;
}

QList<int> sortNumbers(const ListBuilderCore& core) {
    QList<int> s;
    for (const auto& f : core.fields)
        s << f.sortNumber;
    return s;
}

// setUp works on a fresh core for each case; the other members are what Generate must return for
// it. The name is printed on a failure.
struct GeneratorCase {
    const char* name;
    std::function<void(ListBuilderCore&)> setUp; // on fields A, B, C
    QStringList lines;
    QStringList params;
    QString filterText;
};

// Also checks that the names run P1, P2 and so on in list order, since the statement refers to the
// values by these names.
QStringList paramValues(const ListStatement& s) {
    QStringList values;
    for (qsizetype i = 0; i < s.params.size(); ++i) {
        EXPECT_EQ(s.params[i].first, QStringLiteral("P%1").arg(i + 1));
        values << s.params[i].second.toString();
    }
    return values;
}
} // namespace

TEST(ListBuilderGenerator, conditionsStayWholeWhateverTheirValuesContain) {
    using O = ListOperator;
    const GeneratorCase cases[] = {
        {"nothing marked selects every column", [](ListBuilderCore&) {}, {" SELECT *", "From T"}, {}, ""},
        {"marks give the column order, sort numbers the order by",
         [](ListBuilderCore& c) {
             // C is marked before A, so it comes first in the output although it stands last in
             // the grid. The sort numbers are counted apart from the marks: B gets 1 and C gets 2.
             c.ToggleMark(2);
             c.ToggleMark(0);
             c.ToggleSort(1);
             c.ToggleSort(2);
         },
         {" SELECT T.C,T.A", "From T", " order by ", "T.B , ", "T.C"},
         {},
         ""},
        {"two equal values on a field are alternatives",
         [](ListBuilderCore& c) {
             c.AddCondition(0, cond(O::Equal, "a"));
             // The blanks around b are cut off before it becomes a parameter.
             c.AddCondition(0, cond(O::Equal, " b "));
         },
         {" SELECT *", "From T", " where ", "(T.A = :P1 or T.A = :P2)"},
         {"a", "b"},
         "(T.A = 'a' or T.A = 'b')"},
        {"two unequal values must both hold",
         [](ListBuilderCore& c) {
             // Joined by or, two unequal tests would let every non-null value through, since no
             // value equals both x and y. Hence the and.
             c.AddCondition(1, cond(O::NotEqual, "x"));
             c.AddCondition(1, cond(O::NotEqual, "y"));
         },
         {" SELECT *", "From T", " where ", "(T.B <> :P1 and T.B <> :P2)"},
         {"x", "y"},
         "(T.B <> 'x' and T.B <> 'y')"},
        {"and, or and quotes inside values are only values",
         [](ListBuilderCore& c) {
             // A generator that split its own text at and / or would break these values apart. As
             // parameters they stay whole, and only the readable filter text doubles the quote.
             c.AddCondition(0, cond(O::Equal, "Black and Decker"));
             c.AddCondition(0, cond(O::GreaterOrEqual, "O'Brien or else"));
         },
         {" SELECT *", "From T", " where ", "(T.A = :P1 or T.A >= :P2)"},
         {"Black and Decker", "O'Brien or else"},
         "(T.A = 'Black and Decker' or T.A >= 'O''Brien or else')"},
        {"a range keeps its own and",
         [](ListBuilderCore& c) { c.AddCondition(2, cond(O::Between, "2", "7")); },
         {" SELECT *", "From T", " where ", "T.C between :P1 and :P2"},
         {"2", "7"},
         "T.C between '2' and '7'"},
        {"null test and the three patterns",
         [](ListBuilderCore& c) {
             // The null test takes no parameter, so numbering starts with the first pattern. The
             // percent signs are part of the parameter value, not of the statement.
             c.AddCondition(0, cond(O::IsNull));
             c.AddCondition(1, cond(O::Contains, "ab"));
             c.AddCondition(1, cond(O::EndsWith, "cd"));
             c.AddCondition(1, cond(O::StartsWith, "ef"));
         },
         {" SELECT *", "From T", " where ", "T.A is null",
          "and (T.B like :P1 or T.B like :P2 or T.B like :P3)"},
         {"%ab%", "%cd", "ef%"},
         "T.A is null and (T.B like '%ab%' or T.B like '%cd' or T.B like 'ef%')"},
        {"fields join in grid order by their own connective",
         [](ListBuilderCore& c) {
             // C gets its condition first but A stands above it in the grid, so A's value becomes
             // P1.
             c.AddCondition(2, cond(O::Less, "9"));
             c.AddCondition(0, cond(O::Greater, "1"));
             // This has to follow AddCondition, which puts the connective of the field back to
             // and. The or is written in front of C's own condition; the first field with a
             // condition gets none.
             c.ToggleConnective(2); // and -> or
             c.ToggleMark(1);
         },
         {" SELECT T.B", "From T", " where ", "T.A > :P1", "or T.C < :P2"},
         {"1", "9"},
         "T.A > '1' or T.C < '9'"},
        {"parameters as texts of their own length where the engine needs it",
         [](ListBuilderCore& c) {
             // The length is that of the finished value: 12345 with its two percent signs gives
             // VARCHAR(7). An empty value still gets VARCHAR(1).
             c.castParameters = true;
             c.AddCondition(0, cond(O::Contains, "12345"));
             c.AddCondition(1, cond(O::Between, "", "x"));
         },
         {" SELECT *", "From T", " where ", "T.A like CAST(:P1 AS VARCHAR(7))",
          "and T.B between CAST(:P2 AS VARCHAR(1)) and CAST(:P3 AS VARCHAR(1))"},
         {"%12345%", "", "x"},
         "T.A like '%12345%' and T.B between '' and 'x'"},
    };
    for (const auto& tc : cases) {
        ListBuilderCore core = coreOf({"A", "B", "C"});
        tc.setUp(core);
        const ListStatement s = core.Generate();
        EXPECT_EQ(s.lines, tc.lines) << tc.name;
        EXPECT_EQ(paramValues(s), tc.params) << tc.name;
        EXPECT_EQ(s.filterText, tc.filterText) << tc.name;
    }
}

TEST(ListBuilderGenerator, summariesAndTenOrMoreSortFieldsInNumericOrder) {
    QStringList columns;
    for (int i = 1; i <= 11; ++i)
        columns << QStringLiteral("F%1").arg(i);
    ListBuilderCore core = coreOf(columns);
    // Eleven sort fields take the numbers past 9. Compared as texts, 10 and 11 would come before
    // 2, and F2 and F1 would move up behind F11.
    for (int i = 10; i >= 0; --i) // F11 gets 1 ... F1 gets 11
        core.ToggleSort(i);
    core.ToggleMark(1);
    core.ToggleMark(0);
    const ListStatement s = core.Generate();
    EXPECT_EQ(s.fieldsText, QStringLiteral("T.F2,T.F1"));
    EXPECT_EQ(s.orderText,
              QStringLiteral("T.F11 , T.F10 , T.F9 , T.F8 , T.F7 , T.F6 , T.F5 , T.F4 , T.F3 , T.F2 , T.F1"));
    EXPECT_EQ(s.lines.at(3), QStringLiteral("T.F11 , "));
    EXPECT_EQ(s.lines.last(), QStringLiteral("T.F1"));
}

TEST(ListBuilderGrid, removingAMarkOrSortNumberClosesTheGapAndTheNextOneFollows) {
    ListBuilderCore core = coreOf({"A", "B", "C", "D"});
    for (int i = 0; i < 3; ++i) {
        core.ToggleMark(i);
        core.ToggleSort(i);
    }
    // B held number 2 in both columns. Clearing it moves C from 3 to 2, so D gets 3 next.
    core.ToggleMark(1);
    core.ToggleSort(1);
    EXPECT_EQ(marks(core), QStringList({"1", "", "2", ""}));
    EXPECT_EQ(sortNumbers(core), QList<int>({1, 0, 2, 0}));
    core.ToggleMark(3);
    core.ToggleSort(3);
    EXPECT_EQ(marks(core), QStringList({"1", "", "2", "3"}));
    EXPECT_EQ(sortNumbers(core), QList<int>({1, 0, 2, 3}));

    // Reopened: the counters go on from the marks kept, so no mark is given twice.
    core.markCounter = core.sortCounter = 0;
    core.RestartCounters();
    core.ToggleMark(1);
    core.ToggleSort(1);
    EXPECT_EQ(marks(core), QStringList({"1", "4", "2", "3"}));
    EXPECT_EQ(sortNumbers(core), QList<int>({1, 4, 2, 3}));

    // A new field goes to and on the first toggle, to or on the second. Adding a condition then
    // sets it back to and.
    core.ToggleConnective(0);
    EXPECT_EQ(core.fields[0].connective, QStringLiteral("and"));
    core.ToggleConnective(0);
    EXPECT_EQ(core.fields[0].connective, QStringLiteral("or"));
    core.AddCondition(0, cond(ListOperator::Equal, "x"));
    EXPECT_EQ(core.fields[0].connective, QStringLiteral("and"));

    // The counters must start again too, which the mark 1 given to C afterwards proves.
    core.NewQuery();
    EXPECT_EQ(marks(core), QStringList({"", "", "", ""}));
    EXPECT_TRUE(core.fields[0].conditions.isEmpty());
    EXPECT_EQ(core.fields[0].connective, QStringLiteral("and"));
    core.ToggleMark(2);
    EXPECT_EQ(core.fields[2].mark, QStringLiteral("1"));
}

TEST(ListBuilderGrid, thirtyFiveMarksAtMostAndLettersMoveBackToo) {
    QStringList columns;
    for (int i = 0; i < 36; ++i)
        columns << QStringLiteral("F%1").arg(i);
    ListBuilderCore core = coreOf(columns);
    // Marks are one character, 1 to 9 and then A to Z, which makes 35. The 36th field stays
    // unmarked.
    for (int i = 0; i < 36; ++i)
        core.ToggleMark(i);
    EXPECT_EQ(core.fields[8].mark, QStringLiteral("9"));
    EXPECT_EQ(core.fields[9].mark, QStringLiteral("A"));
    EXPECT_EQ(core.fields[34].mark, QStringLiteral("Z"));
    EXPECT_EQ(core.fields[35].mark, QString()); // none left
    // Removing mark 9 shifts all later ones: A becomes 9, so the step from letter to digit must
    // work backwards, and Z becomes Y. That frees Z for the field refused before.
    core.ToggleMark(8);
    EXPECT_EQ(core.fields[9].mark, QStringLiteral("9"));
    EXPECT_EQ(core.fields[34].mark, QStringLiteral("Y"));
    core.ToggleMark(35);
    EXPECT_EQ(core.fields[35].mark, QStringLiteral("Z"));
}

TEST(ListBuilderGrid, conditionCellShowsTheConditionsWithQuotedValues) {
    ListBuilderCore core = coreOf({"A"});
    core.AddCondition(0, cond(ListOperator::Equal, "a"));
    core.AddCondition(0, cond(ListOperator::Equal, "O'B"));
    core.AddCondition(0, cond(ListOperator::Between, "1", "2"));
    // The cell joins the conditions of one field in the order they were added. It shows the values
    // and not parameter names, with an inner quote doubled.
    EXPECT_EQ(ListBuilderCore::ConditionText(core.fields[0]),
              QStringLiteral("= 'a' or = 'O''B' or between '1' and '2'"));
    EXPECT_EQ(ListBuilderCore::OperatorCode(ListOperator::Contains), QStringLiteral("%t%"));
    EXPECT_EQ(ListBuilderCore::OperatorCode(ListOperator::Between), QStringLiteral("[]"));
    EXPECT_EQ(ListBuilderCore::OperatorItems().size(), 11);
}
