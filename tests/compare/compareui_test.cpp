#include "common/textfile.h"
#include "compare/compare.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CompareWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"),
                   QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                   QStringLiteral("CREATE TABLE TMP_X (A INTEGER)"),
                   QStringLiteral("CREATE TABLE A (A INTEGER)")});
        second.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))")});
        // The window opens the files itself.
        main.connection().close();
        second.connection().close();
    }

    void choose(TcompareFm& w, const QString& main, const QString& second) {
        fake.fileAnswers << main << second;
        w.sb_opengdb1Click();
        w.sb_opengdb2Click();
    }

    Tdm tdm;
    FakeInteraction fake;
    FbTempDb main{QStringLiteral("fixture1")};
    FbTempDb second{QStringLiteral("fixture2")};
    QTemporaryDir dir;
};

} // namespace

TEST_F(CompareWindow, comparesTheChosenTableAndSavesTheScript) {
    TcompareFm w;
    w.show();
    EXPECT_FALSE(w.saveresult->isEnabled());
    EXPECT_FALSE(w.isModal());
    choose(w, main.path(), second.path());
    ASSERT_EQ(fake.shown.size(), 2);
    EXPECT_EQ(fake.shown[0].text, QStringLiteral("Adja meg a megnyitandó fő Interbase adatbázis nevét!"));
    EXPECT_EQ(fake.shown[1].text, QStringLiteral("Adja meg a megnyitandó másik Interbase adatbázis nevét!"));
    EXPECT_EQ(fake.shown[0].file.filter,
              QStringLiteral("GDB files (*.gdb)|*.GDB|FDB files (*.fdb)|*.FDB|All files (*)|*"));
    // The path is used as chosen: file names on this system tell letter case apart.
    EXPECT_EQ(w.e1->text(), main.path());
    EXPECT_TRUE(w.cb_gdb1->isChecked());
    EXPECT_TRUE(w.cb_gdb2->isChecked());
    QStringList tables;
    for (int i = 0; i < w.cb_tablak->count(); ++i)
        tables << w.cb_tablak->itemText(i);
    EXPECT_TRUE(tables.contains(QStringLiteral("A")) && tables.contains(QStringLiteral("T")));
    EXPECT_FALSE(tables.contains(QStringLiteral("TMP_X")));
    EXPECT_EQ(w.cb_tablak->currentText(), QString());

    w.Compare->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Válassza ki az összehasonlítani kívánt táblát.")});
    EXPECT_FALSE(w.saveresult->isEnabled());

    w.cb_tablak->setCurrentText(QStringLiteral("T"));
    w.Compare->trigger();
    const QStringList lines = w.Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Insert Into T (ID,V) values (1,'egy');"));
    EXPECT_EQ(lines[3], QStringLiteral("/* T: 1 row only in the main table (written) */"));
    EXPECT_TRUE(w.saveresult->isEnabled());
    EXPECT_FALSE(w.running());

    const QString file = dir.path() + QStringLiteral("/eredmeny.sql");
    fake.fileAnswers << file;
    w.saveresult->trigger();
    EXPECT_EQ(fake.shown.last().text,
              QStringLiteral("Az eredmény mentve a ") + file + QStringLiteral(" file-ba"));
    EXPECT_EQ(fake.shown[fake.shown.size() - 2].text, QStringLiteral("Adja meg az SQL parancsfile nevét!"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Insert Into T (ID,V) values (1,'egy');\r\n"));
}

TEST_F(CompareWindow, withoutPathsTheRunStopsAtTheMainDatabase) {
    TcompareFm w;
    w.Compare->trigger();
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz.")});
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
}

TEST_F(CompareWindow, aFileThatIsNotADatabaseIsNotConnected) {
    const QString bad = dir.path() + QStringLiteral("/nem.fdb");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nothing");
    }
    TcompareFm w;
    choose(w, bad, bad);
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              (QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz."),
                           QStringLiteral("Nem sikerült kapcsolódni a 2. adatbázishoz.")}));
    EXPECT_FALSE(w.cb_gdb1->isChecked());
    fake.shown.clear();
    w.Compare->trigger(); // tries the main database again, and stops there
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz.")});
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
}
