/*
 * Compares the SQL written for names and texts with the exact source expected. Two tables share
 * one row type, and both its strings are decoded as UTF-8 so that accented letters compare
 * properly.
 */
#include "common/sqlnames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    const char* written;
};

TEST(SqlNames, plainUpperCaseNamesStayAsTheyAreOthersAreQuoted) {
    // Lower case, a leading digit or underscore, a reserved word or a non-ASCII letter each force
    // quotes, and an inner quote is doubled.
    const NameCase cases[] = {
        {"CUSTOMER", "CUSTOMER"},
        {"RDB$PRIMARY5", "RDB$PRIMARY5"},
        {"A_1", "A_1"},
        {"customer", "\"customer\""},
        {"Order Lines", "\"Order Lines\""},
        {"O\"Neil", "\"O\"\"Neil\""},
        {"A;B", "\"A;B\""},
        {"X--Y", "\"X--Y\""},
        {"1ST", "\"1ST\""},
        {"_X", "\"_X\""},
        {"USER", "\"USER\""},
        {"POSITION", "\"POSITION\""},
        {"ÁRU", "\"ÁRU\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlName(QString::fromUtf8(c.name)), QString::fromUtf8(c.written)) << c.name;
}

TEST(SqlNames, reservedWordsAreKnownInAnyCase) {
    EXPECT_TRUE(isReservedWord("select"));
    EXPECT_TRUE(isReservedWord("Value"));
    EXPECT_FALSE(isReservedWord("CUSTOMER"));
}

TEST(SqlNames, stringLiteralsDoubleTheirQuotes) {
    EXPECT_EQ(sqlStringLiteral("O'Neil"), "'O''Neil'");
    EXPECT_EQ(sqlStringLiteral(""), "''");
}

} // namespace

namespace {

TEST(SqlNames, textExpressionsStayOnOneLineAndHideCommentMarks) {
    // A line break leaves the literal as ASCII_CHAR(n), joined with ||, and a comment mark is
    // split between two literals: x--y becomes 'x-' || '-y', so no -- remains.
    const NameCase cases[] = {
        {"plain", "'plain'"},
        {"", "''"},
        {"O'Neil", "'O''Neil'"},
        {"a\r\nb", "'a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b'"},
        {"end;\n", "'end;' || ASCII_CHAR(10)"},
        {"\n\n  x", "ASCII_CHAR(10) || ASCII_CHAR(10) || '  x'"},
        {"a/*b*/c", "'a/' || '*b*' || '/c'"},
        {"x--y", "'x-' || '-y'"},
        {"tab\there", "'tab\there'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firebirdTextExpression(QString::fromUtf8(c.name)), QString::fromUtf8(c.written)) << c.name;
}

} // namespace
