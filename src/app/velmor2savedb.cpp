/*
 * Fills a page with a check list of tables and turns the ticked ones into INSERT scripts.
 * SavealltablesClick opens the page and arms Go; b_saveallClick then gathers the ticks, lets
 * planDataScripts choose the order, asks about files that exist, and reads table after table into
 * its script on a background thread. A run ends by hiding the option panel, so SavealltablesClick
 * has to come before the next one. The file dialog and the replace question share
 * m_confirmedSaveFile, which keeps the user from being asked twice about one file.
 */
#include "app/velmor2.h"

// The "Save database" page: data scripts of the ticked tables.

#include "app/velmor2widgets.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "schema/dataorder.h"
#include "schema/datascript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace velmor2ui;

QWidget* Tvelmor2fm::buildSaveDatabasePage() {
    auto* page = new QWidget(pc_command);
    page->setObjectName(QStringLiteral("ts_settings"));
    auto* h = new QHBoxLayout(page);
    p_saveall = named(new QWidget(page), "p_saveall");
    auto* v = new QVBoxLayout(p_saveall);
    v->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    b_savebrowse = named(new QPushButton(tr("Script file name"), p_saveall), "b_savebrowse");
    e_saveall = named(new QLineEdit(p_saveall), "e_saveall");
    e_saveall->setMinimumWidth(420); // room for a whole path
    fileRow->addWidget(b_savebrowse);
    fileRow->addWidget(e_saveall, 1);
    v->addLayout(fileRow);
    rb_1file = named(new QRadioButton(tr("1 file / all tables"), p_saveall), "rb_1file");
    rb_sokfile = named(new QRadioButton(tr("1 file / table"), p_saveall), "rb_sokfile");
    rb_1file->setChecked(true);
    cb_withdelete =
        named(new QCheckBox(QStringLiteral("include \"DELETE FROM\""), p_saveall), "cb_withdelete");
    cb_notmp = named(new QCheckBox(tr("ignore TMP* tables"), p_saveall), "cb_notmp");
    cb_overwrite = named(new QCheckBox(tr("overwrite existing file(s)"), p_saveall), "cb_overwrite");
    for (QCheckBox* c : {cb_withdelete, cb_notmp, cb_overwrite})
        c->setChecked(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{rb_1file, rb_sokfile, cb_withdelete, cb_notmp, cb_overwrite})
        v->addWidget(w);
    auto* buttons = new QHBoxLayout;
    b_selectall = named(new QPushButton(tr("Select all"), p_saveall), "b_selectall");
    b_selectnone = named(new QPushButton(tr("Select none"), p_saveall), "b_selectnone");
    b_saveall = named(new QPushButton(tr("Go"), p_saveall), "b_saveall");
    // Go stays disabled until SavealltablesClick enables it, and b_saveallClick disables it again
    // once a run begins.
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
    // The sort order decides which item is last, and b_saveallClick takes act_table from that item
    // after a full run.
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

void Tvelmor2fm::SavealltablesClick() {
    pc_command->setCurrentIndex(PageSaveDatabase);
    p_command->setEnabled(true);
    p_saveall->setVisible(true);
    b_saveall->setEnabled(true);
}

// Cancelling the dialog leaves both the typed path and m_confirmedSaveFile as they were. An empty
// field is offered a name derived from db_name; otherwise the typed text, untrimmed, is the
// starting point.
void Tvelmor2fm::b_savebrowseClick() {
    Interaction::FileDialog d;
    d.title = tr("Kérem adja meg a tárolás helyét!");
    d.filter = tr("SQL files (*.sql)|*.SQL");
    d.defaultExtension = QStringLiteral("SQL");
    d.fileName = e_saveall->text().trimmed().isEmpty() ? proposedScriptName(db_name) : e_saveall->text();
    if (const auto file = ui().saveFile(d)) {
        e_saveall->setText(*file);
        m_confirmedSaveFile = *file; // the dialog asked before choosing an existing file
    }
}

void Tvelmor2fm::b_selectallClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Checked);
    // Runs after the loop because it unticks the TMP rows that the loop has just ticked. With the
    // option off the call is skipped and those rows stay ticked.
    if (cb_notmp->isChecked())
        cb_notmpClick();
}

void Tvelmor2fm::b_selectnoneClick() {
    for (int i = 0; i < cb_selecttable->count(); ++i)
        cb_selecttable->item(i)->setCheckState(Qt::Unchecked);
}

// Sets the TMP rows both ways: unticked while the option is on, ticked while it is off, whatever
// the user had set by hand on them. Other rows keep their state. The prefix test is
// case-sensitive, so TMPLOG matches and tmplog does not.
void Tvelmor2fm::cb_notmpClick() {
    const Qt::CheckState state = cb_notmp->isChecked() ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < cb_selecttable->count(); ++i)
        if (cb_selecttable->item(i)->text().left(3) == QLatin1String("TMP"))
            cb_selecttable->item(i)->setCheckState(state);
}

