/*
 * Checks the first start from an empty configuration: ensureOnFirstStart must create the settings,
 * the alias file and a sample database that can be queried at once. The test is one sequence, from
 * no alias file, through reading the demo's catalogue and data, to a start with a user's alias
 * file in place, so its parts depend on their order.
 */
#include "app/demodatabase.h"

#include "engine/configfiles.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DemoDatabase, firstStartCreatesTheDemoAndItsAliasOnceOnly) {
    ASSERT_FALSE(QFileInfo::exists(ConfigPaths::aliasFile()));
    ASSERT_TRUE(DemoDatabase::ensureOnFirstStart());
    ASSERT_TRUE(QFileInfo::exists(ConfigPaths::aliasFile()));
    EXPECT_TRUE(QFileInfo::exists(ConfigPaths::settingsFile()));

    Session& session = Session::instance();
    EXPECT_TRUE(session.loadConfiguration().isEmpty());
    EXPECT_EQ(session.databaseNames(), QStringList{QStringLiteral("DEMO")});

    // The alias connects and the sample schema is there, with its accents intact.
    Query q(QStringLiteral("q"), QStringLiteral("DEMO"));
    q.setSql(QStringList{QStringLiteral("select rdb$relation_name, rdb$view_source from rdb$relations"),
                         QStringLiteral("where rdb$system_flag = 0 order by rdb$relation_name")});
    q.open();
    QStringList tables, views;
    // Firebird leaves rdb$view_source null for a plain table, which sorts the names into the two
    // lists; trimmed() drops the blanks that pad the catalogue's names.
    for (q.first(); !q.eof(); q.next())
        (q.field(1)->isNull() ? tables : views) << q.field(0)->asString().trimmed();
    EXPECT_EQ(tables, (QStringList{"BEOLOG", "BEOVEZ", "DIFOLC", "DOKU", "PVEZERLO", "RENDELES", "RENDELES_TETEL",
                                   "TABLAK", "TERMEK", "UGYFEL", "VAROS", "VEZERLO"}));
    EXPECT_EQ(views, QStringList{QStringLiteral("V_UGYFEL_FORGALOM")});

    q.setSql(QStringLiteral("SELECT NEV, FORGALOM FROM V_UGYFEL_FORGALOM WHERE AZON = 1"));
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("Kovács Árpád"));
    // Compared as text, so the two decimals count: 11060.00, not 11060.
    EXPECT_EQ(q.field(1)->decimalTextAt(0), QStringLiteral("11060.00"));

    // The trigger numbered the order that came without a number.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RENDELES WHERE SORSZAM = 1004"));
    q.open();
    EXPECT_EQ(q.field(0)->asLargeInt(), 1);
    // Every table with a caption in TABLAK has its form, and every form row names a real column.
    q.setSql(QStringList{QStringLiteral("SELECT T.TABLANEV, COUNT(V.SORREND) FROM TABLAK T"),
                         QStringLiteral("LEFT JOIN VEZERLO V ON V.MODUL = T.TABLANEV GROUP BY T.TABLANEV")});
    // The LEFT JOIN keeps a TABLAK row without a match in VEZERLO; its COUNT of a null column is
    // 0, so the loop fails and prints that table's name.
    q.open();
    for (q.first(); !q.eof(); q.next())
        EXPECT_GT(q.field(1)->asLargeInt(), 0) << q.field(0)->asString().toStdString();
    q.setSql(
        QStringList{QStringLiteral("SELECT V.MODUL, V.MEZO FROM VEZERLO V WHERE NOT EXISTS (SELECT 1 FROM"),
                    QStringLiteral("RDB$RELATION_FIELDS F WHERE F.RDB$RELATION_NAME = V.MODUL"),
                    QStringLiteral("AND F.RDB$FIELD_NAME = V.MEZO)")});
    q.open();
    EXPECT_TRUE(q.isEmpty());
    q.close();
    session.closeAll();

    // A user's own alias file is never replaced.
    QFile f(ConfigPaths::aliasFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[SAJAT]\nDRIVER=INTRBASE\n");
    f.close();
    // False means nothing was created; the reload then has to find SAJAT alone, with no DEMO added
    // beside it.
    EXPECT_FALSE(DemoDatabase::ensureOnFirstStart());
    session.loadConfiguration();
    EXPECT_EQ(session.databaseNames(), QStringList{QStringLiteral("SAJAT")});
}
