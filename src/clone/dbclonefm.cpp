/*
 * Builds the clone window in code, wires up its buttons and path fields, and hands a run over to
 * CloneRun. Choosing or typing a path attaches to that database; for the source, the afterConnect
 * signal fills the table list, after which detach() closes both connections. Start turns the state
 * of the widgets into a CloneOptions and passes it on with a CloneWindowSink, through which the
 * run reports progress and asks whether to stop. Two flags tie this together: m_running turns away
 * closing and a second start, and m_stop carries the Stop click to the sink.
 */
#include "clone/dbclonefm.h"

#include "clone/dbclone.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "engine/session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {
// Hands back the pointer it was given, so a widget can be created, named and stored in a single
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

// The window's side of a run: the log, the label and the bar; pending events are let through so
// that the Stop button can be pressed (everything else is disabled while the run is on).
class CloneWindowSink : public CloneSink {
public:
    explicit CloneWindowSink(TDBClonefm& w) : m_w(w) {}
    void clearLog() override { m_w.memo_done->clear(); }
    void log(const QString& line) override { m_w.memo_done->appendPlainText(line); }
    void setTable(const QString& table) override { m_w.l_table->setText(table); }
    // QProgressBar counts in int, so a larger 64-bit maximum is scaled down. With 5,000,000,000
    // the division by 2,147,483,647 gives 2, the scale becomes 3 and the bar runs to
    // 1,666,666,666.
    void progressStart(qint64 maximum) override {
        m_scale =
            maximum > std::numeric_limits<int>::max() ? maximum / std::numeric_limits<int>::max() + 1 : 1;
        // The end of the range is kept at 1 or more because a range of 0 to 0 turns the bar into
        // an endless busy indicator.
        m_w.pbar->setRange(0, int(std::max<qint64>(1, maximum / m_scale)));
    }
    // Positions are divided by the scale of the last progressStart, so a new maximum has to be
    // announced before its positions.
    void progressSet(qint64 position) override { m_w.pbar->setValue(int(position / m_scale)); }
    // Slots run here nested inside CloneRun, so a close request can arrive in the middle of a run;
    // closeEvent turns it away by m_running.
    void processEvents() override { QCoreApplication::processEvents(); }
    bool stopRequested() override { return m_w.m_stop; }

private:
    TDBClonefm& m_w;
    qint64 m_scale = 1;
};

