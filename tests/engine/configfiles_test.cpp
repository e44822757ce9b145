#include "engine/configfiles.h"
#include "engine/session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(ConfigFiles, configFolderFollowsXdgConfigHome) {
    const QString dir = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(ConfigPaths::aliasFile(), dir + QStringLiteral("/velmor/aliases.conf"));
    EXPECT_EQ(ConfigPaths::settingsFile(), dir + QStringLiteral("/velmor/velmor.conf"));
}

TEST(ConfigFiles, aliasFileKeepsParameterOrderAndReportsBadLines) {
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("aliases.conf"),
                               "# comment\n"
                               "stray=1\n"
                               "[Raktar]\n"
                               "DRIVER=INTRBASE\n"
                               "SERVER NAME=db.example:/data/raktar.fdb\n"
                               "USER NAME=SYSDBA\n"
                               "SQLDIALECT=3\n"
                               "\n"
                               "[mysql_shop]\n"
                               "DRIVER=MYSQL\n"
                               "DATABASE NAME=shop\n"
                               "this line is wrong\n"
                               "[NoDriver]\n"
                               "SERVER NAME=x\n"
                               "[raktar]\n"
                               "DRIVER=INTRBASE\n"
                               "[broken\n");
    Aliases a;
    const auto problems = a.load(path);
    EXPECT_EQ(a.names(), (QStringList{QStringLiteral("mysql_shop"), QStringLiteral("Raktar")}));
    const AliasDef* r = a.find(QStringLiteral("RAKTAR"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->driver, QStringLiteral("INTRBASE"));
    EXPECT_EQ(r->params, (QStringList{QStringLiteral("SERVER NAME=db.example:/data/raktar.fdb"),
                                      QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("SQLDIALECT=3")}));
    QList<int> lines;
    for (const auto& p : problems) {
        lines << p.line;
        EXPECT_TRUE(p.describe().startsWith(path + QStringLiteral(", line ")));
    }
    // stray parameter, bad line, alias without driver, duplicate alias, broken header
    EXPECT_EQ(lines, (QList<int>{2, 12, 13, 15, 17}));

    // What is saved reads back the same.
    const QString copy = dir.path() + QStringLiteral("/copy.conf");
    a.save(copy);
    Aliases b;
    EXPECT_TRUE(b.load(copy).isEmpty());
    EXPECT_EQ(b.find(QStringLiteral("Raktar"))->params, r->params);
}

TEST(ConfigFiles, settingsDefaultWhenMissingAndReadWhenPresent) {
    QTemporaryDir dir;
    Settings s;
    EXPECT_TRUE(s.load(dir.path() + QStringLiteral("/none.conf")).isEmpty());
    EXPECT_EQ(s.ibDefaultPassword, QStringLiteral("plumcider"));
    EXPECT_EQ(s.textEncoding, QStringLiteral("Windows-1250"));

    const QString path = write(dir, QStringLiteral("velmor.conf"),
                               "ib_default_password=titok\n"
                               "debugSqlDir=/tmp/dbg\n"
                               "textEncoding=UTF-8\n"
                               "colour=blue\n");
    const auto problems = s.load(path);
    EXPECT_EQ(s.ibDefaultPassword, QStringLiteral("titok"));
    EXPECT_EQ(s.debugSqlDir, QStringLiteral("/tmp/dbg"));
    EXPECT_EQ(s.textEncoding, QStringLiteral("UTF-8"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].line, 4);

    // The file holds a password: only its owner may read it.
    s.save(path);
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(ConfigFiles, unreadableAliasFileIsReportedNotFatal) {
    QTemporaryDir dir;
    // A folder where the file should be cannot be read, even by root.
    const QString path = dir.path() + QStringLiteral("/aliases.conf");
    QDir().mkpath(path);
    Aliases a;
    const auto problems = a.load(path);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_TRUE(problems[0].describe().startsWith(path));
    EXPECT_TRUE(a.isEmpty());
}

TEST(ConfigFiles, paramLinesAreFoundAndSetWithoutRegardToCase) {
    QStringList p{QStringLiteral("SERVER NAME=/a.fdb"), QStringLiteral("user name=sysdba")};
    EXPECT_EQ(paramValue(p, QStringLiteral("USER NAME")), QStringLiteral("sysdba"));
    EXPECT_EQ(paramValue(p, QStringLiteral("PASSWORD")), QString());
    setParamValue(p, QStringLiteral("PASSWORD"), QStringLiteral("x=y"));
    setParamValue(p, QStringLiteral("Server Name"), QStringLiteral("/b.fdb"));
    EXPECT_EQ(paramValue(p, QStringLiteral("password")), QStringLiteral("x=y"));
    EXPECT_EQ(paramValue(p, QStringLiteral("SERVER NAME")), QStringLiteral("/b.fdb"));
    EXPECT_EQ(p.size(), 3);
}
