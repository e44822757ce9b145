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
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "output/querymodel.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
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
    b_opendgb = named(new QPushButton(tr("Open "), page), "b_opendgb");
    auto* h = new QHBoxLayout;
    h->addWidget(b_opendgb);
    h->addStretch();
    v->addLayout(h);
    v->addStretch();
    connect(b_opendgb, &QPushButton::clicked, this, guarded(this, [this] { b_opendgbClick(); }));
    // Enter in any of the three fields opens, as the page's default button would.
    for (QLineEdit* e : {e_dbserver, e_username, e_password})
        connect(e, &QLineEdit::returnPressed, b_opendgb, &QPushButton::click);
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
        throw EngineError(10014, 0, tr("Unknown database: %1").arg(db_name));
    alias_params = alias->params;
    driver_name = alias->driver;
    m_info->setPlainText(
        ConnectSteps::aliasInfoLines(db_name, driver_name, alias_params).join(QLatin1Char('\n')));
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

void Tvelmor2fm::connectFailed(const QStringList& params, const QString& reason) {
    const QString tried = db_name;
    db_name.clear();
    showDatabaseName(QString());
    EnableCommands(false);
    // The Open database page stays usable for the next try; nothing that runs SQL does.
    p_command->setEnabled(true);
    e_username->setText(ConnectSteps::refillValue(params, QStringLiteral("USER NAME")));
    e_password->setText(ConnectSteps::refillValue(params, QStringLiteral("PASSWORD")));
    e_dbserver->setText(tried);
    pc_command->setCurrentIndex(PageOpenDatabase);
    if (reason.isEmpty())
        return; // the user cancelled the login
    m_info->appendPlainText(tr("Connection failed: ") + reason);
    pc_result->setCurrentIndex(PageDbInfo);
    ui().error(tr("Could not connect to %1:\n%2").arg(tried, reason));
}

void Tvelmor2fm::showDatabaseName(const QString& name) {
    const int i = name.isEmpty() ? -1 : cb_db->findText(name, Qt::MatchExactly);
    cb_db->setCurrentIndex(i);
    if (i < 0)
        cb_db->setEditText(name);
    // A long path shows its end (the file's name) in the box, and the whole of it here.
    cb_db->setToolTip(name);
    const QString caption = tr("Velmor - Manage databases by SQL");
    setWindowTitle(name.isEmpty() ? caption : name + QStringLiteral(" - ") + caption);
}

void Tvelmor2fm::forgetDatabase() {
    setTableLists({}, {});
    act_table.clear();
    tableFields.clear();
    struct_lines.clear();
    // The builder writes a chosen table into the page shown; with the Command page shown it
    // only empties its field list and condition records.
    if (pc_command->currentIndex() >= 1 && pc_command->currentIndex() <= 4)
        pc_command->setCurrentIndex(PageCommand);
    builder->tableChosen(QString(), {}, false);
    act_table.clear();
    builder->clearPage(1);
    builder->clearPage(2);
    for (const char* name : {"e_update", "e_deletefrom"})
        if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(name)))
            e->clear();
    MemoTInfo->clear();
    m_dbstru->clear();
    m_memo->clear();
    e_sqlname->clear();
    q_sql.close();
    ds_grid->setQuery(nullptr);
    closeDirectTableView();
    l_db->clear();
    // A script file name belongs to the database it was chosen for.
    e_saveall->clear();
    m_confirmedSaveFile.clear();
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
        alias_params =
            ConnectSteps::typedServerParams(e_dbserver->text(), e_username->text(), e_password->text());
        m_info->setPlainText(alias_params.first());
    } else {
        ShowAliasInfo();
    }
    m_lastSource = source;
    m_lastTried = db_name;

    if (c.connected()) {
        ReleaseBrowseWindows();
        c.close();
    }
    forgetDatabase();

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
    QString reason;
    try {
        connected = c.open();
    } catch (const AppError& e) {
        reason = e.message();
    }
    if (!connected) {
        connectFailed(effective, reason);
        return;
    }
    showDatabaseName(db_name);
    pc_command->setCurrentIndex(PageCommand);
    m_info->appendPlainText(ConnectSteps::connectedLine());

    const TableLists lists = readTableList(driver_name, db_name, q_sql, cb_noopentmp->isChecked());
    setTableLists(lists.tables, lists.saveList);
    cb_tablak->setCurrentIndex(-1);
    EnableCommands(true);
}

void Tvelmor2fm::OpenGDBClick() {
    Interaction::FileDialog d;
    d.title = tr("Adja meg a megnyitandó Interbase database nevét!");
    d.filter = tr("Interbase database (*.GDB)|*.GDB");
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
    // After a failed connect the name tried is what a user logs in to.
    const QString remembered = db_name.isEmpty() ? m_lastTried : db_name;
    DisconnnectClick();
    showDatabaseName(remembered);
    cb_dbClick(ConnectSource::LoginPrompt, remembered);
}

void Tvelmor2fm::DisconnnectClick() {
    ReleaseBrowseWindows();
    Connection& c = Tdm::instance()->d_alap;
    if (c.connected())
        c.close();
    db_name.clear();
    showDatabaseName(QString());
    m_info->clear();
    forgetDatabase();
    EnableCommands(false);
}

void Tvelmor2fm::RefreshClick() {
    Connection& c = Tdm::instance()->d_alap;
    if (c.connected())
        c.close();
    // A file or a typed server path is connected again the way it was opened.
    if (m_lastSource == ConnectSource::File || m_lastSource == ConnectSource::TypedServer) {
        db_name = m_lastTried;
        if (m_lastSource == ConnectSource::TypedServer)
            e_dbserver->setText(m_lastTried);
        cb_dbClick(m_lastSource);
        return;
    }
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
    // Every master data window goes, dictionary windows of other modules included: their forms
    // and statements belong to the connection that is closing.
    TableWindowRegistry::instance().releaseAll();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (int i = 0; i < cb_tablak->count(); ++i) {
        const QString t = cb_tablak->itemText(i);
        const QString names[] = {t + QStringLiteral("_X_Torzsfm"),
                                 t + QLatin1Char('_') + t + QStringLiteral("_Torzsfm")};
        for (QWidget* w : windows)
            for (const auto& n : names)
                if (w->objectName().compare(n, Qt::CaseInsensitive) == 0) {
                    w->close();
                    w->deleteLater();
                }
    }
}

bool Tvelmor2fm::eventFilter(QObject* watched, QEvent* event) {
    // The alias box's text cannot be typed into: a click on it opens the list, as on a plain box.
    if (watched == cb_db->lineEdit() && event->type() == QEvent::MouseButtonPress && cb_db->isEnabled()) {
        cb_db->showPopup();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
