#include "app/velmor2.h"

#include "app/connectsteps.h"
#include "app/tablelist.h"
#include "builder/builderui.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "exec/errorreport.h"
#include "exec/history.h"
#include "exec/scriptrunner.h"
#include "output/querymodel.h"
#include "schema/datascript.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"
#include "schema/tablescript.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/session.h"
#include "framework/tdm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QDateTime>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, bool fixedPitch = false) {
    auto* m = named(new QPlainTextEdit(parent), name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (fixedPitch)
        m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return m;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setMinimumWidth(64);
    return b;
}

QCheckBox* option(QWidget* parent, QLayout* layout, const char* name, const QString& caption, bool checked) {
    auto* c = named(new QCheckBox(caption, parent), name);
    c->setChecked(checked);
    layout->addWidget(c);
    return c;
}

// Pages of the command page control and of the result page control.
enum CommandPage { PageCommand = 0, PageOptions = 5, PageSaveDatabase = 6, PageOpenDatabase = 7 };
enum ResultPage { PageDbInfo = 3 };
} // namespace

Tvelmor2fm::Tvelmor2fm(QWidget* parent)
    : QMainWindow(parent), q_sql(QStringLiteral("q_sql")), q_tabla(QStringLiteral("q_tabla")) {
    setObjectName(QStringLiteral("velmor2fm"));
    setWindowTitle(QStringLiteral("Velmor - Manage databases by SQL"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    buildTopBar(central);
    layout->addWidget(p_top);

    auto* splitter = named(new QSplitter(Qt::Vertical, central), "Splitter1");
    splitter->addWidget(buildCommandArea(splitter));
    splitter->addWidget(buildInfoArea(splitter));
    splitter->addWidget(buildGridArea(splitter));
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 3);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    buildMenus();
    resize(1100, 800);

    BuilderHost host;
    host.m_parancs = m_parancs;
    host.pc_command = pc_command;
    host.p_fields = p_fields;
    host.cbx_select = cbx_select;
    host.cbx_alter = cbx_alter;
    host.sb_build = sb_build;
    host.buildAction = action(QStringLiteral("Buildcommand1"));
    host.cb_qualified = cb_qualified;
    host.cb_clear = cb_clear;
    host.act_table = &act_table;
    host.fields = &fieldConditions;
    builder = new BuilderUi(host, this);
    const QWidget* pages[] = {builder->selectPage(), builder->insertPage(), builder->updatePage(),
                              builder->deletePage()};
    for (int i = 0; i < 4; ++i) {
        QWidget* placeholder = pc_command->widget(i + 1);
        const QString caption = pc_command->tabText(i + 1);
        pc_command->removeTab(i + 1);
        pc_command->insertTab(i + 1, const_cast<QWidget*>(pages[i]), caption);
        delete placeholder;
    }
    m_templateRow->setSpacing(12);
    const QList<ClickLabel*> labels = builder->quickTemplateLabels();
    for (int i = 0; i < labels.size(); ++i) {
        m_templateRow->addWidget(labels[i]);
        if (i == 2)
            m_templateRow->addWidget(cbx_select, 1);
    }
    m_templateRow->addWidget(cbx_alter, 1);
    pc_command->setCurrentIndex(0);

    q_sql.setParamCheck(false);
    ds_grid = new QueryModel(this);
    DBGrid1->setModel(ds_grid);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid and the query share one current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && q_sql.active())
                    q_sql.setRecNo(current.row());
            });
}

Tvelmor2fm::~Tvelmor2fm() {
    // The grid must let go of q_sql and the file table before the window's members go.
    ds_grid->setQuery(nullptr);
    tFields.clear();
}

void Tvelmor2fm::buildTopBar(QWidget* parent) {
    p_top = named(new QWidget(parent), "p_top");
    auto* h = new QHBoxLayout(p_top);
    h->setContentsMargins(0, 0, 0, 0);
    auto* dbBox = new QVBoxLayout;
    dbBox->addWidget(new QLabel(QStringLiteral("BDE Databases"), p_top));
    cb_db = named(new QComboBox(p_top), "cb_db");
    cb_db->setMaxVisibleItems(10);
    cb_db->setMinimumWidth(260);
    dbBox->addWidget(cb_db);
    h->addLayout(dbBox);
    auto* tableBox = new QVBoxLayout;
    tableBox->addWidget(new QLabel(QStringLiteral("Tables"), p_top));
    cb_tablak = named(new QComboBox(p_top), "cb_tablak");
    cb_tablak->setMaxVisibleItems(10);
    cb_tablak->setMinimumWidth(260);
    tableBox->addWidget(cb_tablak);
    h->addLayout(tableBox);
    Gauge1 = named(new QProgressBar(p_top), "Gauge1");
    Gauge1->setVisible(false);
    h->addWidget(Gauge1, 1, Qt::AlignBottom);
    h->addStretch();
    l_version = named(new QLabel(QStringLiteral("1.32"), p_top), "l_version");
    h->addWidget(l_version, 0, Qt::AlignBottom);

    connect(cb_db, &QComboBox::activated, this, guarded(this, [this](int) { cb_dbClick(ConnectSource::Alias); }));
    connect(cb_tablak, &QComboBox::activated, this, guarded(this, [this](int) { cb_tablakClick(); }));
}

