/*
 * Builds the main window in code and turns its menus, buttons and choosers into calls on the
 * builder, the executor, the structure tools and the grid commands. The constructor lays out the
 * widgets first, because the helpers it then creates are given pointers to them. A run takes the
 * text of m_parancs through CommandExecutor, which answers through WindowSink into the logs,
 * counters, progress bar and grid. The executor, the grid and the record buttons share q_sql,
 * while table lists and table details are read on other queries. Window events are handled during
 * a run, so m_busy, halt_flag and m_rerun decide what a second click may do.
 */
#include "app/velmor2.h"

#include "app/connectsteps.h"
#include "app/languagechoice.h"
#include "app/tablelist.h"
#include "app/velmor2widgets.h"
#include "builder/builderui.h"
#include "clone/dbclonefm.h"
#include "common/generatedscript.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "compare/compare.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/session.h"
#include "exec/errorreport.h"
#include "exec/history.h"
#include "exec/scriptrunner.h"
#include "framework/tablewindow.h"
#include "framework/tdm.h"
#include "import/importstart.h"
#include "output/gridcommands.h"
#include "output/querymodel.h"
#include "schema/datascript.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"
#include "schema/tablescript.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmor2ui;

// The order here matters: the areas and menus come first, then the builder, which needs their
// widgets, then GridCommands, which also needs the builder's cb_mezok and the menu actions. Moving
// a block up would hand out pointers that are not set yet.
Tvelmor2fm::Tvelmor2fm(QWidget* parent)
    : QMainWindow(parent), q_sql(QStringLiteral("q_sql")), q_tabla(QStringLiteral("q_tabla")) {
    setObjectName(QStringLiteral("velmor2fm"));
    setWindowTitle(tr("Velmor - Manage databases by SQL"));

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

    // The action is looked up by name, so buildMenus must have run. act_table and fieldConditions
    // go in by address, which lets the builder see a table chosen later without being told about
    // the member.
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
    // The empty pages made by buildCommandArea are swapped for the builder's own. For i = 0 the
    // tab at index 1 (Select) is replaced, for i = 3 the one at index 4 (Delete). Putting the new
    // page back at the same index keeps the numbers of the later tabs, on which the tests of
    // currentIndex() depend.
    for (int i = 0; i < 4; ++i) {
        // Fetched before removeTab, since afterwards the same index means the next tab. Qt's
        // removeTab does not delete the page, hence the delete at the end of the turn.
        QWidget* placeholder = pc_command->widget(i + 1);
        const QString caption = pc_command->tabText(i + 1);
        pc_command->removeTab(i + 1);
        pc_command->insertTab(i + 1, const_cast<QWidget*>(pages[i]), caption);
        delete placeholder;
    }
    m_templateRow->setSpacing(12);
    const QList<ClickLabel*> labels = builder->quickTemplateLabels();
    // cbx_select follows the third label and cbx_alter closes the row. With five labels the order
    // is label, label, label, cbx_select, label, label, cbx_alter.
    for (int i = 0; i < labels.size(); ++i) {
        m_templateRow->addWidget(labels[i]);
        if (i == 2)
            m_templateRow->addWidget(cbx_select, 1);
    }
    m_templateRow->addWidget(cbx_alter, 1);
    pc_command->setCurrentIndex(0);
    // The builder's captions that start a step look like links, so that they get clicked.
    p_command->setStyleSheet(QStringLiteral("ClickLabel { text-decoration: underline; }"
                                            "ClickLabel:enabled { color: palette(link); }"));
    // Room for about twelve lines of the field list; the lookup by name may give null, and then
    // the height is left alone.
    if (auto* fieldList = p_fields->findChild<QListWidget*>(QStringLiteral("cb_mezok")))
        fieldList->setMinimumHeight(12 * fieldList->fontMetrics().height());

    q_sql.setParamCheck(false);
    ds_grid = new QueryModel(this);
    // setModel gives the view a new selection model, so the connection to selectionModel() below
    // has to be made after this call.
    DBGrid1->setModel(ds_grid);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid and the query share one current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The index is invalid when the grid has no current row, and a closed q_sql has no
                // record to move to; both cases are skipped.
                if (current.isValid() && q_sql.active())
                    q_sql.setRecNo(current.row());
            });
    // GridCommands gets the grid, its tool bar widgets and the four Result actions, which
    // buildMenus creates disabled and without a handler.
    GridControls grid;
    grid.q_sql = &q_sql;
    grid.ds_grid = ds_grid;
    grid.DBGrid1 = DBGrid1;
    grid.cb_tablak = cb_tablak;
    grid.cb_mezok = builder->cb_mezok;
    grid.m_parancs = m_parancs;
    grid.pc_result = pc_result;
    grid.m_memo = m_memo;
    grid.e_keres = e_keres;
    grid.e_sqlname = e_sqlname;
    grid.progress = pb_grid;
    grid.sb_lista = sb_lista;
    grid.sb_savetable = sb_savetable;
    grid.sb_saveexcel = sb_saveexcel;
    grid.List = action(QStringLiteral("List"));
    grid.SaveasTable = action(QStringLiteral("SaveasTable"));
    grid.SaveforExcel = action(QStringLiteral("SaveforExcel"));
    grid.SavetoCommandarea = action(QStringLiteral("SavetoCommandarea"));
    gridCommands = new GridCommands(grid, this);
}

Tvelmor2fm::~Tvelmor2fm() {
    // The grid must let go of q_sql and the file table before the window's members go.
    ds_grid->setQuery(nullptr);
    // These fields were created by t and hold the address of tRow, so they are dropped while both
    // still exist.
    tFields.clear();
}

