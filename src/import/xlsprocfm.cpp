/*
 * Runs the import window, from picking a file to viewing the result lists. Showing the window
 * fills its fields from params, and starting a run copies the file name back into params and hands
 * them to RunImport together with a Sink. The run happens inside the click handler, so the window
 * stays alive through the Sink, which buffers lines, writes them out in blocks and lets events
 * through from time to time. Because those events can reach this same window, m_running holds off
 * a second start and any closing until the run ends. Afterwards the list on the visible tab can be
 * previewed as a report or written to a file for the spreadsheet program.
 */
#include "import/xlsprocfm.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "common/textfile.h"
#include "import/sheetopen.h"
#include "output/export.h"
#include "output/textreport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// Returns the pointer it was given with its own type, so a widget can be made, named and stored in
// one expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Lines are left unwrapped so that each entry keeps to one row; visibleList() later takes the
// entries back by splitting the text at its line breaks.
QPlainTextEdit* listMemo(QWidget* parent, const char* name) {
    auto* m = named(new QPlainTextEdit(parent), name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}
} // namespace

// The lists grow by thousands of lines: they are appended in blocks, and the window repaints a
// few times a second rather than at every tenth row.
class TXLSprocfm::Sink : public ImportSink {
public:
    // The clock must run before the first processEvents(), because elapsed() has no defined value
    // on a timer that was not started.
    explicit Sink(TXLSprocfm* w) : w(w) { m_clock.start(); }
    // Writes out the last, partly filled block, so the lists are complete once the Sink is gone.
    ~Sink() override { flush(); }
    void clearErrors() override {
        // The buffer is emptied along with the memo; otherwise lines still waiting would turn up
        // again at the next flush.
        m_errors.clear();
        w->m_hiba->clear();
    }
    // Errors have no size limit of their own: they wait for the next timed flush, a full block of
    // done lines, a reported error or the end of the Sink.
    void appendError(const QString& line) override { m_errors << line; }
    void clearDone() override {
        m_done.clear();
        w->m_oke->clear();
    }
    void appendDone(const QString& line) override {
        m_done << line;
        // The 2000th waiting line triggers a flush, which writes both lists and starts the count
        // from zero again.
        if (m_done.size() >= 2000)
            flush();
    }
    // With the bar's maximum of 100, a fraction of 0.375 gives 37, as the cast drops the rest.
    void progress(double fraction) override { w->pb1->setValue(int(fraction * w->pb1->maximum())); }
    void processEvents() override {
        // Calls that come within 100 ms of the last pass cost only this check, so the run may call
        // as often as it likes.
        if (m_clock.elapsed() < 100)
            return;
        // Flushing first lets the repaint in this pass show the newest lines.
        flush();
        QCoreApplication::processEvents();
        // Restarted after the events, so that time spent on them does not count towards the next
        // interval.
        m_clock.restart();
    }
    void reportError(std::exception_ptr error) override {
        // Brings the lists up to date before the error is reported.
        flush();
        reportEscapedError(w, error);
    }
    void flush() {
        // An empty list is skipped because appending an empty text could add a blank line. The
        // join puts breaks only between lines, since appendPlainText() starts a new paragraph
        // itself.
        if (!m_errors.isEmpty())
            w->m_hiba->appendPlainText(m_errors.join(QLatin1Char('\n')));
        if (!m_done.isEmpty())
            w->m_oke->appendPlainText(m_done.join(QLatin1Char('\n')));
        m_errors.clear();
        m_done.clear();
    }

private:
    // Not owned; the window outlives the Sink, which lives only inside b_indulClick().
    TXLSprocfm* w;
    QStringList m_errors, m_done;
    QElapsedTimer m_clock;
};