QWidget* Tvelmor2fm::buildCommandArea(QWidget* parent) {
    p_command = named(new QWidget(parent), "p_command");
    auto* v = new QVBoxLayout(p_command);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    p_buttons = named(new QWidget(p_command), "p_buttons");
    auto* rows = new QVBoxLayout(p_buttons);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* row1 = new QHBoxLayout;
    sb_clear = speedButton(p_buttons, "sb_clear", QStringLiteral("&Clear"), QStringLiteral("Clear command area"));
    sb_build = speedButton(p_buttons, "sb_build", QStringLiteral("&Build"), QString());
    sb_execute = speedButton(p_buttons, "sb_execute", QStringLiteral("&Exec"), QStringLiteral("Open / Execute SQL"));
    sb_halt = speedButton(p_buttons, "sb_halt", QStringLiteral("&Halt"), QStringLiteral("Halt"));
    sb_opensql = speedButton(p_buttons, "sb_opensql", QStringLiteral("&Open"), QStringLiteral("Open SQL file"));
    sb_savesql = speedButton(p_buttons, "sb_savesql", QStringLiteral("&Save"), QStringLiteral("Save SQL file"));
    sb_prevsql = speedButton(p_buttons, "sb_prevsql", QStringLiteral("&Prev."),
                             QStringLiteral("Previous SQL from history"));
    sb_nextsql = speedButton(p_buttons, "sb_nextsql", QStringLiteral("&Next"), QStringLiteral("Next SQL from history"));
    sb_font = speedButton(p_buttons, "sb_font", QStringLiteral("&Font"), QString());
    sb_openexec = speedButton(p_buttons, "sb_openexec", QStringLiteral("Open && Exec"), QStringLiteral("Open SQL file"));
    sb_execall = speedButton(p_buttons, "sb_execall", QStringLiteral("&Exec All"), QStringLiteral("Open / Execute SQL"));
    for (QToolButton* b : {sb_clear, sb_build, sb_execute, sb_halt, sb_opensql, sb_savesql, sb_prevsql, sb_nextsql,
                           sb_font, sb_openexec, sb_execall})
        row1->addWidget(b);
    row1->addStretch();
    rows->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("quickTemplateRow"));
    cbx_select = named(new QComboBox(p_buttons), "cbx_select");
    cbx_alter = named(new QComboBox(p_buttons), "cbx_alter");
    rows->addLayout(row2);
    v->addWidget(p_buttons);

    auto* h = new QHBoxLayout;
    pc_command = named(new QTabWidget(p_command), "pc_command");
    auto* pageCommand = new QWidget(pc_command);
    auto* pc0 = new QVBoxLayout(pageCommand);
    pc0->setContentsMargins(0, 0, 0, 0);
    m_parancs = named(new QPlainTextEdit(pageCommand), "m_parancs");
    m_parancs->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont commandFont(QStringLiteral("MS Sans Serif"));
    commandFont.setPointSize(16);
    m_parancs->setFont(commandFont);
    pc0->addWidget(m_parancs);
    pc_command->addTab(pageCommand, QStringLiteral("Command"));
    for (const char* caption : {"Select", "Insert", "Update", "Delete"}) {
        auto* page = new QWidget(pc_command);
        page->setObjectName(QStringLiteral("ts_") + QString::fromLatin1(caption).toLower());
        pc_command->addTab(page, QString::fromLatin1(caption));
    }
    pc_command->addTab(buildOptionsPage(), QStringLiteral("Options"));
    pc_command->addTab(buildSaveDatabasePage(), QStringLiteral("Save database"));
    pc_command->addTab(buildOpenDatabasePage(), QStringLiteral("Open database"));
    h->addWidget(pc_command, 1);
    p_fields = named(new QWidget(p_command), "p_fields");
    p_fields->setVisible(false);
    h->addWidget(p_fields);
    v->addLayout(h, 1);

    // The builder's quick-template labels stand around the two template combos.
    auto* templateRow = p_buttons->findChild<QHBoxLayout*>(QStringLiteral("quickTemplateRow"));
    if (!templateRow)
        templateRow = qobject_cast<QHBoxLayout*>(rows->itemAt(rows->count() - 1)->layout());
    m_templateRow = templateRow;

    connect(sb_clear, &QToolButton::clicked, this, guarded(this, [this] { ClearClick(); }));
    connect(sb_font, &QToolButton::clicked, this, guarded(this, [this] { sb_fontClick(); }));
    connect(sb_execute, &QToolButton::clicked, this, guarded(this, [this] { ExecuteClick(false); }));
    connect(sb_execall, &QToolButton::clicked, this, guarded(this, [this] { ExecuteClick(true); }));
    connect(sb_halt, &QToolButton::clicked, this, guarded(this, [this] { sb_haltClick(); }));
    connect(sb_opensql, &QToolButton::clicked, this, guarded(this, [this] { OpenSQLClick(false); }));
    connect(sb_openexec, &QToolButton::clicked, this, guarded(this, [this] { OpenSQLClick(true); }));
    connect(sb_savesql, &QToolButton::clicked, this, guarded(this, [this] { SaveSQLClick(false); }));
    connect(sb_prevsql, &QToolButton::clicked, this, guarded(this, [this] { PreviousSQLClick(true); }));
    connect(sb_nextsql, &QToolButton::clicked, this, guarded(this, [this] { PreviousSQLClick(false); }));
    return p_command;
}