// Creates the database and table choosers, the progress bar and the running label. The last two
// start hidden; WindowSink shows the bar for the length of a progress run.
void Tvelmor2fm::buildTopBar(QWidget* parent) {
    p_top = named(new QWidget(parent), "p_top");
    auto* h = new QHBoxLayout(p_top);
    h->setContentsMargins(0, 0, 0, 0);
    auto* dbBox = new QVBoxLayout;
    dbBox->addWidget(new QLabel(tr("BDE Databases"), p_top));
    cb_db = named(new QComboBox(p_top), "cb_db");
    cb_db->setMaxVisibleItems(10);
    cb_db->setMinimumWidth(340);
    // Editable only so that it can name a database file or server path that is no alias; the
    // text itself is not typed into.
    cb_db->setEditable(true);
    // NoInsert keeps text that is set on the line edit from being added to the list as if it were
    // an alias.
    cb_db->setInsertPolicy(QComboBox::NoInsert);
    cb_db->lineEdit()->setReadOnly(true);
    cb_db->lineEdit()->installEventFilter(this);
    dbBox->addWidget(cb_db);
    h->addLayout(dbBox);
    auto* tableBox = new QVBoxLayout;
    tableBox->addWidget(new QLabel(tr("Tables"), p_top));
    cb_tablak = named(new QComboBox(p_top), "cb_tablak");
    cb_tablak->setMaxVisibleItems(10);
    cb_tablak->setMinimumWidth(260);
    tableBox->addWidget(cb_tablak);
    h->addLayout(tableBox);
    Gauge1 = named(new QProgressBar(p_top), "Gauge1");
    Gauge1->setVisible(false);
    h->addWidget(Gauge1, 1, Qt::AlignBottom);
    l_running = named(new QLabel(p_top), "l_running");
    l_running->setVisible(false);
    h->addSpacing(8);
    h->addWidget(l_running, 0, Qt::AlignBottom);
    h->addSpacing(8);
    h->addStretch();
    l_version = named(new QLabel(QStringLiteral("1.32"), p_top), "l_version");
    h->addWidget(l_version, 0, Qt::AlignBottom);

    // QComboBox emits activated when the user picks an entry, not when code sets the index, so
    // schemaChanged can reset the table chooser without starting a read. It is also emitted when
    // the current entry is picked again, which cb_tablakClick expects.
    connect(cb_db, &QComboBox::activated, this,
            guarded(this, [this](int) { cb_dbClick(ConnectSource::Alias); }));
    connect(cb_tablak, &QComboBox::activated, this, guarded(this, [this](int) { cb_tablakClick(); }));
}

// Creates the button rows and the tabs in a fixed order: Command 0, Select 1, Insert 2, Update 3,
// Delete 4, Options 5, Save database 6, Open database 7. Other methods compare these positions,
// partly as plain numbers, so a new tab in the middle would shift their meaning. The tabs 1 to 4
// are placeholders until the constructor has a builder.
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
    sb_clear = speedButton(p_buttons, "sb_clear", tr("&Clear"), tr("Clear command area"));
    sb_build = speedButton(p_buttons, "sb_build", tr("&Build"), QString());
    sb_execute = speedButton(p_buttons, "sb_execute", tr("&Exec"), tr("Open / Execute SQL"));
    sb_halt = speedButton(p_buttons, "sb_halt", tr("&Halt"), tr("Halt"));
    sb_opensql = speedButton(p_buttons, "sb_opensql", tr("&Open"), tr("Open SQL file"));
    sb_savesql = speedButton(p_buttons, "sb_savesql", tr("&Save"), tr("Save SQL file"));
    sb_prevsql = speedButton(p_buttons, "sb_prevsql", tr("&Prev."), tr("Previous SQL from history"));
    sb_nextsql = speedButton(p_buttons, "sb_nextsql", tr("&Next"), tr("Next SQL from history"));
    sb_font = speedButton(p_buttons, "sb_font", tr("&Font"), QString());
    sb_openexec = speedButton(p_buttons, "sb_openexec", tr("Open && Exec"), tr("Open SQL file"));
    // Alt+E is Exec's; Exec All has a key of its own.
    sb_execall = speedButton(p_buttons, "sb_execall", tr("Exec &All"), tr("Open / Execute SQL"));
    for (QToolButton* b : {sb_clear, sb_build, sb_execute, sb_halt, sb_opensql, sb_savesql, sb_prevsql,
                           sb_nextsql, sb_font, sb_openexec, sb_execall})
        row1->addWidget(b);
    row1->addStretch();
    rows->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("quickTemplateRow"));
    // Both combos are created here but get their place in the row from the constructor, once the
    // builder's labels exist.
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
    pc_command->addTab(pageCommand, tr("Command"));
    // QT_TRANSLATE_NOOP only marks the words for translation; tr(caption) translates them at run
    // time. The object name is made from the untranslated word, so "Select" gives "ts_select" in
    // any language.
    for (const char* caption :
         {QT_TRANSLATE_NOOP("Tvelmor2fm", "Select"), QT_TRANSLATE_NOOP("Tvelmor2fm", "Insert"),
          QT_TRANSLATE_NOOP("Tvelmor2fm", "Update"), QT_TRANSLATE_NOOP("Tvelmor2fm", "Delete")}) {
        auto* page = new QWidget(pc_command);
        page->setObjectName(QStringLiteral("ts_") + QString::fromLatin1(caption).toLower());
        pc_command->addTab(page, tr(caption));
    }
    pc_command->addTab(buildOptionsPage(), tr("Options"));
    pc_command->addTab(buildSaveDatabasePage(), tr("Save database"));
    pc_command->addTab(buildOpenDatabasePage(), tr("Open database"));
    h->addWidget(pc_command, 1);
    p_fields = named(new QWidget(p_command), "p_fields");
    p_fields->setVisible(false);
    h->addWidget(p_fields);
    v->addLayout(h, 1);

    // The builder's quick-template labels stand around the two template combos.
    auto* templateRow = p_buttons->findChild<QHBoxLayout*>(QStringLiteral("quickTemplateRow"));
    // Should the lookup by name fail, the last item of rows is taken, which is the same layout
    // because row2 was added last.
    if (!templateRow)
        templateRow = qobject_cast<QHBoxLayout*>(rows->itemAt(rows->count() - 1)->layout());
    m_templateRow = templateRow;

    connect(sb_clear, &QToolButton::clicked, this, guarded(this, [this] { ClearClick(); }));
    connect(sb_font, &QToolButton::clicked, this, guarded(this, [this] { sb_fontClick(); }));
    // The buttons call their methods without the busy test that buildMenus puts round the menu
    // handlers. ExecuteClick makes its own test, because a click during a fetch asks for a new
    // run, and Halt has to work while a statement is running.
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