namespace {
// Rows asked for per chunk. A larger value holds more rows in memory at once, a smaller one opens
// the script more often for appending.
constexpr qsizetype saveChunkRows = 10000;

// Zero takes the plural form, so an empty run reads "0 rows".
QString plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
} // namespace

QString proposedScriptName(const QString& dbName) {
    // A file or server path gives its file's name; an alias is a name already.
    QString name = dbName.trimmed();
    // lastIndexOf gives -1 for a missing character, so cut is negative just when the name has
    // neither separator. Then it is an alias and keeps its dots: "sales.v2" becomes
    // "sales.v2.SQL", while "host:/data/shop.fdb" becomes "shop.SQL".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char(':')));
    if (cut >= 0) {
        name = name.mid(cut + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Greater than zero rather than zero or more, so that a file name starting with its single
        // dot is not cut to nothing.
        if (dot > 0)
            name.truncate(dot);
    }
    return name.isEmpty() ? QString() : name + QStringLiteral(".SQL");
}

// Returns true when nothing would be lost: no target exists, or the one that does was already
// confirmed in the file dialog. The comparison is on the exact text, so a path edited after the
// dialog is asked about again.
bool Tvelmor2fm::confirmReplacing(const QStringList& targets) {
    QStringList existing;
    for (const QString& f : targets)
        if (QFileInfo::exists(f) && f != m_confirmedSaveFile)
            existing << f;
    if (existing.isEmpty())
        return true;
    // Ten names at most keep the question readable when each table has its own file: 13 existing
    // files give ten names and "... (3 more)".
    const qsizetype shown = std::min<qsizetype>(existing.size(), 10);
    QString list = existing.mid(0, shown).join(QLatin1Char('\n'));
    if (existing.size() > shown)
        list += tr("\n... (%1 more)").arg(existing.size() - shown);
    return ui().confirmDefaultNo(
        QCoreApplication::translate("Tvelmor2fm",
                                    "These files exist and will be replaced:\n%1\n\nReplace them?")
            .arg(list));
}

void Tvelmor2fm::b_saveallClick() {
    if (e_saveall->text().trimmed().isEmpty()) {
        b_savebrowse->setFocus();
        return;
    }
    const QString file = e_saveall->text();
    // Cuts the four characters of the extension to get the stem for one file per table: "shop.SQL"
    // gives "shop_", and table ORDERS then goes to "shop_ORDERS.sql".
    const QString base = file.left(file.size() - 4) + QLatin1Char('_');
    const bool oneFile = rb_1file->isChecked();
    const bool overwrite = cb_overwrite->isChecked();
    auto targetOf = [&](const QString& table) {
        return oneFile ? file : base + table + QStringLiteral(".sql");
    };
    // A Firebird table named in small letters or with blanks is read and written under its own
    // name; the upper-cased one would be another table.
    const bool firebird = driver_name == QLatin1String("INTRBASE");
    QStringList ticked;
    for (int i = 0; i < cb_selecttable->count(); ++i)
        if (cb_selecttable->item(i)->checkState() == Qt::Checked)
            ticked << (firebird ? cb_selecttable->item(i)->text()
                                : cb_selecttable->item(i)->text().toUpper());
    // Referenced tables first, so that the script loads with the foreign keys in force.
    const DataScriptPlan plan = planDataScripts(ticked, firebird);
    const bool withDelete = cb_withdelete->isChecked();
    // One file deletes every table first, children before parents; its head comes once.
    const QStringList firstHead = oneFile && withDelete ? plan.headWithDeletes() : plan.head;
    // With one file the deletes come in firstHead, ahead of the first table's rows; with a file
    // per table each script has to carry its own.
    const bool deletePerTable = withDelete && !oneFile;
    // Kept apart from fileStarted because an appending run treats the file as started from the
    // beginning, yet its head still has to be written once.
    bool headWritten = false;
    // Asked before any control or counter changes, so answering No leaves the page ready for
    // another try. In one-file mode all tables map to the same target, and the contains test
    // reduces them to one entry. Without overwrite the scripts are appended to, so there is
    // nothing to confirm.
    if (overwrite) {
        QStringList targets;
        for (const QString& t : ticked)
            if (!targets.contains(targetOf(t.toUpper())))
                targets << targetOf(t.toUpper());
        if (!confirmReplacing(targets))
            return;
    }
    b_saveall->setEnabled(false);
    const BusyScope busy(this);
    // Clears a Halt left from an earlier run, which would otherwise stop this one at its first
    // table.
    halt_flag = false;
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // position.
    Gauge1->setRange(0, std::max<int>(1, int(ticked.size())));
    Gauge1->setValue(0);
    Gauge1->setVisible(true);
    // True from the start when appending. When overwriting, it turns true after the first table
    // with rows, so that table replaces the old file and later ones add to it.
    bool fileStarted = !overwrite;
    qint64 totalRows = 0;
    int tablesWritten = 0;
    QStringList files;
    QString stopped; // why the run ended early
    for (const QString& table : plan.tables) {
        if (!stopped.isEmpty())
            break;
        act_table = table.toUpper();
        if (halt_flag) {
            stopped = QStringLiteral("halted");
            break;
        }
        const QString target = targetOf(act_table);
        const QString fromName = firebird ? sqlName(table) : table;
        // In one-file mode the head goes with each table until one has actually written rows;
        // separate files each get the plain head.
        const QStringList head = oneFile ? (headWritten ? QStringList() : firstHead) : plan.head;
        ++counters.total;
        const qint32 number = counters.total;
        const QString start = logTime();
        // Text for the logs, with a closing semicolon; the query itself is sent without one.
        const QStringList statement{QStringLiteral("Select *"),
                                    QStringLiteral("From ") + fromName + QLatin1Char(';')};
        // Each table is read in chunks straight into its script, so a table of millions of rows
        // needs no more memory than a small one.
        Query q(QStringLiteral("q_saveall"));
        q.setParamCheck(false);
        q.setSql(QStringList{QStringLiteral("Select *"), QStringLiteral("From ") + fromName});
        qint64 rows = 0;
        const bool append = oneFile ? fileStarted : !overwrite;
        try {
            runStatementInBackground([&] {
                // Called once per chunk, and rows == 0 marks the first. That chunk brings the head
                // and the DELETE and may replace the file; later ones append bare rows. With 25000
                // rows in full chunks, rows is 0, 10000 and 20000 on entry.
                q.openChunked(saveChunkRows, [&] {
                    WriteInsertScript(q, target, table, deletePerTable && rows == 0, append || rows > 0,
                                      rows == 0 ? head : QStringList());
                    // Has to follow the write, since the arguments above test the count before
                    // this chunk.
                    rows += q.recordCount();
                });
            });
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // halt_flag tells a cancelled read from a real failure, as both arrive here as
            // exceptions.
            if (halt_flag) {
                err_lines = {QStringLiteral("/* Cancelled by Halt; %1 holds only part of %2 */")
                                 .arg(target, act_table)};
                stopped = QStringLiteral("halted");
            } else {
                ReportError(this, error);
                stopped = tr("stopped by an error");
            }
            if (!cb_history->isChecked())
                m_error->clear();
            m_error->appendPlainText(
                (QStringList{QStringLiteral("/* #%1. command */").arg(number)} + statement + err_lines)
                    .join(QLatin1Char('\n')));
            pc_result->setCurrentIndex(1);
            ++counters.error;
            showCounters();
            // Chunks written before the stop are in the file, so the summary counts their rows and
            // names the file, though tablesWritten leaves the table out.
            if (rows > 0 && !files.contains(target))
                files << target;
            totalRows += rows;
            break;
        }
        // An empty table leaves fileStarted and headWritten alone, so the next table with rows
        // still creates the file and brings the head.
        if (rows > 0) {
            fileStarted = true;
            headWritten = true;
            ++tablesWritten;
            totalRows += rows;
            if (!files.contains(target))
                files << target;
        }
        const QString rowsText = QString::number(rows);
        QStringList entry{QStringLiteral("/* #%1. command, start: %2 */").arg(number).arg(start)};
        entry << statement
              << QStringLiteral("/* ") + rowsText + QStringLiteral(" rows selected, end:  ") + logTime() +
                     QStringLiteral(" */");
        entry << (rows > 0 ? QStringLiteral("/* %1 written to %2 */").arg(plural(rows, "row", "rows"), target)
                           : QStringLiteral("/* no rows: nothing written */"));
        if (!cb_history->isChecked())
            m_archiv->clear();
        m_archiv->appendPlainText(entry.join(QLatin1Char('\n')));
        pc_result->setCurrentIndex(0);
        l_db->setText(rowsText);
        ++counters.done;
        counters.actual = counters.total;
        showCounters();
        Gauge1->setValue(Gauge1->value() + 1);
    }
    if (stopped.isEmpty() && cb_selecttable->count() > 0) // where a run down the list leaves it
        act_table = cb_selecttable->item(cb_selecttable->count() - 1)->text().toUpper();
    Gauge1->setVisible(false);
    // A single file is named, several are counted: "3 tables, 120 rows written to 3 files".
    QString summary = QStringLiteral("/* Save database: %1, %2 written to %3")
                          .arg(plural(tablesWritten, "table", "tables"), plural(totalRows, "row", "rows"),
                               files.size() == 1 ? files.first() : plural(files.size(), "file", "files"));
    if (!stopped.isEmpty())
        summary += QStringLiteral("; ") + stopped;
    m_archiv->appendPlainText(summary + QStringLiteral(" */"));
    // After an error the Error log stays in front, although the summary goes to the other log.
    if (stopped.isEmpty())
        pc_result->setCurrentIndex(0);
    p_saveall->setVisible(false);
}