QWidget* Tvelmor2fm::buildOptionsPage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_options"));
    auto* grid = new QGridLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cb_clearsql = option(page, left, "cb_clearsql", QStringLiteral("Clear SQL text before edit a new command"), true);
    cb_qualified = option(page, left, "cb_qualified", QStringLiteral("Use qualified names (Table.Field)"), false);
    cb_history = option(page, left, "cb_history", QStringLiteral("History (Executed and error)"), true);
    cb_step = option(page, left, "cb_step", QStringLiteral("Step by step"), false);
    cb_errormessage = option(page, left, "cb_errormessage", QStringLiteral("Stop after error and show a message"), true);
    cb_aborterror = option(page, left, "cb_aborterror", QStringLiteral("Abort after error"), false);
    cb_saveerror = option(page, left, "cb_saveerror", QStringLiteral("Automatically save error to file "), false);
    cb_savehistory = option(page, right, "cb_savehistory", QStringLiteral("Automatically save command history"), false);
    cb_savehistory->setEnabled(false);
    cb_justthesql = option(page, right, "cb_justthesql", QStringLiteral("Report just the wrong SQL line(s)"), false);
    cb_unaffected = option(page, right, "cb_unaffected", QStringLiteral("Report unaffected commands as error"), false);
    cb_noopentmp = option(page, right, "cb_noopentmp", QStringLiteral("No TMP_ tables"), true);
    cb_perstar = option(page, right, "cb_perstar", QStringLiteral("Enable /* */"), false);
    cb_clear = option(page, right, "cb_clear", QStringLiteral("Clear command before"), true);
    left->addStretch();
    right->addStretch();
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* Tvelmor2fm::buildSaveDatabasePage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_settings"));
    auto* h = new QHBoxLayout(page);
    p_saveall = named(new QWidget(page), "p_saveall");
    auto* v = new QVBoxLayout(p_saveall);
    v->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    b_savebrowse = named(new QPushButton(QStringLiteral("Script file name"), p_saveall), "b_savebrowse");
    e_saveall = named(new QLineEdit(p_saveall), "e_saveall");
    fileRow->addWidget(b_savebrowse);
    fileRow->addWidget(e_saveall, 1);
    v->addLayout(fileRow);
    rb_1file = named(new QRadioButton(QStringLiteral("1 file / all tables"), p_saveall), "rb_1file");
    rb_sokfile = named(new QRadioButton(QStringLiteral("1 file / table"), p_saveall), "rb_sokfile");
    rb_1file->setChecked(true);
    cb_withdelete = named(new QCheckBox(QStringLiteral("include \"DELETE FROM\""), p_saveall), "cb_withdelete");
    cb_notmp = named(new QCheckBox(QStringLiteral("ignore TMP* tables"), p_saveall), "cb_notmp");
    cb_overwrite = named(new QCheckBox(QStringLiteral("overwrite existing file(s)"), p_saveall), "cb_overwrite");
    for (QCheckBox* c : {cb_withdelete, cb_notmp, cb_overwrite})
        c->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{rb_1file, rb_sokfile, cb_withdelete, cb_notmp, cb_overwrite})
        v->addWidget(w);
    auto* buttons = new QHBoxLayout;
    b_selectall = named(new QPushButton(QStringLiteral("Select all"), p_saveall), "b_selectall");
    b_selectnone = named(new QPushButton(QStringLiteral("Select none"), p_saveall), "b_selectnone");
    b_saveall = named(new QPushButton(QStringLiteral("Go"), p_saveall), "b_saveall");
    b_saveall->setEnabled(false);
    buttons->addWidget(b_selectall);
    buttons->addWidget(b_selectnone);
    buttons->addWidget(b_saveall);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();
    p_saveall->setVisible(false);
    h->addWidget(p_saveall);
    cb_selecttable = named(new QListWidget(page), "cb_selecttable");
    cb_selecttable->setSortingEnabled(true);
    h->addWidget(cb_selecttable, 1);
    connect(b_savebrowse, &QPushButton::clicked, this, guarded(this, [this] { b_savebrowseClick(); }));
    connect(b_selectall, &QPushButton::clicked, this, guarded(this, [this] { b_selectallClick(); }));
    connect(b_selectnone, &QPushButton::clicked, this, guarded(this, [this] { b_selectnoneClick(); }));
    connect(cb_notmp, &QCheckBox::clicked, this, guarded(this, [this] { cb_notmpClick(); }));
    connect(cb_overwrite, &QCheckBox::clicked, this, guarded(this, [this] { cb_notmpClick(); }));
    connect(b_saveall, &QPushButton::clicked, this, guarded(this, [this] { b_saveallClick(); }));
    return page;
}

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

