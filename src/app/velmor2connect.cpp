#include "app/velmor2.h"

// Connecting, disconnecting and the table lists of the main window.

#include "app/connectsteps.h"
#include "app/tablelist.h"
#include "app/velmor2widgets.h"
#include "builder/builderui.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "framework/tdm.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace velmor2ui;

QWidget* Tvelmor2fm::buildOpenDatabasePage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_opendatabase"));
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    e_dbserver = named(new QLineEdit(page), "e_dbserver");
    e_username = named(new QLineEdit(QStringLiteral("SYSDBA"), page), "e_username");
    e_password = named(new QLineEdit(Session::instance().settings().ibDefaultPassword, page), "e_password");
    e_password->setEchoMode(QLineEdit::Password);
    e_dbserver->setMinimumWidth(420);
    form->addRow(QStringLiteral("dbserver="), e_dbserver);
    form->addRow(QStringLiteral("username="), e_username);
    form->addRow(QStringLiteral("password="), e_password);
    v->addLayout(form);
    b_opendgb = named(new QPushButton(QStringLiteral("Open "), page), "b_opendgb");
    auto* h = new QHBoxLayout;
    h->addWidget(b_opendgb);
    h->addStretch();
    v->addLayout(h);
    v->addStretch();
    connect(b_opendgb, &QPushButton::clicked, this, guarded(this, [this] { b_opendgbClick(); }));
    return page;
}

void Tvelmor2fm::FillAliasList() {
    db_names = ConnectSteps::aliasListNames(Session::instance().databaseNames());
    cb_db->clear();
    cb_db->addItems(db_names);
    cb_db->setCurrentIndex(-1);
}

void Tvelmor2fm::ShowAliasInfo() {
    const AliasDef* alias = Session::instance().aliases().find(db_name);
    if (!alias)
        throw EngineError(10014, 0, QStringLiteral("Unknown database: %1").arg(db_name));
    alias_params = alias->params;
    driver_name = alias->driver;
    m_info->setPlainText(ConnectSteps::aliasInfoLines(db_name, driver_name, alias_params).join(QLatin1Char('\n')));
}

