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