QWidget* Tvelmor2fm::buildInfoArea(QWidget* parent) {
    p_info = named(new QWidget(parent), "p_info");
    auto* v = new QVBoxLayout(p_info);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    p_info_top = named(new QWidget(p_info), "p_info_top");
    auto* h = new QHBoxLayout(p_info_top);
    h->setContentsMargins(0, 0, 0, 0);
    b_clearhistory = speedButton(p_info_top, "b_clearhistory", QStringLiteral("Clear"), QStringLiteral("Clear history"));
    b_savehistory = speedButton(p_info_top, "b_savehistory", QStringLiteral("Save"), QStringLiteral("Save history"));
    connect(b_clearhistory, &QToolButton::clicked, this, guarded(this, [this] { ClearhistoryClick(); }));
    connect(b_savehistory, &QToolButton::clicked, this, guarded(this, [this] { SaveSQLClick(true); }));
    h->addWidget(b_clearhistory);
    h->addWidget(b_savehistory);
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("Commands"), p_info_top));
    auto counter = [&](const char* caption, const char* name) {
        h->addWidget(new QLabel(QString::fromUtf8(caption), p_info_top));
        auto* l = named(new QLabel(QStringLiteral("0"), p_info_top), name);
        l->setMinimumWidth(40);
        h->addWidget(l);
        return l;
    };
    l_actcommand = counter("Actual:", "l_actcommand");
    l_allcommands = counter("Total:", "l_allcommands");
    l_success = counter("Done:", "l_success");
    l_error = counter("Error:", "l_error");
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("Rows affected:"), p_info_top));
    l_db = named(new QLabel(p_info_top), "l_db");
    QFont bold = l_db->font();
    bold.setBold(true);
    l_db->setFont(bold);
    h->addWidget(l_db);
    h->addStretch();
    v->addWidget(p_info_top);

    pc_result = named(new QTabWidget(p_info), "pc_result");
    m_archiv = memo(pc_result, "m_archiv");
    m_error = memo(pc_result, "m_error");
    m_memo = memo(pc_result, "m_memo");
    m_info = memo(pc_result, "m_info");
    MemoTInfo = memo(pc_result, "MemoTInfo", true);
    m_dbstru = memo(pc_result, "m_dbstru", true);
    pc_result->addTab(m_archiv, QStringLiteral("Executed"));
    pc_result->addTab(m_error, QStringLiteral("Error"));
    pc_result->addTab(m_memo, QStringLiteral("Memó"));
    pc_result->addTab(m_info, QStringLiteral("DB Info"));
    pc_result->addTab(MemoTInfo, QStringLiteral("Table Info"));
    pc_result->addTab(m_dbstru, QStringLiteral("DB Structure"));
    pc_result->setCurrentIndex(PageDbInfo);
    v->addWidget(pc_result, 1);
    return p_info;
}

QWidget* Tvelmor2fm::buildGridArea(QWidget* parent) {
    p_grid = named(new QWidget(parent), "p_grid");
    auto* v = new QVBoxLayout(p_grid);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* bar = named(new QWidget(p_grid), "p_gridbar");
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, caption] : {std::pair{"sb_preview", "Preview"}, std::pair{"sb_savegrid", "Save"},
                                        std::pair{"sb_toxls", "to XLS"}}) {
        auto* b = speedButton(bar, name, QString::fromLatin1(caption), QString());
        b->setEnabled(false);
        h->addWidget(b);
    }
    h->addSpacing(12);
    int button = 0;
    for (const auto& [name, caption, hint] :
         {std::tuple{"nav_first", "|<", "First record"}, std::tuple{"nav_prior", "<", "Prior record"},
          std::tuple{"nav_next", ">", "Next record"}, std::tuple{"nav_last", ">|", "Last record"}}) {
        auto* b = named(new QToolButton(bar), name);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(hint));
        connect(b, &QToolButton::clicked, this, guarded(this, [this, button] { navigate(button); }));
        h->addWidget(b);
        ++button;
    }
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("Locate:"), bar));
    e_locate = named(new QLineEdit(bar), "e_locate");
    e_locate->setEnabled(false);
    h->addWidget(e_locate);
    pb_grid = named(new QProgressBar(bar), "pb_grid");
    pb_grid->setMaximumWidth(80);
    pb_grid->setTextVisible(false);
    h->addWidget(pb_grid);
    h->addWidget(new QLabel(QStringLiteral("Insert Into:"), bar));
    e_sqlname = named(new QLineEdit(bar), "e_sqlname");
    h->addWidget(e_sqlname);
    h->addStretch();
    v->addWidget(bar);
    DBGrid1 = named(new QTableView(p_grid), "DBGrid1");
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    v->addWidget(DBGrid1, 1);
    return p_grid;
}