// Builds the window in code; the widgets belong to their Qt parents, so the destructor does not
// delete them. The opener and showInSpreadsheet get defaults here and are public, so a caller can
// replace them before a run.
TXLSprocfm::TXLSprocfm(QWidget* parent)
    : QDialog(parent), opener(defaultSheetOpener()), showInSpreadsheet(OpenInExcel) {
    setObjectName(QStringLiteral("XLSprocfm"));
    setWindowTitle(tr("Táblázat betöltése"));
    resize(760, 520);
    auto* v = new QVBoxLayout(this);

    Panel3 = named(new QWidget(this), "Panel3");
    auto* buttons = new QHBoxLayout(Panel3);
    b_indul = named(new QPushButton(QCoreApplication::translate("Import", "Indul"), Panel3), "b_indul");
    b_hibalista = named(new QPushButton(QCoreApplication::translate("Import", "Nyomtatási kép"), Panel3),
                        "b_hibalista");
    b_excelnexoke =
        named(new QPushButton(QCoreApplication::translate("Import", "Megtekintés Excelben"), Panel3),
              "b_excelnexoke");
    b_vissza = named(new QPushButton(QCoreApplication::translate("Import", "Vissza"), Panel3), "b_vissza");
    for (QPushButton* b : {b_indul, b_hibalista, b_excelnexoke, b_vissza}) {
        // In a dialog, push buttons are auto-default, so Enter in the file name field would
        // otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    v->addWidget(Panel3);

    pc1 = named(new QTabWidget(this), "pc1");
    ts_beo = named(new QWidget(pc1), "ts_beo");
    ts_save = named(new QWidget(pc1), "ts_save");
    pc1->addTab(ts_beo, QCoreApplication::translate("Import", "Excel beolvasás"));
    pc1->addTab(ts_save, QCoreApplication::translate("Import", "Excel file tárolás"));
    auto* g = new QGridLayout(ts_beo);
    Label1 = named(new QLabel(QCoreApplication::translate("Import", " Excel file név"), ts_beo), "Label1");
    e_file = named(new QLineEdit(ts_beo), "e_file");
    b_talloz = named(new QPushButton(QCoreApplication::translate("Import", "Tallóz"), ts_beo), "b_talloz");
    b_talloz->setToolTip(QStringLiteral("browse"));
    b_talloz->setAutoDefault(false);
    Label2 = named(
        new QLabel(QCoreApplication::translate("Import", " Excel tábla  lap (sheet) sorszáma:"), ts_beo),
        "Label2");
    e_sheetx = named(new QLineEdit(ts_beo), "e_sheetx");
    // Limits only what is shown: setText() cuts a longer text, while the run takes params.SheetNo
    // itself.
    e_sheetx->setMaxLength(2);
    Label3 = named(new QLabel(QCoreApplication::translate("Import", "vagy megnevezése"), ts_beo), "Label3");
    e_sheetname = named(new QLineEdit(ts_beo), "e_sheetname");
    Label4 = named(new QLabel(QCoreApplication::translate("Import", " SQL tábla neve:"), ts_beo), "Label4");
    e_sqltabla = named(new QLineEdit(ts_beo), "e_sqltabla");
    // The run takes only the file name back from the window: the others only show what it uses.
    for (QLineEdit* e : {e_sheetx, e_sheetname, e_sqltabla})
        e->setReadOnly(true);
    g->addWidget(Label1, 0, 0);
    g->addWidget(e_file, 0, 1, 1, 3);
    g->addWidget(b_talloz, 0, 4);
    g->addWidget(Label2, 1, 0);
    g->addWidget(e_sheetx, 1, 1);
    g->addWidget(Label3, 1, 2);
    g->addWidget(e_sheetname, 1, 3);
    g->addWidget(Label4, 2, 0);
    g->addWidget(e_sqltabla, 2, 1, 1, 3);
    v->addWidget(pc1);

    pc2 = named(new QTabWidget(this), "pc2");
    TabSheet1 = named(new QWidget(pc2), "TabSheet1");
    TabSheet2 = named(new QWidget(pc2), "TabSheet2");
    m_hiba = listMemo(TabSheet1, "m_hiba");
    m_oke = listMemo(TabSheet2, "m_oke");
    (new QVBoxLayout(TabSheet1))->addWidget(m_hiba);
    (new QVBoxLayout(TabSheet2))->addWidget(m_oke);
    pc2->addTab(TabSheet1, QCoreApplication::translate("Import", "Hibalista"));
    pc2->addTab(TabSheet2, QCoreApplication::translate("Import", "Feldolgozott tételek"));
    v->addWidget(pc2, 1);

    pb1 = named(new QProgressBar(this), "pb1");
    // Sink::progress() scales by this maximum, so the range can change without touching it.
    pb1->setRange(0, 100);
    v->addWidget(pb1);

    connect(b_indul, &QPushButton::clicked, this, guarded(this, [this] { b_indulClick(); }));
    connect(b_hibalista, &QPushButton::clicked, this, guarded(this, [this] { b_hibalistaClick(); }));
    connect(b_excelnexoke, &QPushButton::clicked, this, guarded(this, [this] { b_excelnexokeClick(); }));
    connect(b_talloz, &QPushButton::clicked, this, guarded(this, [this] { b_tallozClick(); }));
    // Goes through closeEvent(), which refuses while a run is on.
    connect(b_vissza, &QPushButton::clicked, this, [this] { close(); });
}

// Removes only the list files written into the output folder; those in the temporary folder go
// with m_csvDir.
TXLSprocfm::~TXLSprocfm() {
    for (const QString& f : m_csvFiles)
        QFile::remove(f);
}

// Params must be filled before the window is shown, as the fields are loaded from them here. The
// lists are emptied too, so the two buttons that use them stay off until a run has given a result.
void TXLSprocfm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (pc1->currentIndex() == 0) {
        e_file->setText(params.FileName);
        e_sqltabla->setText(params.SqlTable);
        e_sheetx->setText(params.SheetNo);
        e_sheetname->setText(params.SheetName);
    }
    b_excelnexoke->setEnabled(false);
    b_hibalista->setEnabled(false);
    m_hiba->clear();
    m_oke->clear();
}

