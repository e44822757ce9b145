/*
 * A window that compares one table between two InterBase databases, shows the resulting lines in a
 * memo and saves them as an SQL script. Choosing or typing a path connects at once, but only to
 * set the availability box and, for the main database, to fill the table list; the connection is
 * then closed again. A comparison therefore opens both databases anew from m_path1 and m_path2,
 * hands their connection names to CompareTables and closes them when it ends. CompareTables
 * reports through a sink that writes to the memo and the progress bar. While it runs, m_running
 * keeps the inputs disabled and the window open.
 */
#include "compare/compare.h"

#include "common/generatedscript.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "common/textfile.h"
#include "compare/tablecompare.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "schema/catalog.h"
#include "schema/catalogqueries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Hands back the pointer it was given, so a widget or action can be created, named and stored in
// one expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

const QString kDatabaseFilter =
    QStringLiteral("GDB files (*.gdb)|*.GDB|FDB files (*.fdb)|*.FDB|All files (*)|*");

// The window's side of a comparison: lines into the memo, progress into the bar, and a repaint
// now and then without taking clicks or keys.
class WindowSink : public CompareSink {
public:
    explicit WindowSink(TcompareFm& w) : m_w(w) {}
    void addLines(const QStringList& lines) override {
        for (const QString& l : lines)
            m_w.Memo1->appendPlainText(l);
    }
    void message(const QString& text) override { ui().information(text); }
    void progressStart(qint64 maximum) override {
        // The bar counts in int while positions are qint64, so large maxima are divided down. A
        // maximum of 5,000,000,000 gives 5,000,000,000 / 2,147,483,647 + 1 = 3 and a range up to
        // 1,666,666,666; position 3,000,000,000 then shows as 1,000,000,000. The + 1 makes up for
        // the integer division rounding down, which could otherwise leave the range above the int
        // limit.
        m_scale =
            maximum > std::numeric_limits<int>::max() ? maximum / std::numeric_limits<int>::max() + 1 : 1;
        m_w.Pb1->setRange(0, int(maximum / m_scale));
        m_w.Pb1->setValue(0);
    }
    void progressSet(qint64 position) override { m_w.Pb1->setValue(int(position / m_scale)); }
    // Excluded input is not dropped: Qt keeps it queued and delivers it once events are processed
    // without this flag.
    void processEvents() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    TcompareFm& m_w;
    // Positions per step of the bar; progressSet must divide by the same value that progressStart
    // used for the range.
    qint64 m_scale = 1;
};

} // namespace