void Tvelmor2fm::buildMenus() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption, auto handler, bool built = true) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (built)
            connect(a, &QAction::triggered, this, guarded(this, [handler](bool) { handler(); }));
        else
            a->setEnabled(false);
        return a;
    };
    auto none = [] {};
    mnuDatabase = named(menuBar()->addMenu(QStringLiteral("&Database")), "Database1");
    add(mnuDatabase, "OpenGDB", QStringLiteral("Open an INTERBASE file"), [this] { OpenGDBClick(); });
    add(mnuDatabase, "OpenanInterbasefileanywhere1", QStringLiteral("Open an Interbase file anywhere"),
        [this] { OpenanInterbasefileanywhere1Click(); });
    add(mnuDatabase, "OpendBase", QStringLiteral("Open a dBase file"), [this] { OpendBaseClick(); });
    add(mnuDatabase, "ConnectAs", QStringLiteral("Connect As"), [this] { ConnectAsClick(); });
    add(mnuDatabase, "Disconnnect", QStringLiteral("Disconnnect"), [this] { DisconnnectClick(); });
    add(mnuDatabase, "Refresh", QStringLiteral("Refresh"), [this] { RefreshClick(); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Savestructure", QStringLiteral("Save structure"), [this] { SavestructureClick(); });
    add(mnuDatabase, "CheckStructure", QStringLiteral("Check Structure"), [this] { UpdatestructureClick(false); });
    add(mnuDatabase, "Updatestructure", QStringLiteral("Update structure"), [this] { UpdatestructureClick(true); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Savealltables", QStringLiteral("Save all tables"), [this] { SavealltablesClick(); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Compare", QStringLiteral("Compare"), none, false);
    add(mnuDatabase, "Clone1", QStringLiteral("Clone"), none, false);
    mnuDatabase->addSeparator();
    add(mnuDatabase, "info", QStringLiteral("Info"), [this] { InfoClick(); });

    mnuSqlCommand = named(menuBar()->addMenu(QStringLiteral("S&QL Command")), "SQLCommand1");
    add(mnuSqlCommand, "Clear", QStringLiteral("Clea&r command"), [this] { ClearClick(); });
    {
        // The builder connects it.
        QAction* build = mnuSqlCommand->addAction(QStringLiteral("Build command"));
        build->setObjectName(QStringLiteral("Buildcommand1"));
    }
    add(mnuSqlCommand, "Execute", QStringLiteral("&Execute SQL command"), [this] { ExecuteClick(false); });
    add(mnuSqlCommand, "ExecuteAll", QStringLiteral("&Execute ALL SQL command (eg. Trigger)"),
        [this] { ExecuteClick(true); });
    add(mnuSqlCommand, "PreviousSQL", QStringLiteral("&Previous command"), [this] { PreviousSQLClick(true); });
    add(mnuSqlCommand, "NextSQL", QStringLiteral("&Next command"), [this] { PreviousSQLClick(false); });
    mnuSqlCommand->addSeparator();
    add(mnuSqlCommand, "OpenSQL", QStringLiteral("&Load from SQL file"), [this] { OpenSQLClick(false); });
    add(mnuSqlCommand, "OpenSQLandExecute", QStringLiteral("Load from &SQL file AND Execute"),
        [this] { OpenSQLClick(true); });
    add(mnuSqlCommand, "SaveSQL", QStringLiteral("&Save to SQL file"), [this] { SaveSQLClick(false); });
    add(mnuSqlCommand, "SaveSQLas", QStringLiteral("Save to SQL file &as"), [this] { SaveSQLClick(false); });
    mnuSqlCommand->addSeparator();
    add(mnuSqlCommand, "Clearhistory", QStringLiteral("&Clear history"), [this] { ClearhistoryClick(); });
    add(mnuSqlCommand, "Savehistory", QStringLiteral("Save &history"), [this] { SaveSQLClick(true); });
    add(mnuSqlCommand, "Savehistorysas", QStringLiteral("Sa&ve history as "), [this] { SaveSQLClick(true); });

    mnuResult = named(menuBar()->addMenu(QStringLiteral("&Result")), "Result1");
    add(mnuResult, "List", QStringLiteral("&List (Preview)"), none, false);
    add(mnuResult, "SaveasTable", QStringLiteral("Save as &Table or SQL Text "), none, false);
    add(mnuResult, "SaveforExcel", QStringLiteral("Save by E&xcel"), none, false);
    add(mnuResult, "SavetoCommandarea", QStringLiteral("Save to &Command area"), none, false);

    QAction* options = menuBar()->addAction(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    connect(options, &QAction::triggered, this, guarded(this, [this](bool) { OptionsClick(); }));

    mnuBrowse = named(menuBar()->addMenu(QStringLiteral("&Browse")), "Browse1");
    add(mnuBrowse, "Browseallfields", QStringLiteral("Browse all fields"), [this] { BrowseallfieldsClick(true); });
    add(mnuBrowse, "BrowsebyVEZERLO", QStringLiteral("Browse by \"VEZERLO\""), [this] { BrowseallfieldsClick(false); });
}

QAction* Tvelmor2fm::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

void Tvelmor2fm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    cb_tablak->setCurrentIndex(-1);
    pc_command->setCurrentIndex(PageCommand);
    p_fields->setVisible(false);
    FillAliasList();
    showCounters();
    if (cbx_select->count() > 0)
        cbx_select->setCurrentIndex(0);
    if (cbx_alter->count() > 0)
        cbx_alter->setCurrentIndex(0);
    EnableCommands(false);
}

void Tvelmor2fm::closeEvent(QCloseEvent* event) {
    closeDirectTableView();
    QMainWindow::closeEvent(event);
}

void Tvelmor2fm::FillAliasList() {
    db_names = ConnectSteps::aliasListNames(Session::instance().databaseNames());
    cb_db->clear();
    cb_db->addItems(db_names);
    cb_db->setCurrentIndex(-1);
}

void Tvelmor2fm::EnableCommands(bool value) {
    p_command->setEnabled(value);
    mnuSqlCommand->setEnabled(value);
    mnuResult->setEnabled(value);
    mnuBrowse->setEnabled(value);
    mnuSqlCommand->menuAction()->setEnabled(value);
    mnuResult->menuAction()->setEnabled(value);
    mnuBrowse->menuAction()->setEnabled(value);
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

void Tvelmor2fm::OpendBaseClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Adja meg a megnyitandó adattábla file nevét!");
    d.filter = QStringLiteral("dBase files (*.DBF)|*.DBF");
    d.defaultExtension = QStringLiteral("DBF");
    const auto path = ui().openFile(d);
    if (!path)
        return;
    closeDirectTableView();
    auto table = std::make_unique<FileTable>();
    table->open(*path);
    t = std::move(table);
    tRow = 0;
    tFields = t->createFields(&tRow);
    std::vector<const Field*> fields;
    for (const auto& f : tFields)
        fields.push_back(f.get());
    ds_grid->setFields(fields, t->recordCount());
    fitGridColumns(fields);
    EnableCommands(true);
}

void Tvelmor2fm::fitGridColumns(const std::vector<const Field*>& fields) {
    // Digits are wider than the average letter; dates and numbers must not be cut.
    const QFontMetrics fm = DBGrid1->fontMetrics();
    const int charWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    for (size_t c = 0; c < fields.size(); ++c) {
        const int chars = std::clamp(std::max(fields[c]->displayWidth(), int(fields[c]->displayLabel().size())), 4, 40);
        DBGrid1->setColumnWidth(int(c), chars * charWidth + 12);
    }
}

void Tvelmor2fm::closeDirectTableView() {
    if (!t)
        return;
    ds_grid->setQuery(nullptr);
    tFields.clear();
    t.reset();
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

void Tvelmor2fm::ClearClick() {
    switch (pc_command->currentIndex()) {
    case PageCommand:
        m_parancs->clear();
        m_parancs->setFocus();
        break;
    case PageOpenDatabase:
        m_parancs->clear();
        break;
    case 1:
    case 2:
        builder->clearPage(pc_command->currentIndex());
        break;
    default:
        break;
    }
}

void Tvelmor2fm::sb_fontClick() {
    const auto chosen = ui().chooseFont(m_parancs->font().toString());
    if (!chosen)
        return;
    QFont f;
    f.fromString(*chosen);
    if (pc_command->currentIndex() == PageCommand)
        m_parancs->setFont(f);
    else
        builder->applyFont(pc_command->currentIndex(), f);
}

void Tvelmor2fm::OptionsClick() {
    pc_command->setCurrentIndex(PageOptions);
    p_command->setEnabled(true);
}

void Tvelmor2fm::InfoClick() { pc_result->setCurrentIndex(PageDbInfo); }

void Tvelmor2fm::BrowseallfieldsClick(bool /*allFields*/) {
    if (db_name.isEmpty() || act_table.isEmpty())
        return;
    EnsureConnected();
    // The master data window joins here when the framework is built.
}

namespace {
// The executor writes into the main window's widgets.
class WindowSink : public ExecutorSink {
public:
    explicit WindowSink(Tvelmor2fm* w) : w(w) {}
    void clearArchive() override { w->m_archiv->clear(); }
    void appendArchive(const QStringList& lines) override { w->m_archiv->appendPlainText(lines.join(QLatin1Char('\n'))); }
    void clearErrorLog() override { w->m_error->clear(); }
    void appendErrorLog(const QStringList& lines) override { w->m_error->appendPlainText(lines.join(QLatin1Char('\n'))); }
    void showResultPage(int page) override { w->pc_result->setCurrentIndex(page); }
    void setRowsAffected(const QString& text) override { w->l_db->setText(text); }
    void showCounters(const CommandCounters&) override { w->showCounters(); }
    void progressStart(int minimum, int maximum) override {
        w->Gauge1->setRange(minimum, std::max(minimum, maximum));
        w->Gauge1->setValue(minimum);
        w->Gauge1->setVisible(true);
    }
    void progressSet(int position) override { w->Gauge1->setValue(position); }
    void progressEnd() override { w->Gauge1->setVisible(false); }
    void processEvents() override { QCoreApplication::processEvents(); }
    void waiting() override { ui().information(QStringLiteral("Waiting")); }
    QStringList reportError(std::exception_ptr error) override {
        w->ReportError(w, error);
        return w->err_lines;
    }
    void selectOpened() override {
        w->closeDirectTableView();
        w->ds_grid->setQuery(&w->q_sql);
        std::vector<const Field*> fields;
        for (int c = 0; c < w->q_sql.fieldCount(); ++c)
            fields.push_back(w->q_sql.field(c));
        w->fitGridColumns(fields);
    }
    void queryClosed() override {
        if (w->ds_grid->query() == &w->q_sql)
            w->ds_grid->setQuery(nullptr);
    }

private:
    Tvelmor2fm* w;
};
} // namespace

void Tvelmor2fm::showCounters() {
    l_actcommand->setText(QString::number(counters.actual));
    l_allcommands->setText(QString::number(counters.total));
    l_success->setText(QString::number(counters.done));
    l_error->setText(QString::number(counters.error));
}

void Tvelmor2fm::ExecuteClick(bool allMode) {
    if (pc_command->currentIndex() == 1)
        builder->buildCommand();
    ExecutorOptions o;
    o.enableComments = cb_perstar->isChecked();
    o.history = cb_history->isChecked();
    o.stepByStep = cb_step->isChecked();
    o.abortAfterError = cb_aborterror->isChecked();
    o.justTheSql = cb_justthesql->isChecked();
    o.reportUnaffected = cb_unaffected->isChecked();
    halt_flag = false;
    WindowSink sink(this);
    CommandExecutor executor(q_sql, counters, halt_flag, sink);
    executor.run(m_parancs->toPlainText().split(QLatin1Char('\n')), allMode, o);
    if (q_sql.active())
        DBGrid1->selectRow(int(q_sql.recNo()));
}

void Tvelmor2fm::sb_haltClick() { halt_flag = true; }

void Tvelmor2fm::ReportError(QObject* /*sender*/, std::exception_ptr error) {
    const ErrorReport report = reportError(error, cb_saveerror->isChecked(), cb_errormessage->isChecked(),
                                           [](const QString& text) { ui().error(text); });
    err_lines = report.lines;
}

namespace {
Interaction::FileDialog sqlFileDialog(const QString& title) {
    Interaction::FileDialog d;
    d.title = title;
    d.filter = QStringLiteral("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    return d;
}
} // namespace

void Tvelmor2fm::OpenSQLClick(bool andExecute) {
    const auto file = ui().openFile(sqlFileDialog(QStringLiteral("Adja meg a megnyitandó SQL parancsfile nevét!")));
    if (!file)
        return;
    EnsureConnected();
    ClearClick();
    if (!andExecute) {
        m_parancs->setPlainText(TextFileReader::readAllLines(*file).join(QLatin1Char('\n')));
        return;
    }
    m_parancs->appendPlainText(QStringLiteral("Loading and Executing:") + *file);
    RunScriptFile(
        *file, true, Tdm::instance()->q_sql,
        [this](const QStringList& lines) { m_error->appendPlainText(lines.join(QLatin1Char('\n'))); },
        [](const QString& text) { ui().information(text); });
}

void Tvelmor2fm::SaveSQLClick(bool history) {
    Interaction::FileDialog d = sqlFileDialog(QStringLiteral("Adja meg az SQL parancsfile nevét!"));
    d.fileName = history ? history_file_name : sql_file_name;
    const auto file = ui().saveFile(d);
    if (!file)
        return;
    const QPlainTextEdit* source = history ? m_archiv : m_parancs;
    TextFileWriter::writeAllLines(*file, source->toPlainText().split(QLatin1Char('\n')));
    (history ? history_file_name : sql_file_name) = *file;
    ui().information(QStringLiteral("A parancs mentve a ") + *file + QStringLiteral(" file-ba"));
}

void Tvelmor2fm::PreviousSQLClick(bool back) {
    const HistoryStep step =
        stepHistory(m_archiv->toPlainText().split(QLatin1Char('\n')), counters.actual, counters.total, back);
    counters.actual = step.actual;
    l_actcommand->setText(QString::number(counters.actual));
    if (!step.changed)
        return;
    ClearClick();
    m_parancs->appendPlainText(step.commandLines.join(QLatin1Char('\n')));
}

void Tvelmor2fm::ClearhistoryClick() {
    m_error->clear();
    m_archiv->clear();
    counters = CommandCounters();
    showCounters();
}

void Tvelmor2fm::navigate(int button) {
    if (!q_sql.active())
        return;
    switch (button) {
    case 0: q_sql.first(); break;
    case 1: q_sql.prior(); break;
    case 2: q_sql.next(); break;
    default: q_sql.last(); break;
    }
    if (q_sql.recNo() >= 0)
        DBGrid1->selectRow(int(q_sql.recNo()));
}

void Tvelmor2fm::cb_tablakClick() {
    const QString table = cb_tablak->currentText();
    const bool same = table == act_table;
    if (!same) {
        EnsureConnected();
        const TableInfo info = BuildTableInfo(table, driver_name, q_tabla);
        MemoTInfo->setPlainText(info.lines.join(QLatin1Char('\n')));
        tableFields = info.fields;
        act_table = table;
        e_sqlname->setText(act_table);
    }
    builder->tableChosen(table, tableFields, same);
}

void Tvelmor2fm::SavestructureClick() {
    StructureInput in;
    in.dbName = db_name;
    in.infoLines = m_info->toPlainText().split(QLatin1Char('\n'));
    // The tables as the database has them now: one made since the list was read is written too.
    Query tables(QStringLiteral("q_structuretables"));
    in.tables = readTableList(driver_name, db_name, tables, cb_noopentmp->isChecked()).tables;
    in.tables.sort(Qt::CaseInsensitive);
    in.driverName = driver_name;
    m_dbstru->clear();
    const QStringList lines = BuildStructureScript(in, q_tabla);
    m_dbstru->setPlainText(lines.join(QLatin1Char('\n')));
    pc_result->setCurrentIndex(5);
    Interaction::FileDialog d;
    d.title = QStringLiteral("Adja meg az SQL file nevét!");
    d.filter = QStringLiteral("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    if (const auto file = ui().saveFile(d))
        TextFileWriter::writeAllLines(*file, lines);
    pc_result->setFocus();
}

void Tvelmor2fm::UpdatestructureClick(bool update) {
    Interaction::FileDialog d = sqlFileDialog(QStringLiteral("Adja meg a struktúra leíró SQL file nevét!"));
    const auto file = ui().openFile(d);
    if (!file) {
        m_parancs->setPlainText(struct_lines.join(QLatin1Char('\n')));
        return;
    }
    if (!CompareStructure(*file, struct_lines))
        return;
    pc_command->setCurrentIndex(0);
    ClearClick();
    // An update runs each drop with its re-creation as one statement, so a failure loses nothing.
    const QStringList statements = update ? atomicDropCreatePairs(struct_lines) : struct_lines;
    m_parancs->setPlainText(statements.join(QLatin1Char('\n')));
    if (update && ui().confirm(QStringLiteral("Indulhat a struktúra módosítás?")))
        ExecuteClick(false);
}

void Tvelmor2fm::SavealltablesClick() {
    pc_command->setCurrentIndex(PageSaveDatabase);
    p_command->setEnabled(true);
    p_saveall->setVisible(true);
    b_saveall->setEnabled(true);
}

void Tvelmor2fm::b_savebrowseClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Kérem adja meg a tárolás helyét!");
    d.filter = QStringLiteral("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    d.fileName = cb_db->currentText() + QStringLiteral(".SQL");
    if (const auto file = ui().saveFile(d))
        e_saveall->setText(*file);
}

void Tvelmor2fm::b_selectallClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Checked);
    if (cb_notmp->isChecked())
        cb_notmpClick();
}

void Tvelmor2fm::b_selectnoneClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Unchecked);
}

void Tvelmor2fm::cb_notmpClick() {
    const Qt::CheckState state = cb_notmp->isChecked() ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < cb_selecttable->count(); ++i)
        if (cb_selecttable->item(i)->text().left(3) == QLatin1String("TMP"))
            cb_selecttable->item(i)->setCheckState(state);
}