// The last argument of option() is the starting state. The settings take effect at different
// times: ExecuteClick copies its group at the start of a run, ReportError reads cb_saveerror and
// cb_errormessage at the moment of an error, and cb_noopentmp is read with the table list.
QWidget* Tvelmor2fm::buildOptionsPage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_options"));
    auto* grid = new QGridLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cb_clearsql = option(page, left, "cb_clearsql", tr("Clear SQL text before edit a new command"), true);
    cb_qualified = option(page, left, "cb_qualified", tr("Use qualified names (Table.Field)"), false);
    cb_history = option(page, left, "cb_history", tr("History (Executed and error)"), true);
    cb_step = option(page, left, "cb_step", tr("Step by step"), false);
    cb_errormessage = option(page, left, "cb_errormessage", tr("Stop after error and show a message"), true);
    cb_aborterror = option(page, left, "cb_aborterror", tr("Abort after error"), false);
    cb_saveerror = option(page, left, "cb_saveerror", tr("Automatically save error to file "), false);
    cb_savehistory = option(page, right, "cb_savehistory", tr("Automatically save command history"), false);
    cb_savehistory->setEnabled(false);
    cb_justthesql = option(page, right, "cb_justthesql", tr("Report just the wrong SQL line(s)"), false);
    cb_unaffected = option(page, right, "cb_unaffected", tr("Report unaffected commands as error"), false);
    cb_noopentmp = option(page, right, "cb_noopentmp", tr("No TMP_ tables"), true);
    cb_perstar = option(page, right, "cb_perstar", tr("Enable /* */"), false);
    cb_clear = option(page, right, "cb_clear", tr("Clear command before"), true);
    {
        // A restore runs the part before the data, the data scripts, then the part after them.
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("Save structure:"), page));
        cbx_structurepart = named(new QComboBox(page), "cbx_structurepart");
        // The order of these entries must match the parts array in SavestructureClick, which uses
        // the index: 0 whole structure, 1 before the data, 2 after the data.
        cbx_structurepart->addItems({tr("whole structure"), tr("part before the data (restore)"),
                                     tr("part after the data (restore)")});
        row->addWidget(cbx_structurepart);
        row->addStretch();
        right->addLayout(row);
    }
    right->addWidget(buildLanguageChoice(page));
    left->addStretch();
    right->addStretch();
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Creates the history buttons, the counters and the result pages. The pages are addressed by
// position, so their order is part of the contract with PageDbInfo, PageTableInfo and the
// executor's showResultPage.
QWidget* Tvelmor2fm::buildInfoArea(QWidget* parent) {
    p_info = named(new QWidget(parent), "p_info");
    auto* v = new QVBoxLayout(p_info);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    p_info_top = named(new QWidget(p_info), "p_info_top");
    auto* h = new QHBoxLayout(p_info_top);
    h->setContentsMargins(0, 0, 0, 0);
    b_clearhistory = speedButton(p_info_top, "b_clearhistory", tr("Clear"), tr("Clear history"));
    b_savehistory = speedButton(p_info_top, "b_savehistory", tr("Save"), tr("Save history"));
    connect(b_clearhistory, &QToolButton::clicked, this, guarded(this, [this] { ClearhistoryClick(); }));
    connect(b_savehistory, &QToolButton::clicked, this, guarded(this, [this] { SaveSQLClick(true); }));
    h->addWidget(b_clearhistory);
    h->addWidget(b_savehistory);
    h->addSpacing(16);
    h->addWidget(new QLabel(tr("Commands"), p_info_top));
    // Adds a caption and a value label starting at "0" to the row and returns the value label,
    // which showCounters later fills. The lambda captures by reference and is used within this
    // method, so h is still valid.
    auto counter = [&](const char* caption, const char* name) {
        h->addWidget(new QLabel(tr(caption), p_info_top));
        auto* l = named(new QLabel(QStringLiteral("0"), p_info_top), name);
        l->setMinimumWidth(40);
        h->addWidget(l);
        return l;
    };
    l_actcommand = counter(QT_TRANSLATE_NOOP("Tvelmor2fm", "Actual:"), "l_actcommand");
    l_allcommands = counter(QT_TRANSLATE_NOOP("Tvelmor2fm", "Total:"), "l_allcommands");
    l_success = counter(QT_TRANSLATE_NOOP("Tvelmor2fm", "Done:"), "l_success");
    l_error = counter(QT_TRANSLATE_NOOP("Tvelmor2fm", "Error:"), "l_error");
    h->addSpacing(16);
    h->addWidget(new QLabel(tr("Rows affected:"), p_info_top));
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
    // Positions: Executed 0, Error 1, Memó 2, DB Info 3, Table Info 4, DB Structure 5.
    // SavestructureClick opens the last one by its number.
    pc_result->addTab(m_archiv, tr("Executed"));
    pc_result->addTab(m_error, tr("Error"));
    pc_result->addTab(m_memo, tr("Memó"));
    pc_result->addTab(m_info, tr("DB Info"));
    pc_result->addTab(MemoTInfo, tr("Table Info"));
    pc_result->addTab(m_dbstru, tr("DB Structure"));
    pc_result->setCurrentIndex(PageDbInfo);
    v->addWidget(pc_result, 1);
    return p_info;
}

