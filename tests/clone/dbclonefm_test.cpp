#include "clone/dbclonefm.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CloneWindow : public ::testing::Test {
protected:
    void SetUp() override {
        source.exec({QStringLiteral("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40))"),
                     QStringLiteral("CREATE TABLE TMP_LOG (A INTEGER)"),
                     QStringLiteral("CREATE TABLE SMALL (A INTEGER)")});
        source.connection().close();
        target.connection().close();
    }
    QStringList items(const TDBClonefm& w) {
        QStringList out;
        for (int i = 0; i < w.cb_selecttable->count(); ++i)
            out << w.cb_selecttable->item(i)->text() + (w.cb_selecttable->item(i)->checkState() == Qt::Checked
                                                            ? QStringLiteral("+")
                                                            : QString());
        return out;
    }

    Tdm tdm;
    FakeInteraction fake;
    FbTempDb source{QStringLiteral("fixture1")};
    FbTempDb target{QStringLiteral("fixture2")};
};

} // namespace

TEST_F(CloneWindow, listsTheSourceTablesAndSelectsAllButTmpTables) {
    TDBClonefm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DBClonefm"));
    EXPECT_TRUE(w.cb_ignoretmp->isChecked());
    w.cb_ignoretmp->setChecked(false);
    fake.fileAnswers << source.path();
    w.sb_opengdb1->click();
    EXPECT_EQ(fake.shown.value(0).text, QStringLiteral("Adja meg a megnyitandó Interbase adatbázis nevét!"));
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG"), QStringLiteral("SMALL"), QStringLiteral("TMP_LOG")}));
    w.cb_ignoretmp->setChecked(true);
    w.b_selectall->click();
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG+"), QStringLiteral("SMALL+"), QStringLiteral("TMP_LOG")}));
    w.b_selectnone->click();
    EXPECT_EQ(items(w),
              (QStringList{QStringLiteral("BIG"), QStringLiteral("SMALL"), QStringLiteral("TMP_LOG")}));
}

TEST_F(CloneWindow, whileARunIsOnOnlyStopTakesInputAndTheWindowStaysOpen) {
    // Enough rows for the copy to let window events through before it ends.
    source.connection().open();
    source.exec({QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000) DO BEGIN "
                                "INSERT INTO BIG VALUES (:I, 'sor ' || :I); I = I + 1; END END")});
    source.connection().close();
    TDBClonefm w;
    w.show();
    fake.fileAnswers << source.path() << target.path();
    w.sb_opengdb1->click();
    w.sb_opengdb2->click();
    w.cb_createtables->setChecked(true);
    w.b_selectall->click();

    bool cloneEnabled = true, closeEnabled = true, stopEnabled = false, visibleAfterClose = false;
    QTimer::singleShot(0, &w, [&] {
        cloneEnabled = w.b_clone->isEnabled();
        closeEnabled = w.b_close->isEnabled();
        stopEnabled = w.b_stop->isEnabled();
        w.close();
        visibleAfterClose = w.isVisible();
        w.b_stop->click();
    });
    w.b_clone->click();
    EXPECT_FALSE(cloneEnabled);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(visibleAfterClose);
    const QStringList log = w.memo_done->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(log.filter(QStringLiteral("BIG stopped, ")).size(), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Stopped by the user")));
    EXPECT_TRUE(w.b_clone->isEnabled());
    EXPECT_FALSE(w.b_stop->isEnabled());
}