void Tvelmor2fm::b_saveallClick() {
    if (e_saveall->text().trimmed().isEmpty()) {
        b_savebrowse->setFocus();
        return;
    }
    b_saveall->setEnabled(false);
    const QString file = e_saveall->text();
    const QString base = file.left(file.size() - 4) + QLatin1Char('_');
    const bool oneFile = rb_1file->isChecked();
    bool fileStarted = !cb_overwrite->isChecked();
    auto stamp = [](const QString& path) {
        const QFileInfo fi(path);
        return fi.exists() ? QStringLiteral("%1/%2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()) : QString();
    };
    // Each table is read in chunks straight into its script, so a table of millions of rows
    // needs no more memory than a small one.
    Query q(QStringLiteral("q_saveall"));
    q.setParamCheck(false);
    for (int i = 0; i < cb_selecttable->count(); ++i) {
        QListWidgetItem* item = cb_selecttable->item(i);
        act_table = item->text().toUpper();
        if (item->checkState() != Qt::Checked)
            continue;
        // A Firebird table named in small letters or with blanks is read and written under its own
        // name; the upper-cased one would be another table.
        const bool firebird = driver_name == QLatin1String("INTRBASE");
        const QString table = firebird ? item->text() : act_table;
        q.setSql(QStringList{QStringLiteral("Select *"),
                             QStringLiteral("From ") + (firebird ? sqlName(table) : table)});
        if (oneFile) {
            const QString before = stamp(file);
            WriteInsertScript(q, file, table, cb_withdelete->isChecked(), fileStarted);
            if (stamp(file) != before)
                fileStarted = true;
        } else {
            WriteInsertScript(q, base + act_table + QStringLiteral(".sql"), table, cb_withdelete->isChecked(),
                              !cb_overwrite->isChecked());
        }
    }
    q.close();
    p_saveall->setVisible(false);
}
