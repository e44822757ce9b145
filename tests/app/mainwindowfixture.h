// What the main window tests share: the window, its data modules and the dialog fake, made the
// way the program makes them, and small readers of its lists.
#pragma once

#include "app/velmor2.h"
#include "clone/dbclonefm.h"
#include "common/language.h"
#include "common/textfile.h"
#include "compare/compare.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "schema/td.h"
#include "servers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

inline QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
inline QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window's own texts are English first; its tests read them in English.
        language::install(QStringLiteral("en"));
        Session::instance().aliases() = Aliases();
        Session::instance().settings() = Settings();
        Session::instance().settings().ibDefaultPassword = testservers::firebirdPassword();
        Session::instance().setLoginHandler([this](const QString& db, QString& user, QString& password) {
            return fake.login(db, user, password);
        });
    }
    void TearDown() override {
        Session::instance().setLoginHandler({});
        language::install(QStringLiteral("hu"));
    }

    // Creates the windows the way the program does, after the aliases are set.
    void start() {
        w = std::make_unique<Tvelmor2fm>();
        d = std::make_unique<Td>();
        dm = std::make_unique<Tdm>();
        w->show();
        QCoreApplication::processEvents();
    }
    void choose(const QString& alias) {
        const int i = w->cb_db->findText(alias);
        ASSERT_GE(i, 0) << alias.toStdString();
        w->cb_db->setCurrentIndex(i);
        emit w->cb_db->activated(i);
    }
    void addAlias(const QString& name, const QString& driver, const QStringList& params) {
        Session::instance().aliases().set({name, driver, params});
    }
    QStringList infoLines() const { return w->m_info->toPlainText().split(QLatin1Char('\n')); }

    FakeInteraction fake;
    std::unique_ptr<Tvelmor2fm> w;
    std::unique_ptr<Td> d;
    std::unique_ptr<Tdm> dm;
};

// A database with tables that the list filters act on, and a view.
inline void fillListFixture(FbTempDb& db) {
    db.exec({QStringLiteral("CREATE TABLE VEVO (A INTEGER)"), QStringLiteral("CREATE TABLE TMPX (A INTEGER)"),
             QStringLiteral("CREATE TABLE TMP_A (A INTEGER)"),
             QStringLiteral("CREATE TABLE MONTHS (A INTEGER)"),
             QStringLiteral("CREATE TABLE ARU (A INTEGER)"),
             QStringLiteral("CREATE VIEW V_VEVO AS SELECT A FROM VEVO")});
}
