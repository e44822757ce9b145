#include "mainwindowfixture.h"

// A failed connect is said in the window's language; the path the user chose is kept as typed.
TEST_F(MainWindow, aFailedConnectIsReportedInTheChosenLanguage) {
    start();
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/nincs.fdb");
    for (const auto& [code, expected] :
         {std::pair{"hu", "Nem sikerült kapcsolódni ide: "}, std::pair{"en", "Could not connect to "}}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(language::install(QString::fromLatin1(code)));
        fake.fileAnswers.enqueue(missing);
        w->action(QStringLiteral("OpenGDB"))->trigger();
        EXPECT_FALSE(dm->d_alap.connected());
        const QStringList errors = fake.texts(QStringLiteral("error"));
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.last().startsWith(QString::fromUtf8(expected) + missing))
            << errors.last().toStdString();
    }
}

// The options page's choice is kept in the settings file for the next start; the other settings stay.
TEST_F(MainWindow, theLanguageChosenOnTheOptionsPageIsSavedForTheNextStart) {
    start();
    auto* combo = w->findChild<QComboBox*>(QStringLiteral("cbx_language"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("auto"));
    combo->setCurrentIndex(combo->findData(QStringLiteral("hu")));
    Settings saved;
    EXPECT_TRUE(saved.load(ConfigPaths::settingsFile()).isEmpty());
    EXPECT_EQ(saved.language, QStringLiteral("hu"));
    EXPECT_EQ(saved.ibDefaultPassword, testservers::firebirdPassword());
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("l_languagenote"))->text().isEmpty());
}