TcompareFm::TcompareFm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("compareFm"));
    setWindowTitle(QStringLiteral("compare table"));
    // The session is given the addresses of two members, so the destructor has to take them out
    // again before they go.
    Session::instance().registerConnection(&db1);
    Session::instance().registerConnection(&db2);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    sb_opengdb1 = named(new QPushButton(QStringLiteral("&Fő adatbázis (GDB)"), central), "sb_opengdb1");
    sb_opengdb2 = named(new QPushButton(QStringLiteral("2.  &adatbázis (GDB)"), central), "sb_opengdb2");
    e1 = named(new QLineEdit(central), "e1");
    e2 = named(new QLineEdit(central), "e2");
    // A path typed here may name a server database, "host:path" or "host/port:path".
    e1->setPlaceholderText(tr("file, or host:path on a server"));
    e2->setPlaceholderText(tr("file, or host:path on a server"));
    cb_gdb1 = named(new QCheckBox(QStringLiteral("Elérhető"), central), "cb_gdb1");
    cb_gdb2 = named(new QCheckBox(QStringLiteral("Elérhető"), central), "cb_gdb2");
    // These boxes only report whether the last connection attempt succeeded, so the user cannot
    // tick them. A ticked box does not mean that a connection is open now.
    cb_gdb1->setEnabled(false);
    cb_gdb2->setEnabled(false);
    Label2 = named(new QLabel(QStringLiteral(" Tábla:"), central), "Label2");
    cb_tablak = named(new QComboBox(central), "cb_tablak");
    cb_tablak->setEditable(true);
    cb_tablak->setInsertPolicy(QComboBox::InsertAlphabetically);
    cb_exact =
        named(new QCheckBox(tr("Exact: also delete rows only in the 2nd table and write NULLs"), central),
              "cb_exact");
    Memo1 = named(new QPlainTextEdit(central), "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    Pb1 = named(new QProgressBar(central), "Pb1");
    grid->addWidget(sb_opengdb1, 0, 0);
    grid->addWidget(e1, 0, 1);
    grid->addWidget(cb_gdb1, 0, 2);
    grid->addWidget(sb_opengdb2, 1, 0);
    grid->addWidget(e2, 1, 1);
    grid->addWidget(cb_gdb2, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(cb_tablak, 2, 1, 1, 2);
    grid->addWidget(cb_exact, 3, 1, 1, 2);
    grid->addWidget(Memo1, 4, 0, 1, 3);
    grid->addWidget(Pb1, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    setCentralWidget(central);
    resize(760, 520);

    QMenu* run = menuBar()->addMenu(QStringLiteral("Összehasonlítás"));
    run->setObjectName(QStringLiteral("Osszehasonlitas"));
    Compare = named(run->addAction(QStringLiteral("Indul")), "Compare");
    saveresult = named(run->addAction(QStringLiteral("Eredmény mentése")), "saveresult");
    close1 = named(menuBar()->addAction(QStringLiteral("Vissza")), "close1");

    connect(Compare, &QAction::triggered, this, guarded(this, [this] { CompareClick(); }));
    connect(saveresult, &QAction::triggered, this, guarded(this, [this] { saveresultClick(); }));
    connect(close1, &QAction::triggered, this, [this] { close(); });
    connect(sb_opengdb1, &QPushButton::clicked, this, guarded(this, [this] { sb_opengdb1Click(); }));
    connect(sb_opengdb2, &QPushButton::clicked, this, guarded(this, [this] { sb_opengdb2Click(); }));
    // editingFinished comes on Enter and again when the field loses focus; pathEdited ignores a
    // path it already holds.
    connect(e1, &QLineEdit::editingFinished, this, guarded(this, [this] { pathEdited(true); }));
    connect(e2, &QLineEdit::editingFinished, this, guarded(this, [this] { pathEdited(false); }));
}

TcompareFm::~TcompareFm() {
    detach();
    Session::instance().unregisterConnection(&db1);
    Session::instance().unregisterConnection(&db2);
}

void TcompareFm::showEvent(QShowEvent* event) {
    // Saving becomes possible only after a comparison has run to its end, see CompareClick.
    saveresult->setEnabled(false);
    QMainWindow::showEvent(event);
}

void TcompareFm::closeEvent(QCloseEvent* event) {
    if (m_running) { // the run reads through both connections
        event->ignore();
        return;
    }
    detach();
    cb_gdb1->setChecked(false);
    cb_gdb2->setChecked(false);
    QMainWindow::closeEvent(event);
}

// Opens db on fileName, closing it first if it is connected, since the parameters below are for a
// new connection. An AppError from open() counts as a plain failure: the user sees the failure
// text and the caller gets false. Other exceptions pass through.
bool TcompareFm::connectDatabase(Connection& db, const QString& fileName, const QString& failure) {
    if (db.connected())
        db.close();
    db.setAliasName(QString());
    db.setDriverName(QStringLiteral("INTRBASE"));
    db.setLoginPrompt(false);
    db.setParams({QStringLiteral("SERVER NAME=") + fileName, QStringLiteral("USER NAME=sysdba"),
                  QStringLiteral("PASSWORD=") + Session::instance().settings().ibDefaultPassword});
    bool ok = false;
    try {
        ok = db.open();
    } catch (const AppError&) {
        ok = false;
    }
    if (!ok)
        ui().information(failure);
    return ok;
}

// Closes both connections, whichever are open. The try stands inside the loop so that trouble with
// db1 does not keep db2 from being closed.
void TcompareFm::detach() {
    for (Connection* db : {&db1, &db2}) {
        try {
            db->close();
        } catch (...) {
            // Called on the way out of a run, also from destructors: a connection that cannot
            // even close cleanly has let go of the file all the same.
        }
    }
}

bool TcompareFm::ConnectMainDatabase(const QString& fileName) {
    const bool ok =
        connectDatabase(db1, fileName, QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz."));
    cb_gdb1->setChecked(ok);
    if (ok) {
        // The guard closes the database after the table list is read, also when fillTables throws.
        struct Detach {
            TcompareFm& w;
            ~Detach() { w.detach(); }
        } detachAtEnd{*this};
        fillTables();
    }
    return ok;
}

bool TcompareFm::ConnectSecondDatabase(const QString& fileName) {
    // No second database chosen is not an error, so there is no message, just a cleared box.
    if (fileName.isEmpty()) {
        cb_gdb2->setChecked(false);
        return false;
    }
    const bool ok =
        connectDatabase(db2, fileName, QStringLiteral("Nem sikerült kapcsolódni a 2. adatbázishoz."));
    cb_gdb2->setChecked(ok);
    detach();
    return ok;
}

void TcompareFm::pathEdited(bool main) {
    const QString path = (main ? e1 : e2)->text().trimmed();
    if (m_running || path.isEmpty() || path == (main ? m_path1 : m_path2))
        return;
    (main ? m_path1 : m_path2) = path;
    if (main)
        ConnectMainDatabase(path);
    else
        ConnectSecondDatabase(path);
}

// Needs db1 to be open, because the query finds its connection by that name. ConnectMainDatabase
// calls it between connecting and detaching.
void TcompareFm::fillTables() {
    cb_tablak->clear();
    cb_tablak->setEditText(QString());
    Query q(QStringLiteral("q_tmp1"), QStringLiteral("db1"));
    q.setTrimFixedChar(true);
    q.setSql(catalogQuery(QStringLiteral("Compare.q_IBrelations")));
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << catalogText(q.field(0)->asString());
    names.sort();
    cb_tablak->addItems(names);
    // Adding items to an empty combo box makes the first one current. Without this reset, a
    // comparison could start on a table nobody chose.
    cb_tablak->setCurrentIndex(-1);
    cb_tablak->setEditText(QString());
}

void TcompareFm::chooseFile(bool main) {
    Interaction::FileDialog d;
    d.title = main ? QStringLiteral("Adja meg a megnyitandó fő Interbase adatbázis nevét!")
                   : QStringLiteral("Adja meg a megnyitandó másik Interbase adatbázis nevét!");
    d.filter = kDatabaseFilter;
    d.defaultExtension = QStringLiteral("GDB");
    d.fileName = main ? m_path1 : m_path2;
    const std::optional<QString> file = ui().openFile(d);
    // Cancelling, or picking the path already held, changes nothing and does not reconnect.
    if (!file || *file == (main ? m_path1 : m_path2))
        return;
    (main ? m_path1 : m_path2) = *file;
    (main ? e1 : e2)->setText(*file);
    if (main)
        ConnectMainDatabase(*file);
    else
        ConnectSecondDatabase(*file);
}

void TcompareFm::sb_opengdb1Click() {
    chooseFile(true);
}
void TcompareFm::sb_opengdb2Click() {
    chooseFile(false);
}

// Locks the inputs for the length of a run and releases them afterwards; m_running also makes
// closeEvent, pathEdited and CompareClick turn requests away.
void TcompareFm::setRunning(bool on) {
    m_running = on;
    for (QWidget* w : {static_cast<QWidget*>(sb_opengdb1), static_cast<QWidget*>(sb_opengdb2),
                       static_cast<QWidget*>(cb_tablak), static_cast<QWidget*>(e1), static_cast<QWidget*>(e2),
                       static_cast<QWidget*>(cb_exact)})
        w->setEnabled(!on);
    Compare->setEnabled(!on);
    close1->setEnabled(!on);
    // Starting a run disables saving, and ending one keeps the state found then. So the action
    // comes back only if CompareClick enabled it before the run was released; after an exception
    // it stays disabled.
    saveresult->setEnabled(!on && saveresult->isEnabled());
}

void TcompareFm::CompareClick() {
    if (m_running)
        return;
    Memo1->clear();
    // Both databases are let go when the run ends, however it ends.
    struct Detach {
        TcompareFm& w;
        ~Detach() { w.detach(); }
    } detachAtEnd{*this};
    const bool main =
        connectDatabase(db1, m_path1, QStringLiteral("Nem sikerült kapcsolódni a fő adatbázishoz."));
    cb_gdb1->setChecked(main);
    if (!main)
        return;
    // An empty path stops at the first operand: the run ends without a connection attempt or a
    // message.
    const bool second =
        !m_path2.isEmpty() &&
        connectDatabase(db2, m_path2, QStringLiteral("Nem sikerült kapcsolódni a 2. adatbázishoz."));
    cb_gdb2->setChecked(second);
    if (!second)
        return;
    const QString table = cb_tablak->currentText();
    if (table.trimmed().isEmpty()) {
        ui().information(QStringLiteral("Válassza ki az összehasonlítani kívánt táblát."));
        return;
    }
    // Created only after the checks have passed, so the early returns above never lock the window.
    // Its destructor unlocks the window even if CompareTables throws; otherwise closeEvent would
    // go on refusing. Being declared later than detachAtEnd, it is destroyed first.
    struct Running {
        TcompareFm& w;
        explicit Running(TcompareFm& f) : w(f) { w.setRunning(true); }
        ~Running() { w.setRunning(false); }
    } running(*this);
    WindowSink sink(*this);
    CompareOptions options;
    options.exact = cb_exact->isChecked();
    CompareTables({table}, sink, options, db1.name(), db2.name());
    // Must come before running is destroyed, because setRunning(false) keeps the action enabled
    // only if it already is. Not reached when CompareTables throws.
    saveresult->setEnabled(true);
}

void TcompareFm::saveresultClick() {
    Interaction::FileDialog d;
    d.title = QStringLiteral("Adja meg az SQL parancsfile nevét!");
    d.filter = QStringLiteral("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    const std::optional<QString> file = ui().saveFile(d);
    if (!file)
        return;
    // The memo's text has a single LF between its lines, so the split gives back one entry per
    // memo line. The result tells whether the script was written in UTF-8 instead of the default
    // encoding, which the second message then explains.
    const bool utf8 = writeGeneratedScript(*file, Memo1->toPlainText().split(QLatin1Char('\n')));
    ui().information(QStringLiteral("Az eredmény mentve a ") + *file + QStringLiteral(" file-ba"));
    if (utf8)
        ui().information(tr("%1 was written in UTF-8: %2 cannot hold all of its names and texts.")
                             .arg(*file, defaultTextEncoding()));
}