// Creates the grid and its tool bar. The three output buttons and the Locate field start disabled,
// as there is no result yet; the constructor passes them to GridCommands.
QWidget* Tvelmor2fm::buildGridArea(QWidget* parent) {
    p_grid = named(new QWidget(parent), "p_grid");
    auto* v = new QVBoxLayout(p_grid);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* bar = named(new QWidget(p_grid), "p_grid_top");
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    sb_lista = speedButton(bar, "sb_lista", tr("Preview"), tr("List (Preview) table"));
    sb_savetable = speedButton(bar, "sb_savetable", tr("Save"), tr("Save as a table"));
    sb_saveexcel = speedButton(bar, "sb_saveexcel", tr("to XLS"), tr("Save by Excel"));
    for (QToolButton* b : {sb_lista, sb_savetable, sb_saveexcel}) {
        b->setEnabled(false);
        h->addWidget(b);
    }
    h->addSpacing(12);
    // The running number becomes the argument of navigate: 0 first, 1 prior, 2 next, 3 last. It is
    // captured by value below, otherwise the handlers would refer to a local variable that is gone
    // when they run.
    int button = 0;
    for (const auto& [name, caption, hint] :
         {std::tuple{"nav_first", "|<", QT_TRANSLATE_NOOP("Tvelmor2fm", "First record")},
          std::tuple{"nav_prior", "<", QT_TRANSLATE_NOOP("Tvelmor2fm", "Prior record")},
          std::tuple{"nav_next", ">", QT_TRANSLATE_NOOP("Tvelmor2fm", "Next record")},
          std::tuple{"nav_last", ">|", QT_TRANSLATE_NOOP("Tvelmor2fm", "Last record")}}) {
        auto* b = named(new QToolButton(bar), name);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(tr(hint));
        connect(b, &QToolButton::clicked, this, guarded(this, [this, button] { navigate(button); }));
        h->addWidget(b);
        ++button;
    }
    h->addSpacing(12);
    h->addWidget(new QLabel(tr("Locate:"), bar));
    e_keres = named(new QLineEdit(bar), "e_keres");
    e_keres->setEnabled(false);
    h->addWidget(e_keres);
    pb_grid = named(new QProgressBar(bar), "pb_grid");
    pb_grid->setMaximumWidth(80);
    pb_grid->setTextVisible(false);
    h->addWidget(pb_grid);
    h->addWidget(new QLabel(tr("Insert Into:"), bar));
    e_sqlname = named(new QLineEdit(bar), "e_sqlname");
    h->addWidget(e_sqlname);
    h->addStretch();
    v->addWidget(bar);
    DBGrid1 = named(new QTableView(p_grid), "DBGrid1");
    // Rows are as high as one line of the grid's font plus four pixels, which shows more records
    // than the default height of many styles.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    v->addWidget(DBGrid1, 1);
    return p_grid;
}

// Fills the menu bar. The lambda add creates an action, names it and connects its handler; with
// built set to false the action stays grey and unconnected, and another object can take it over.
void Tvelmor2fm::buildMenus() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption, auto handler,
                      bool built = true) {
        QAction* a = menu->addAction(caption);
        // action() finds the entry by this name, so renaming one here means changing the lookup in
        // the constructor too.
        a->setObjectName(QString::fromLatin1(name));
        // Nothing starts while a statement runs: the window keeps handling events meanwhile.
        if (built)
            connect(a, &QAction::triggered, this, guarded(this, [this, handler](bool) {
                        // The test is made when the entry is chosen, not when the menu is built,
                        // so the entries themselves need no switching during a run.
                        if (!m_busy)
                            handler();
                    }));
        else
            a->setEnabled(false);
        return a;
    };
    auto none = [] {};
    mnuDatabase = named(menuBar()->addMenu(tr("&Database")), "Database1");
    add(mnuDatabase, "OpenGDB", tr("Open an INTERBASE file"), [this] { OpenGDBClick(); });
    add(mnuDatabase, "OpenanInterbasefileanywhere1", tr("Open an Interbase file anywhere"),
        [this] { OpenanInterbasefileanywhere1Click(); });
    add(mnuDatabase, "OpendBase", tr("Open a dBase file"), [this] { OpendBaseClick(); });
    add(mnuDatabase, "ConnectAs", tr("Connect As"), [this] { ConnectAsClick(); });
    add(mnuDatabase, "Disconnnect", tr("Disconnnect"), [this] { DisconnnectClick(); });
    add(mnuDatabase, "Refresh", tr("Refresh"), [this] { RefreshClick(); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Savestructure", tr("Save structure"), [this] { SavestructureClick(); });
    add(mnuDatabase, "CheckStructure", tr("Check Structure"), [this] { UpdatestructureClick(false); });
    add(mnuDatabase, "Updatestructure", tr("Update structure"), [this] { UpdatestructureClick(true); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Savealltables", tr("Save all tables"), [this] { SavealltablesClick(); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "Compare", tr("Compare"), [this] { CompareClick(); });
    add(mnuDatabase, "Clone1", tr("Clone"), [this] { Clone1Click(); });
    mnuDatabase->addSeparator();
    add(mnuDatabase, "info", tr("Info"), [this] { InfoClick(); });

    mnuSqlCommand = named(menuBar()->addMenu(tr("S&QL Command")), "SQLCommand1");
    add(mnuSqlCommand, "Clear", tr("Clea&r command"), [this] { ClearClick(); });
    {
        // The builder connects it.
        QAction* build = mnuSqlCommand->addAction(tr("Build command"));
        // The constructor finds the action by this name and hands it to the builder; without the
        // name the builder would get a null pointer.
        build->setObjectName(QStringLiteral("Buildcommand1"));
    }
    // The keys work wherever the focus is, as long as the Exec buttons could be pressed.
    QAction* execute = add(mnuSqlCommand, "Execute", tr("&Execute SQL command"), [this] {
        // isEnabled() is also false when a parent is disabled, so EnableCommands(false), which
        // switches off p_buttons, stops the shortcuts as well.
        if (sb_execute->isEnabled())
            ExecuteClick(false);
    });
    // Qt has separate key codes for the main Enter key (Key_Return) and the one on the number pad
    // (Key_Enter), so both are listed.
    execute->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                           QKeySequence(Qt::Key_F9)});
    QAction* executeAll =
        add(mnuSqlCommand, "ExecuteAll", tr("Execute &ALL SQL command (eg. Trigger)"), [this] {
            if (sb_execall->isEnabled())
                ExecuteClick(true);
        });
    executeAll->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
    add(mnuSqlCommand, "PreviousSQL", tr("&Previous command"), [this] { PreviousSQLClick(true); });
    add(mnuSqlCommand, "NextSQL", tr("&Next command"), [this] { PreviousSQLClick(false); });
    mnuSqlCommand->addSeparator();
    add(mnuSqlCommand, "OpenSQL", tr("&Load from SQL file"), [this] { OpenSQLClick(false); });
    add(mnuSqlCommand, "OpenSQLandExecute", tr("Load from &SQL file AND Execute"),
        [this] { OpenSQLClick(true); });
    add(mnuSqlCommand, "SaveSQL", tr("&Save to SQL file"), [this] { SaveSQLClick(false); });
    // Same call as the entry above: SaveSQLClick opens the file dialog in both cases and offers
    // the last name used.
    add(mnuSqlCommand, "SaveSQLas", tr("Save to SQL file &as"), [this] { SaveSQLClick(false); });
    mnuSqlCommand->addSeparator();
    add(mnuSqlCommand, "Clearhistory", tr("&Clear history"), [this] { ClearhistoryClick(); });
    add(mnuSqlCommand, "Savehistory", tr("Save &history"), [this] { SaveSQLClick(true); });
    add(mnuSqlCommand, "Savehistorysas", tr("Sa&ve history as "), [this] { SaveSQLClick(true); });

    mnuResult = named(menuBar()->addMenu(tr("&Result")), "Result1");
    // The handler argument is a dummy here, because built = false skips the connection.
    // GridCommands receives these four actions from the constructor.
    add(mnuResult, "List", tr("&List (Preview)"), none, false);
    add(mnuResult, "SaveasTable", tr("Save as &Table or SQL Text "), none, false);
    add(mnuResult, "SaveforExcel", tr("Save by E&xcel"), none, false);
    add(mnuResult, "SavetoCommandarea", tr("Save to &Command area"), none, false);

    // An action placed directly on the menu bar, outside the menus that EnableCommands switches,
    // so the options can be reached before there is a connection.
    QAction* options = menuBar()->addAction(tr("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    connect(options, &QAction::triggered, this, guarded(this, [this](bool) { OptionsClick(); }));

    mnuBrowse = named(menuBar()->addMenu(tr("&Browse")), "Browse1");
    add(mnuBrowse, "Browseallfields", tr("Browse all fields"), [this] { BrowseallfieldsClick(true); });
    add(mnuBrowse, "BrowsebyVEZERLO", tr("Browse by \"VEZERLO\""), [this] { BrowseallfieldsClick(false); });
    add(mnuBrowse, "XLSimport", tr("Táblázat beolvasása (Excel import)…"), [this] {
        EnsureConnected();
        OpenImportWindow(this, act_table);
    });
}

// findChild searches the whole tree below the window, so it reaches actions owned by the menus. It
// returns null for an unknown name.
QAction* Tvelmor2fm::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Qt sends a show event each time the window is shown again, so m_shownOnce keeps the start-up
// work to the first one. A later show must not clear the chosen table or lock the commands of a
// working connection.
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
    // Comes last in the start-up: with the alias list filled but nothing opened, there is no
    // database to run commands on.
    EnableCommands(false);
}

// During a run ExecuteClick is still on the call stack and its executor and sink work on this
// window, so the window has to outlive it. The close is refused, noted in m_closeRequested, and
// the statement is asked to stop.
void Tvelmor2fm::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The statement is stopped first; the window closes once it has returned.
        m_closeRequested = true;
        sb_haltClick();
        event->ignore();
        return;
    }
    closeDirectTableView();
    QMainWindow::closeEvent(event);
}