void Tvelmor2fm::setTableLists(const QStringList& tables, const QStringList& saveList) {
    QStringList sorted = tables;
    sorted.sort(Qt::CaseInsensitive);
    cb_tablak->clear();
    cb_tablak->addItems(sorted);
    cb_tablak->setCurrentIndex(-1);
    QStringList save = saveList;
    save.sort(Qt::CaseInsensitive);
    cb_selecttable->clear();
    for (const auto& name : save) {
        auto* item = new QListWidgetItem(name, cb_selecttable);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tvelmor2fm::connectFailed(const QStringList& params) {
    e_username->setText(ConnectSteps::refillValue(params, QStringLiteral("USER NAME")));
    e_password->setText(ConnectSteps::refillValue(params, QStringLiteral("PASSWORD")));
    e_dbserver->setText(db_name);
    pc_command->setCurrentIndex(PageOpenDatabase);
}

void Tvelmor2fm::cb_dbClick(ConnectSource source, const QString& name) {
    Connection& c = Tdm::instance()->d_alap;
    const bool fileOrTyped = source == ConnectSource::File || source == ConnectSource::TypedServer;
    if (!fileOrTyped)
        db_name = name.isNull() ? cb_db->currentText() : name;
    if (!fileOrTyped && c.aliasName() == db_name && c.connected())
        return;

    if (source == ConnectSource::File) {
        alias_params = ConnectSteps::fileParams(db_name);
        m_info->setPlainText(alias_params.first());
    } else if (source == ConnectSource::TypedServer) {
        alias_params = ConnectSteps::typedServerParams(e_dbserver->text(), e_username->text(), e_password->text());
        m_info->setPlainText(alias_params.first());
    } else {
        ShowAliasInfo();
    }

    if (c.connected()) {
        ReleaseBrowseWindows();
        c.close();
    }
    setTableLists({}, {});

    if (fileOrTyped) {
        c.setAliasName(QString());
        driver_name = QStringLiteral("INTRBASE");
        c.setDriverName(driver_name);
    } else {
        c.setAliasName(db_name);
    }
    c.setLoginPrompt(source == ConnectSource::LoginPrompt);
    QStringList effective;
    if (driver_name == QLatin1String("INTRBASE")) {
        QStringList params = alias_params;
        if (source != ConnectSource::TypedServer)
            params << QStringLiteral("PASSWORD=") + Session::instance().settings().ibDefaultPassword;
        c.setParams(params);
        effective = params;
    } else {
        // The alias's own configuration applies; lines left from a file connection must not.
        c.setParams({});
        effective = alias_params;
    }

    bool connected = false;
    try {
        connected = c.open();
    } catch (const EngineError&) {
        connected = false;
    }
    if (!connected) {
        connectFailed(effective);
        return;
    }
    pc_command->setCurrentIndex(PageCommand);
    m_info->appendPlainText(ConnectSteps::connectedLine());

    const TableLists lists = readTableList(driver_name, db_name, q_sql, cb_noopentmp->isChecked());
    setTableLists(lists.tables, lists.saveList);
    cb_tablak->setCurrentIndex(-1);
    EnableCommands(true);
}

void Tvelmor2fm::OpenGDBClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Adja meg a megnyitandó Interbase database nevét!");
    d.filter = QStringLiteral("Interbase database (*.GDB)|*.GDB");
    d.defaultExtension = QStringLiteral("GDB");
    const auto path = ui().openFile(d);
    if (!path)
        return;
    db_name = *path;
    cb_dbClick(ConnectSource::File);
}

void Tvelmor2fm::OpenanInterbasefileanywhere1Click() {
    pc_command->setCurrentIndex(PageOpenDatabase);
    p_command->setEnabled(true);
}

void Tvelmor2fm::b_opendgbClick() {
    db_name = e_dbserver->text();
    cb_dbClick(ConnectSource::TypedServer);
}

void Tvelmor2fm::ConnectAsClick() {
    const QString remembered = db_name;
    DisconnnectClick();
    cb_db->setCurrentIndex(cb_db->findText(remembered, Qt::MatchExactly));
    cb_dbClick(ConnectSource::LoginPrompt, remembered);
}

void Tvelmor2fm::DisconnnectClick() {
    ReleaseBrowseWindows();
    Connection& c = Tdm::instance()->d_alap;
    if (c.connected())
        c.close();
    db_name.clear();
    cb_db->setCurrentIndex(-1);
    m_info->clear();
    setTableLists({}, {});
    EnableCommands(false);
}

void Tvelmor2fm::RefreshClick() {
    Connection& c = Tdm::instance()->d_alap;
    if (c.connected())
        c.close();
    cb_dbClick(ConnectSource::Alias);
}

void Tvelmor2fm::EnsureConnected() {
    Tdm* dm = Tdm::instance();
    dm->workingDbName = db_name;
    Connection& c = dm->d_alap;
    if (c.connected())
        return;
    // The connection keeps the parameter lines of its last connect: emptying them would lose
    // the file path and password of a file or typed-path connection.
    if (c.aliasName().isEmpty())
        c.setDriverName(c.driverName());
    else
        c.setAliasName(c.aliasName());
    m_memo->clear();
    c.open();
}

void Tvelmor2fm::ReleaseBrowseWindows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (int i = 0; i < cb_tablak->count(); ++i) {
        const QString t = cb_tablak->itemText(i);
        const QString names[] = {t + QStringLiteral("_X_Torzsfm"), t + QLatin1Char('_') + t + QStringLiteral("_Torzsfm")};
        for (QWidget* w : windows)
            for (const auto& n : names)
                if (w->objectName().compare(n, Qt::CaseInsensitive) == 0) {
                    w->close();
                    w->deleteLater();
                }
    }
}
