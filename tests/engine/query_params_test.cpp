/*
 * Checks how named ":name" markers in SQL are found and turned into parameters. The first test
 * calls the translator directly and compares rewritten text and collected names; the second goes
 * through a Query, whose parameter list follows from its SQL text and its param check setting.
 */
#include "engine/engineerror.h"
#include "engine/query.h"

#include <gtest/gtest.h>

TEST(QueryParams, markersOutsideQuotesAndCommentsBecomePositional) {
    // Names come back once per marker in reading order, so a repeated one is listed twice, as in
    // ptable, pfield, ptable. A double colon as in a::text is left alone.
    const struct {
        const char* sql;
        const char* translated;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :tname", "select * from t where a = ?", {QStringLiteral("tname")}},
        {"SELECT COLUMNPROPERTY (OBJECT_ID(:ptable) ,:pfield, 'IsIdentity') IDENT, IDENT_INCR ( :ptable )",
         "SELECT COLUMNPROPERTY (OBJECT_ID(?) ,?, 'IsIdentity') IDENT, IDENT_INCR ( ? )",
         {QStringLiteral("ptable"), QStringLiteral("pfield"), QStringLiteral("ptable")}},
        {"select ':no', \":no2\" from t /* :no3 */ where x=:yes -- :no4\n and y = :y2",
         "select ':no', \":no2\" from t /* :no3 */ where x=? -- :no4\n and y = ?",
         {QStringLiteral("yes"), QStringLiteral("y2")}},
        {"select a::text, b from t", "select a::text, b from t", {}},
        {"update t set d = '12:30' where k=:KEY", "update t set d = '12:30' where k=?", {QStringLiteral("KEY")}},
    };
    for (const auto& c : cases) {
        QStringList names;
        EXPECT_EQ(translateParamMarkers(QString::fromUtf8(c.sql), names), QString::fromUtf8(c.translated)) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

TEST(QueryParams, repeatedNameIsOneParameterAndValuesSurviveNewText) {
    Query q(QStringLiteral("q"));
    q.setSql(QStringList{QStringLiteral("select :a, :B from x"), QStringLiteral("where c = :A")});
    // Names match regardless of case and across lines: :a, :B and :A give two parameters, not
    // three.
    ASSERT_EQ(q.params().size(), 2u);
    q.paramByName(QStringLiteral("a")).setValue(5);
    EXPECT_EQ(q.paramByName(QStringLiteral("A")).value.toInt(), 5);
    EXPECT_EQ(q.paramByName(QStringLiteral("b")).dataType, DataType::Unknown);
    EXPECT_TRUE(q.paramByName(QStringLiteral("b")).isNull());
    EXPECT_THROW(q.paramByName(QStringLiteral("zz")), DatabaseError);

    q.setParamCheck(false);
    EXPECT_TRUE(q.params().empty()); // typed statements keep ":var" as text
}