// Switches what needs an open database. The Database menu and the Options entry are left out on
// purpose of use: they are what the user needs to get a connection in the first place.
void Tvelmor2fm::EnableCommands(bool value) {
    p_command->setEnabled(value);
    // Options and Open database may open the command area alone; running SQL needs a connection.
    p_buttons->setEnabled(value);
    // The menu and its menuAction, the title on the menu bar, are set together so that the title
    // shows the same state as the contents.
    mnuSqlCommand->setEnabled(value);
    mnuResult->setEnabled(value);
    mnuBrowse->setEnabled(value);
    mnuSqlCommand->menuAction()->setEnabled(value);
    mnuResult->menuAction()->setEnabled(value);
    mnuBrowse->menuAction()->setEnabled(value);
}

// Shows a dBase file in the grid directly, without SQL and without q_sql. The window owns the
// table in t, its fields in tFields and the current row in tRow; closeDirectTableView is the
// counterpart that gives them up.
void Tvelmor2fm::OpendBaseClick() {
    Interaction::FileDialog d;
    d.title = tr("Adja meg a megnyitandó adattábla file nevét!");
    d.filter = tr("dBase files (*.DBF)|*.DBF");
    d.defaultExtension = QStringLiteral("DBF");
    const auto path = ui().openFile(d);
    if (!path)
        return;
    closeDirectTableView();
    // Opened in a local pointer and moved to t afterwards, so if open throws, t stays empty and no
    // half-opened table is left behind.
    auto table = std::make_unique<FileTable>();
    table->open(*path);
    t = std::move(table);
    tRow = 0;
    // The fields are given the address of tRow, not its value, so tRow must stay where it is for
    // as long as they exist.
    tFields = t->createFields(&tRow);
    std::vector<const Field*> fields;
    for (const auto& f : tFields)
        fields.push_back(f.get());
    // The model gets plain pointers, while tFields keeps the ownership. That is why the grid is
    // released before tFields is cleared.
    ds_grid->setFields(fields, t->recordCount());
    fitGridColumns(fields);
    EnableCommands(true);
}

// The model must already have its columns when this is called, so both callers set the query or
// the fields first. The vector has to be in column order, because its index is used as the column
// number.
void Tvelmor2fm::fitGridColumns(const std::vector<const Field*>& fields) {
    // Digits are wider than the average letter; dates and numbers must not be cut.
    const QFontMetrics fm = DBGrid1->fontMetrics();
    const int charWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    for (size_t c = 0; c < fields.size(); ++c) {
        // The wider of content and caption, held between 4 and 40 characters. With 8 pixels a
        // character, width 10 and a caption of 14 letters give 14 * 8 + 12 = 124 pixels; a text
        // field of 255 stops at 40 * 8 + 12 = 332.
        const int chars =
            std::clamp(std::max(fields[c]->displayWidth(), int(fields[c]->displayLabel().size())), 4, 40);
        DBGrid1->setColumnWidth(int(c), chars * charWidth + 12);
    }
}