// Qt::Window makes this a top-level window even when it has a parent, which still owns and deletes
// it. The widgets are children of the window and are deleted by Qt; the members only point to
// them.
TDBClonefm::TDBClonefm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("DBClonefm"));
    setWindowTitle(QStringLiteral("DBClonefm"));
    // The session is given pointers to members of this window, so each registration needs its
    // counterpart in the destructor.
    Session::instance().registerConnection(&db_original);
    Session::instance().registerConnection(&db_clone);

    auto* grid = new QGridLayout(this);
    sb_opengdb1 = named(new QPushButton(QStringLiteral("&GDB to clone (source)"), this), "sb_opengdb1");
    sb_opengdb2 = named(new QPushButton(QStringLiteral("&Empty GDB  (target)   "), this), "sb_opengdb2");
    e1 = named(new QLineEdit(this), "e1");
    e2 = named(new QLineEdit(this), "e2");
    e1->setPlaceholderText(QStringLiteral("file, or host:path on a server"));
    e2->setPlaceholderText(QStringLiteral("file, or host:path on a server"));
    grid->addWidget(sb_opengdb1, 0, 0);
    grid->addWidget(e1, 0, 1, 1, 2);
    grid->addWidget(sb_opengdb2, 1, 0);
    grid->addWidget(e2, 1, 1, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Tables in source"), this));
    cb_selecttable = named(new QListWidget(this), "cb_selecttable");
    // The list keeps itself in name order whatever order the tables arrive in, and options() later
    // passes them on in that order.
    cb_selecttable->setSortingEnabled(true);
    left->addWidget(cb_selecttable, 1);
    auto* selectRow = new QHBoxLayout;
    b_selectall = named(new QPushButton(QStringLiteral("Select all"), this), "b_selectall");
    b_selectnone = named(new QPushButton(QStringLiteral("Select none"), this), "b_selectnone");
    selectRow->addWidget(b_selectall);
    selectRow->addWidget(b_selectnone);
    left->addLayout(selectRow);
    cb_ignoretmp = named(new QCheckBox(QStringLiteral("ignore TMP* tables"), this), "cb_ignoretmp");
    cb_ignoretmp->setChecked(true);
    cb_createtables = named(new QCheckBox(QStringLiteral("Create new tables"), this), "cb_createtables");
    cb_createfields = named(new QCheckBox(QStringLiteral("Create new fields"), this), "cb_createfields");
    left->addWidget(cb_ignoretmp);
    left->addWidget(cb_createtables);
    left->addWidget(cb_createfields);
    cb_generators = named(new QCheckBox(QStringLiteral("Move generator values"), this), "cb_generators");
    left->addWidget(cb_generators);
    auto* buttons = new QHBoxLayout;
    b_clone = named(new QPushButton(QStringLiteral("Start Clone GDB"), this), "b_clone");
    b_stop = named(new QPushButton(QStringLiteral("Stop"), this), "b_stop");
    b_close = named(new QPushButton(QStringLiteral("Close"), this), "b_close");
    b_stop->setEnabled(false);
    buttons->addWidget(b_clone);
    buttons->addWidget(b_stop);
    buttons->addWidget(b_close);
    left->addLayout(buttons);
    grid->addLayout(left, 2, 0);

    auto* right = new QVBoxLayout;
    l_table = named(new QLabel(this), "l_table");
    pbar = named(new QProgressBar(this), "pbar");
    memo_done = named(new QPlainTextEdit(this), "memo_done");
    memo_done->setReadOnly(true);
    memo_done->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(l_table);
    right->addWidget(pbar);
    right->addWidget(memo_done, 1);
    grid->addLayout(right, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(820, 560);

    // Both path buttons share one handler; the argument is true for the source and false for the
    // target.
    connect(sb_opengdb1, &QPushButton::clicked, this, guarded(this, [this] { sb_opengdb1Click(true); }));
    connect(sb_opengdb2, &QPushButton::clicked, this, guarded(this, [this] { sb_opengdb1Click(false); }));
    connect(b_selectall, &QPushButton::clicked, this, guarded(this, [this] { b_selectallClick(); }));
    connect(b_selectnone, &QPushButton::clicked, this, guarded(this, [this] { b_selectnoneClick(); }));
    // editingFinished comes on Enter and also when the field loses focus, so it may arrive with
    // nothing changed; pathEdited sorts that out.
    connect(e1, &QLineEdit::editingFinished, this, guarded(this, [this] { pathEdited(true); }));
    connect(e2, &QLineEdit::editingFinished, this, guarded(this, [this] { pathEdited(false); }));
    connect(b_clone, &QPushButton::clicked, this, guarded(this, [this] { b_cloneClick(); }));
    connect(b_stop, &QPushButton::clicked, this, [this] { b_stopClick(); });
    connect(b_close, &QPushButton::clicked, this, [this] { close(); });
    // Only the source has this hook, so attaching the target leaves the table list alone.
    connect(&db_original, &Connection::afterConnect, this,
            guarded(this, [this] { db_originalAfterConnect(); }));
}

// The connections are members and are destroyed after this body, so they are closed and taken out
// of the session while they still exist.
TDBClonefm::~TDBClonefm() {
    detach();
    Session::instance().unregisterConnection(&db_original);
    Session::instance().unregisterConnection(&db_clone);
}

// The Close button is disabled during a run, but the title bar can still send this event. Ignoring
// it keeps the window alive for the sink that refers to it. Otherwise the databases are released
// here, since closing by default only hides a Qt widget and the destructor may run much later.
void TDBClonefm::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    detach();
    QWidget::closeEvent(event);
}

// The try block sits inside the loop so that a failure on the source still lets the target be
// closed. Destructors call this too, and an exception leaving one of them would end the program.
void TDBClonefm::detach() {
    for (Connection* c : {&db_original, &db_clone}) {
        try {
            c->close();
        } catch (const std::exception&) {
            // A connection that broke down is gone already.
        }
    }
}

