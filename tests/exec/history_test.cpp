#include "exec/history.h"

#include <gtest/gtest.h>

TEST(History, stepsTakeStatementsBackFromTheExecutedLog) {
    const QStringList log{"/* #1. command, start: 2026.01.01 10:00:00 */",
                          "select *",
                          "from T;",
                          "/* 2 rows selected, end:  2026.01.01 10:00:00 */",
                          "/* #10. command, start: 2026.01.01 10:00:01 */",
                          "update T set A = ';x' where B = 1;",
                          "/* 1 rows affected, end: 2026.01.01 10:00:01 */"};
    const struct {
        qint32 actual, total;
        bool back;
        bool changed;
        qint32 newActual;
        QStringList command;
    } cases[] = {
        {2, 10, true, true, 1, {"select *", "from T"}},
        {9, 10, false, true, 10, {"update T set A = ';x' where B = 1"}},
        {1, 10, true, true, 0, {""}},           // before the first statement: one empty line
        {5, 10, true, true, 4, {""}},           // a failed statement has no entry
        {0, 10, true, false, 0, {}},
        {10, 10, false, false, 10, {}},
        {0, 0, false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual);
        const HistoryStep s = stepHistory(log, c.actual, c.total, c.back);
        EXPECT_EQ(s.changed, c.changed);
        EXPECT_EQ(s.actual, c.newActual);
        EXPECT_EQ(s.commandLines, c.command);
    }
}