// Gives up the file table in the reverse order of its use: the grid points to the fields, and the
// fields were made by the table. Without an open file table nothing happens, so a result of q_sql
// in the grid is left in place.
void Tvelmor2fm::closeDirectTableView() {
    if (!t)
        return;
    ds_grid->setQuery(nullptr);
    tFields.clear();
    t.reset();
}

// What gets cleared depends on the open tab, not on the caller. Code that wants the command text
// emptied has to be on the Command or Open database tab; UpdatestructureClick switches tabs first
// for this reason.
void Tvelmor2fm::ClearClick() {
    switch (pc_command->currentIndex()) {
    case PageCommand:
        m_parancs->clear();
        m_parancs->setFocus();
        break;
    case PageOpenDatabase:
        m_parancs->clear();
        break;
    // Select and Insert belong to the builder, which clears its own page; the tabs not named in
    // this switch keep their contents.
    case 1:
    case 2:
        builder->clearPage(pc_command->currentIndex());
        break;
    default:
        break;
    }
}

// The font travels as the text form of QFont::toString, which fromString reads back. It is applied
// to the command text or, on another tab, passed to the builder with the tab's number; a cancelled
// dialog changes nothing.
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
    // Enables the parent of the tabs. p_buttons was disabled by a call of its own, and Qt keeps
    // such a child disabled when its parent is enabled, so Exec stays locked.
    p_command->setEnabled(true);
}

void Tvelmor2fm::InfoClick() {
    pc_result->setCurrentIndex(PageDbInfo);
}

// Opens the chosen table in a table window. For a table ORDERS, allFields passes "ORDERS,X" and
// the other mode plain "ORDERS". Without a database or a chosen table it returns silently.
void Tvelmor2fm::BrowseallfieldsClick(bool allFields) {
    if (db_name.isEmpty() || act_table.isEmpty())
        return;
    EnsureConnected();
    // The call needs these three arguments, but nothing reads them afterwards here.
    QStringList names, values;
    ASelectedRecord selected;
    OpenTableWindow(allFields ? act_table + QStringLiteral(",X") : act_table, QString(),
                    QStringLiteral("musz_reopen"), true, false, names, values, selected);
}

namespace {
// An exception_ptr cannot be inspected directly, so the error is thrown again and sorted by type,
// with the program's own AppError tried first. The pointer must not be null, as rethrow_exception
// requires.
QString errorMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return Tvelmor2fm::tr("unknown error");
    }
}