void TDBClonefm::pathEdited(bool source) {
    QString& path = source ? m_sourcePath : m_targetPath;
    const QString typed = (source ? e1 : e2)->text().trimmed();
    // Compared with the remembered path, so merely leaving the field does not attach again. A path
    // picked in the dialog is already remembered and is skipped as well.
    if (typed == path)
        return;
    // Stored before attaching: if that throws, leaving the field again does not repeat the attempt
    // until the text changes. An emptied field is remembered too, so retyping the old path
    // attaches anew.
    path = typed;
    if (typed.isEmpty())
        return;
    // Attached just long enough to list the tables (source) or to learn that it opens.
    ConnectCloneDb(source ? db_original : db_clone, typed);
    detach();
}

// Cancelling the dialog changes nothing. Unlike pathEdited there is no comparison with the old
// path, so choosing the same file again reads the table list afresh.
void TDBClonefm::sb_opengdb1Click(bool source) {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Adja meg a megnyitandó Interbase adatbázis nevét!");
    d.filter = QStringLiteral("GDB files (*.gdb)|*.GDB|FDB files (*.fdb)|*.FDB|All files (*)|*");
    d.defaultExtension = QStringLiteral("GDB");
    d.fileName = source ? m_sourcePath : m_targetPath;
    const std::optional<QString> file = ui().openFile(d);
    if (!file)
        return;
    (source ? m_sourcePath : m_targetPath) = *file;
    (source ? e1 : e2)->setText(*file);
    // setText does not emit editingFinished, so the attach has to be started here.
    ConnectCloneDb(source ? db_original : db_clone, *file);
    detach();
}

// Uses the connection while it is open, before the caller detaches. The TMP option is read at this
// moment; ticking it later does not refill the list.
void TDBClonefm::db_originalAfterConnect() {
    cb_selecttable->clear();
    for (const QString& name : CloneSourceTables(db_original.name(), cb_ignoretmp->isChecked())) {
        auto* item = new QListWidgetItem(name, cb_selecttable);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TDBClonefm::b_selectallClick() {
    const bool ignoreTmp = cb_ignoretmp->isChecked();
    for (int i = 0; i < cb_selecttable->count(); ++i) {
        QListWidgetItem* item = cb_selecttable->item(i);
        // TMP tables are unticked and not just passed over, so one ticked by hand loses its tick.
        // The test is case-sensitive.
        const bool tmp = ignoreTmp && item->text().left(3) == QLatin1String("TMP");
        item->setCheckState(tmp ? Qt::Unchecked : Qt::Checked);
    }
}

void TDBClonefm::b_selectnoneClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Unchecked);
}

// Takes a snapshot in which unticked tables are included with their flag off. It is called after
// setRunning(true), which is fine because disabled widgets keep their text and check state.
CloneOptions TDBClonefm::options() const {
    CloneOptions o;
    o.sourcePath = e1->text().trimmed();
    o.targetPath = e2->text().trimmed();
    o.sourceDb = db_original.name();
    o.targetDb = db_clone.name();
    o.createTables = cb_createtables->isChecked();
    o.createFields = cb_createfields->isChecked();
    o.moveGenerators = cb_generators->isChecked();
    for (int i = 0; i < cb_selecttable->count(); ++i) {
        const QListWidgetItem* item = cb_selecttable->item(i);
        o.tables << CloneTable{item->text(), item->checkState() == Qt::Checked};
    }
    return o;
}

void TDBClonefm::setRunning(bool on) {
    m_running = on;
    // Cleared at the start and at the end, so a Stop click from one run cannot cancel the next.
    m_stop = false;
    for (QWidget* w : std::initializer_list<QWidget*>{
             sb_opengdb1, sb_opengdb2, e1, e2, cb_selecttable, b_selectall, b_selectnone, cb_ignoretmp,
             cb_createtables, cb_createfields, cb_generators, b_clone, b_close})
        w->setEnabled(!on);
    b_stop->setEnabled(on);
}

void TDBClonefm::b_cloneClick() {
    if (m_running)
        return;
    // Cleans up in its destructor, so the window is usable again after a normal return and after
    // an exception. The databases are released before the buttons come back, so no new action
    // starts on connections still being closed.
    struct Running {
        TDBClonefm& w;
        explicit Running(TDBClonefm& f) : w(f) { w.setRunning(true); }
        ~Running() {
            w.detach(); // also when the run failed or was stopped
            w.setRunning(false);
        }
    } running(*this);
    CloneWindowSink sink(*this);
    // Blocks until the run ends; the window reacts meanwhile only through the sink's
    // processEvents.
    CloneRun(options(), sink);
}