void TXLSprocfm::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore(); // the run uses this window's lists to the end
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject() without a close event, so the check in closeEvent() alone would let the
// window vanish in the middle of a run.
void TXLSprocfm::reject() {
    if (!m_running)
        QDialog::reject();
}

// Keeps the flag and the buttons in step. The flag does the guarding in the handlers; the disabled
// buttons show it to the user.
void TXLSprocfm::setRunning(bool on) {
    m_running = on;
    b_indul->setEnabled(!on);
    b_vissza->setEnabled(!on);
    b_talloz->setEnabled(!on);
}

void TXLSprocfm::b_tallozClick() {
    Interaction::FileDialog d;
    d.filter = QStringLiteral("XLSX|*.xlsx|XLS|*.xls");
    d.fileName = e_file->text();
    // A cancelled dialog leaves the field as it was. The choice reaches params only when the run
    // starts.
    if (const auto chosen = ui().openFile(d))
        e_file->setText(*chosen);
}

void TXLSprocfm::b_indulClick() {
    // Events handled during a run can lead back here, and a nested run would share the same lists
    // and parameters.
    if (m_running)
        return;
    b_excelnexoke->setEnabled(false);
    b_hibalista->setEnabled(false);
    if (pc1->currentWidget() != ts_beo)
        return;
    params.FileName = e_file->text();
    setRunning(true);
    // Resets the state on each way out, an exception from RunImport included; without it the
    // window could no longer be closed.
    struct Reset {
        TXLSprocfm* w;
        ~Reset() { w->setRunning(false); }
    } reset{this};
    {
        // The inner block ends the Sink, and so writes its last lines, before the list buttons are
        // enabled. If RunImport throws, m_outcome keeps its earlier value and those buttons stay
        // off.
        Sink sink(this);
        m_outcome = RunImport(params, TempTable, sink, opener);
    }
    // A run that began and then failed counts too, since its error list is what the user wants to
    // see.
    const bool listed = m_outcome.result != ImportResult::NotStarted;
    b_excelnexoke->setEnabled(listed);
    b_hibalista->setEnabled(listed);
}

// Any tab other than TabSheet2 means the error list. An empty memo gives one empty line, not an
// empty list.
QStringList TXLSprocfm::visibleList() const {
    const QPlainTextEdit* memo = pc2->currentWidget() == TabSheet2 ? m_oke : m_hiba;
    return memo->toPlainText().split(QLatin1Char('\n'));
}

void TXLSprocfm::b_hibalistaClick() {
    TqrTextNez report;
    report.QRMemo1 = visibleList();
    // Same test as in visibleList(), so that title and lines belong to the same list.
    report.reportTitle = pc2->currentWidget() == TabSheet2
                             ? QCoreApplication::translate("Import", "Feldolgozott tételek")
                             : QCoreApplication::translate("Import", "Beolvasási hibalista");
    report.fontPixelSize = 10;
    report.Preview();
}

void TXLSprocfm::b_excelnexokeClick() {
    // The spreadsheet program reads the file after this returns: it stays until the window goes.
    QString folder = params.OutDir.trimmed();
    if (folder.isEmpty()) {
        // Made at first use and kept, so later files share the folder and it lasts as long as the
        // window.
        if (!m_csvDir)
            m_csvDir = std::make_unique<QTemporaryDir>();
        folder = m_csvDir->path();
    }
    const QString file =
        QDir(folder).filePath(QStringLiteral("TMP_oke_") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) +
                              QStringLiteral(".CSV"));
    TextFileWriter out(file);
    for (const QString& line : visibleList())
        out.writeLine(line);
    // The file is committed before its path is passed on, so the other program does not open it
    // half written.
    out.commit();
    // Only files outside the temporary folder need to be remembered for the destructor.
    if (!params.OutDir.trimmed().isEmpty())
        m_csvFiles << file;
    showInSpreadsheet(file);
}