// The executor writes into the main window's widgets.
class WindowSink : public ExecutorSink {
public:
    // Keeps a plain pointer without owning the window. ExecuteClick creates the sink as a local
    // object, so it ends before the window does.
    explicit WindowSink(Tvelmor2fm* w) : w(w) {}
    void clearArchive() override { w->m_archiv->clear(); }
    void appendArchive(const QStringList& lines) override {
        w->m_archiv->appendPlainText(lines.join(QLatin1Char('\n')));
    }
    void clearErrorLog() override { w->m_error->clear(); }
    void appendErrorLog(const QStringList& lines) override {
        w->m_error->appendPlainText(lines.join(QLatin1Char('\n')));
    }
    void showResultPage(int page) override { w->pc_result->setCurrentIndex(page); }
    void setRowsAffected(const QString& text) override { w->l_db->setText(text); }
    // The argument is ignored: the labels are filled from the window's own counters, the same
    // object that ExecuteClick hands to the executor.
    void showCounters(const CommandCounters&) override { w->showCounters(); }
    void progressStart(int minimum, int maximum) override {
        // A maximum below the minimum is raised to it, so 1 and 0 give the range 1 to 1. For 0 and
        // 0 Qt shows a moving bar without a percentage.
        w->Gauge1->setRange(minimum, std::max(minimum, maximum));
        w->Gauge1->setValue(minimum);
        w->Gauge1->setVisible(true);
    }
    void progressSet(int position) override { w->Gauge1->setValue(position); }
    void progressEnd() override { w->Gauge1->setVisible(false); }
    // This is where a click on Halt or Exec can arrive in the middle of a run, and the reason the
    // handlers have to look at m_busy.
    void processEvents() override { QCoreApplication::processEvents(); }
    void runStatement(const std::function<void()>& work) override { w->runStatementInBackground(work); }
    void runSelect(Query& query) override { w->runSelectInBackground(query); }
    void waiting() override { ui().information(Tvelmor2fm::tr("Waiting")); }
    QStringList reportError(std::exception_ptr error) override {
        // A statement stopped by Halt is no error to report: the log says it was cancelled.
        if (w->halt_flag) {
            w->err_lines = {QStringLiteral("/* Cancelled by Halt: %1 */").arg(errorMessage(error))};
            return w->err_lines;
        }
        // ReportError returns nothing; it leaves its lines in err_lines, so that member is read
        // after the call.
        w->ReportError(w, error);
        return w->err_lines;
    }
    // Handles two cases. If the grid already shows q_sql, the model is only told about the new
    // rows; otherwise the result is attached and the columns are sized.
    void selectOpened() override {
        // Shown while it was fetched: the last rows join, and the grid keeps where it was.
        if (w->ds_grid->query() == &w->q_sql) {
            w->ds_grid->rowsArrived();
            return;
        }
        // Must come before setQuery: closing a file table sets the grid's query to null, so in the
        // other order the grid would lose the result it had just been given.
        w->closeDirectTableView();
        w->ds_grid->setQuery(&w->q_sql);
        std::vector<const Field*> fields;
        for (int c = 0; c < w->q_sql.fieldCount(); ++c)
            fields.push_back(w->q_sql.field(c));
        w->fitGridColumns(fields);
    }
    // Detaches the grid before it can ask a closed query for data. If the grid shows something
    // else, such as a file table, it is left alone.
    void queryClosed() override {
        if (w->ds_grid->query() == &w->q_sql)
            w->ds_grid->setQuery(nullptr);
    }
    // The text passed in is not used, as the window reads the whole table list again.
    void schemaChanged(const QString&) override { w->schemaChanged(); }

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

// Runs the text of m_parancs, with allMode passed on to the executor. It can be entered a second
// time from an event handled during a run; that inner call just leaves a request in m_rerun, and
// the outer call starts the new run after the old one has returned.
void Tvelmor2fm::ExecuteClick(bool allMode) {
    if (m_busy) {
        // Only a SELECT whose rows are still coming lets Exec through: its fetch stops (keeping
        // the rows, as Halt does) and the new run starts once it has.
        if (m_streaming) {
            // 0 means no request, 1 a normal run, 2 a run in all mode. The two flags below then
            // end the fetch, so that the outer call gets to see the request.
            m_rerun = allMode ? 2 : 1;
            halt_flag = true;
            m_fetchStop = true;
        }
        return;
    }
    // Lives until the method returns, so the busy state covers the repeated runs too and ends on
    // an exception as well.
    const BusyScope busy(this);
    m_rerun = 0;
    for (bool all = allMode;;) {
        // On the Select tab the command is built from the page first, so that the text read from
        // m_parancs below belongs to it. The other tabs run the text as it stands.
        if (pc_command->currentIndex() == 1)
            builder->buildCommand();
        // Filled anew in each turn of the loop, so an option changed while rows were coming
        // applies to the run that follows.
        ExecutorOptions o;
        o.enableComments = cb_perstar->isChecked();
        o.history = cb_history->isChecked();
        o.stepByStep = cb_step->isChecked();
        o.abortAfterError = cb_aborterror->isChecked();
        o.justTheSql = cb_justthesql->isChecked();
        o.reportUnaffected = cb_unaffected->isChecked();
        // Needed in each turn: a request for a new run sets halt_flag itself, and without this
        // reset the new run would begin as already halted.
        halt_flag = false;
        WindowSink sink(this);
        CommandExecutor executor(q_sql, counters, halt_flag, sink);
        executor.run(m_parancs->toPlainText().split(QLatin1Char('\n')), all, o);
        if (!m_rerun)
            break;
        // Example: Exec All is clicked while rows are coming, so m_rerun is 2 and all becomes
        // true. Setting m_rerun back to 0 lets the loop end after that run unless another request
        // arrives.
        all = m_rerun == 2;
        m_rerun = 0;
    }
    // Brings the grid's selection to the record where q_sql stands. After a command without a
    // result q_sql is not active and the grid is left as it is.
    if (q_sql.active())
        DBGrid1->selectRow(int(q_sql.recNo()));
}

// halt_flag stops the executor and m_fetchStop the fetching of rows. With nothing running, a click
// merely sets the flags, and ExecuteClick clears halt_flag before its next run.
void Tvelmor2fm::sb_haltClick() {
    halt_flag = true;
    m_fetchStop = true;
    // Rows already coming stop at the next step; a statement still working on the server is
    // cancelled there.
    if (m_statementRunning && !m_streaming)
        Tdm::instance()->d_alap.cancelRunningStatement();
}

// The options decide whether the error also goes to a file and whether a message appears. The
// result is kept in err_lines because WindowSink picks it up there.
void Tvelmor2fm::ReportError(QObject* /*sender*/, std::exception_ptr error) {
    const ErrorReport report = reportError(error, cb_saveerror->isChecked(), cb_errormessage->isChecked(),
                                           [](const QString& text) { ui().error(text); });
    err_lines = report.lines;
}

namespace {
// Common settings for opening and saving SQL files; a caller that saves adds the suggested file
// name.
Interaction::FileDialog sqlFileDialog(const QString& title) {
    Interaction::FileDialog d;
    d.title = title;
    d.filter = Tvelmor2fm::tr("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    return d;
}
} // namespace

// Either loads a file into the command area or runs it directly. The dialog comes before
// EnsureConnected, so cancelling it touches neither the connection nor the text.
void Tvelmor2fm::OpenSQLClick(bool andExecute) {
    const auto file = ui().openFile(sqlFileDialog(tr("Adja meg a megnyitandó SQL parancsfile nevét!")));
    if (!file)
        return;
    EnsureConnected();
    if (!andExecute) {
        // Read before clearing: a file that cannot be read leaves the command text as it was.
        TextFileReader reader(*file);
        QStringList lines;
        QString line;
        while (reader.readLine(line))
            lines << line;
        ClearClick();
        m_parancs->setPlainText(lines.join(QLatin1Char('\n')));
        // Remembered for SaveSQLClick, which writes the command text back in the format the file
        // was read in.
        sql_file_format = reader.format();
        if (!reader.notice().isEmpty())
            ui().information(reader.notice());
        return;
    }
    // In this mode the contents are not loaded into the editor; it shows one line with the file's
    // name, and runScriptFile works from the file.
    ClearClick();
    m_parancs->appendPlainText(tr("Loading and Executing:") + *file);
    runScriptFile(*file);
}

// Reloads the table chooser and the save list after a statement has changed the tables. It reads
// on q_tabla because q_sql may still hold the result shown in the grid. The chooser ends without a
// selection, as its old position may now mean another table.
void Tvelmor2fm::schemaChanged() {
    const TableLists lists = readTableList(driver_name, db_name, q_tabla, cb_noopentmp->isChecked());
    setTableLists(lists.tables, lists.saveList);
    cb_tablak->setCurrentIndex(-1);
}

// One method for two texts: the command area and the executed history. Each has its own remembered
// file name, so saving one does not change the name suggested for the other.
void Tvelmor2fm::SaveSQLClick(bool history) {
    Interaction::FileDialog d = sqlFileDialog(tr("Adja meg az SQL parancsfile nevét!"));
    d.fileName = history ? history_file_name : sql_file_name;
    const auto file = ui().saveFile(d);
    if (!file)
        return;
    const QPlainTextEdit* source = history ? m_archiv : m_parancs;
    // Commands go out in the format of the file last loaded, the history in the default format.
    // The name is stored after the write, so if writing throws, the earlier name is still the one
    // suggested.
    TextFileWriter::writeAllLines(*file, source->toPlainText().split(QLatin1Char('\n')),
                                  history ? TextFileFormat() : sql_file_format);
    (history ? history_file_name : sql_file_name) = *file;
    ui().information(tr("A parancs mentve a %1 file-ba").arg(*file));
}

// The text of the Executed page is itself the history: stepHistory searches its lines from the
// current counter and returns the new position with the command found there.
void Tvelmor2fm::PreviousSQLClick(bool back) {
    const HistoryStep step =
        stepHistory(m_archiv->toPlainText().split(QLatin1Char('\n')), counters.actual, counters.total, back);
    // Stored and shown before the test of changed, so the counter follows the step even when there
    // is no command to put into the editor.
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
    // The counters go together with the text, since PreviousSQLClick uses actual and total to find
    // its place in the Executed page; old numbers would point to commands that are gone.
    counters = CommandCounters();
    showCounters();
}

// Moves q_sql and then lets the grid follow. The numbers are those given to the buttons in
// buildGridArea, with 3 handled by the default branch. Without an open query the buttons do
// nothing.
void Tvelmor2fm::navigate(int button) {
    if (!q_sql.active())
        return;
    switch (button) {
    case 0:
        q_sql.first();
        break;
    case 1:
        q_sql.prior();
        break;
    case 2:
        q_sql.next();
        break;
    default:
        q_sql.last();
        break;
    }
    // A negative number means there is no current record, as in an empty result, so there is no
    // row to select.
    if (q_sql.recNo() >= 0)
        DBGrid1->selectRow(int(q_sql.recNo()));
}

// Makes the picked table the current one and tells the builder. Picking the same table again
// reuses tableFields instead of asking the database, and the flag same lets the builder tell the
// two cases apart.
void Tvelmor2fm::cb_tablakClick() {
    const QString table = cb_tablak->currentText();
    // Compared before act_table is changed below; afterwards the answer would be true for any
    // table.
    const bool same = table == act_table;
    if (!same) {
        EnsureConnected();
        const TableInfo info = BuildTableInfo(table, driver_name, q_tabla);
        MemoTInfo->setPlainText(info.lines.join(QLatin1Char('\n')));
        tableFields = info.fields;
        // Set after the table's details were read, so if that throws, the next pick of this table
        // tries again. It must also come before tableChosen, as the builder sees act_table through
        // the address it was given.
        act_table = table;
        e_sqlname->setText(act_table);
    }
    builder->tableChosen(table, tableFields, same);
    pc_result->setCurrentIndex(PageTableInfo);
}

// Builds the structure script, shows it on the DB Structure page and then offers to save it.
// Cancelling the file dialog still leaves the script on the page.
void Tvelmor2fm::SavestructureClick() {
    StructureInput in;
    in.dbName = db_name;
    in.infoLines = m_info->toPlainText().split(QLatin1Char('\n'));
    // The tables as the database has them now: one made since the list was read is written too.
    Query tables(QStringLiteral("q_structuretables"));
    in.tables = readTableList(driver_name, db_name, tables, cb_noopentmp->isChecked()).tables;
    // A fixed order that ignores case makes the table order of the script independent of the order
    // in which the database lists them.
    in.tables.sort(Qt::CaseInsensitive);
    in.driverName = driver_name;
    static const StructurePart parts[] = {StructurePart::All, StructurePart::BeforeData,
                                          StructurePart::AfterData};
    // The index is held between 0 and 2, so a combo without a selection (-1) gives the whole
    // structure, and index 1 gives the part before the data.
    in.part = parts[qBound(0, cbx_structurepart->currentIndex(), 2)];
    // Emptied before the build, so that if it throws, no script of an earlier call is left looking
    // like the new one.
    m_dbstru->clear();
    const QStringList lines = BuildStructureScript(in, q_tabla);
    m_dbstru->setPlainText(lines.join(QLatin1Char('\n')));
    pc_result->setCurrentIndex(5);
    Interaction::FileDialog d;
    d.title = tr("Adja meg az SQL file nevét!");
    d.filter = tr("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    if (const auto file = ui().saveFile(d)) {
        // A true result reports that the file had to be written in UTF-8 instead of the default
        // encoding, and the user is told why.
        if (writeGeneratedScript(*file, lines))
            ui().information(tr("%1 was written in UTF-8: %2 cannot hold all of its names and texts.")
                                 .arg(*file, defaultTextEncoding()));
    }
    pc_result->setFocus();
}

// Compares a structure file with the database and puts the resulting statements into the command
// area. With update set they are paired and may be run at once; otherwise they are just shown.
void Tvelmor2fm::UpdatestructureClick(bool update) {
    Interaction::FileDialog d = sqlFileDialog(tr("Adja meg a struktúra leíró SQL file nevét!"));
    const auto file = ui().openFile(d);
    if (!file) {
        // Cancelling the dialog brings back the statements of the last comparison, which
        // struct_lines keeps between calls.
        m_parancs->setPlainText(struct_lines.join(QLatin1Char('\n')));
        return;
    }
    // A false result ends the call before the command area is touched.
    if (!CompareStructure(*file, struct_lines))
        return;
    // The Command tab has to be open for two reasons: ClearClick clears by tab, and ExecuteClick
    // on the Select tab would first build a command from that page.
    pc_command->setCurrentIndex(0);
    ClearClick();
    // An update runs each drop with its re-creation as one statement, so a failure loses nothing.
    const QStringList statements = update ? atomicDropCreatePairs(struct_lines) : struct_lines;
    // ExecuteClick reads this same text, so what the user confirms is what runs. After a No the
    // statements stay in the editor and can be checked and started by hand.
    m_parancs->setPlainText(statements.join(QLatin1Char('\n')));
    // No is the safe answer: the update drops every foreign key before it rebuilds them.
    if (update && ui().confirmDefaultNo(tr("Indulhat a struktúra módosítás?")))
        ExecuteClick(false);
}
// The window is created on first use with this window as its parent, and later calls bring the
// same one to the front.
void Tvelmor2fm::CompareClick() {
    if (!compareFm)
        compareFm = new TcompareFm(this);
    // Makes the child a window of its own instead of a part of the main window. Qt hides a widget
    // when its flags change, so this has to come before show().
    compareFm->setWindowFlag(Qt::Window);
    compareFm->show();
    compareFm->raise();
    compareFm->activateWindow();
}

// Created once and kept, as in CompareClick; raise and activateWindow matter when it is already
// open behind the main window.
void Tvelmor2fm::Clone1Click() {
    if (!cloneFm)
        cloneFm = new TDBClonefm(this);
    cloneFm->show();
    cloneFm->raise();
    cloneFm->activateWindow();
}
