// The same messages in both languages: a test fails when a message loses its translation or a
// language's file is not found.
#include "common/langoption.h"
#include "common/language.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "exec/scriptrunner.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/validation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Messages {
    const char* code;
    const char* summary; // after the script's name
    const char* refusedDate;
    const char* yesButton; // Qt's own, from Qt's translations
};
const Messages kMessages[] = {
    {"hu", " beolvasva :\r1 db végrehajtva,\r1 db hibás utasítás, letárolva a ", "Hibás dátum.\n2004.02.30",
     "&Igen"},
    {"en", " read:\r1 executed,\r1 failed statement(s), stored in ", "Invalid date.\n2004.02.30", "&Yes"},
};

// Back to the suite's language whatever a test chose.
struct LanguageScope {
    ~LanguageScope() { language::install(QStringLiteral("hu")); }
};
} // namespace

TEST(Language, scriptSummaryRefusedValueAndQtButtonsSpeakTheInstalledLanguage) {
    LanguageScope scope;
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)")});
    QTemporaryDir dir;
    for (const Messages& m : kMessages) {
        SCOPED_TRACE(m.code);
        ASSERT_TRUE(language::install(QString::fromLatin1(m.code)));
        const QString path = dir.filePath(QStringLiteral("ketszer_%1.sql").arg(QLatin1String(m.code)));
        // The second insert repeats the key: one statement runs, one fails.
        const QString insert = QStringLiteral("insert into T values (%1);").arg(&m - kMessages);
        TextFileWriter::writeAllLines(path, {insert, insert});
        Query q(QStringLiteral("q_sql"));
        QStringList shown;
        RunScriptFile(
            path, true, q, [](const QStringList&) {}, [&](const QString& s) { shown << s; });
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(
            shown[0].startsWith(path + QString::fromUtf8(m.summary) + path + QStringLiteral("_BAD.TXT")))
            << shown[0].toStdString();

        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(m.yesButton));

        FakeInteraction fake;
        EXPECT_FALSE(CheckDate(QStringLiteral("20040230"), true));
        EXPECT_EQ(fake.texts(QStringLiteral("information")), QStringList{QString::fromUtf8(m.refusedDate)});
    }
}

TEST(Language, choiceFollowsCommandLineThenSettingThenTheMessageLocale) {
    LanguageScope scope;
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    struct Case {
        const char* commandLine;
        const char* setting;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* chosen;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG; an empty variable counts as not set.
    const Case cases[] = {
        {"", "auto", "", "", "hu_HU.UTF-8", "hu"},
        {"", "auto", "C.UTF-8", "hu_HU.UTF-8", "", "en"},
        {"", "auto", "", "hu_HU.UTF-8", "en_US.UTF-8", "hu"},
        {"", "auto", "", "", "", "en"},
        {"", "en", "hu_HU.UTF-8", "", "", "en"},
        {"hu", "en", "", "", "", "hu"},
        {"auto", "en", "", "", "hu_HU", "hu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + "|" + c.setting + "|" + c.lcAll + "|" + c.lcMessages + "|" +
                     c.lang);
        qputenv("LC_ALL", c.lcAll);
        qputenv("LC_MESSAGES", c.lcMessages);
        qputenv("LANG", c.lang);
        EXPECT_TRUE(
            language::chooseForRun(QString::fromLatin1(c.commandLine), QString::fromLatin1(c.setting)));
        EXPECT_EQ(language::current(), QString::fromLatin1(c.chosen));
    }
    // An unknown language on the command line is refused; the rest still picks one to refuse it in.
    qputenv("LC_ALL", "");
    qputenv("LANG", "hu_HU.UTF-8");
    EXPECT_FALSE(language::chooseForRun(QStringLiteral("de"), QStringLiteral("auto")));
    EXPECT_EQ(language::current(), QStringLiteral("hu"));

    QStringList args{"velmor-cli", "run", "--lang", "en", "DB"};
    EXPECT_EQ(language::takeOption(args), QStringLiteral("en"));
    EXPECT_EQ(args, (QStringList{"velmor-cli", "run", "DB"}));
    args = {"velmor-cli", "--lang=hu", "aliases"};
    EXPECT_EQ(language::takeOption(args), QStringLiteral("hu"));
    EXPECT_EQ(args, (QStringList{"velmor-cli", "aliases"}));
    args = {"velmor-cli", "aliases", "--lang"};
    EXPECT_EQ(language::takeOption(args), QStringLiteral("-"));

    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
}
