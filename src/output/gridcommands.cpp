/*
 * Ties the main window's buttons, menu actions, search box and grid clicks to the commands on the
 * current result. The constructor makes the connections through guarded handlers, so a button and
 * its menu action end in the same method. The listing and export commands first pass
 * exportableResult, which checks that the grid really shows rows of q_sql. Locate and the memo
 * display work on the query's current record instead: Locate moves it, and Showmemo reads it.
 */
#include "output/gridcommands.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "output/export.h"
#include "output/progressbar.h"
#include "output/querymodel.h"
#include "output/resultops.h"
#include "output/rtfview.h"
#include "schema/datascript.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
// Zero-based index of the pc_result page that holds m_memo; it must follow any reordering of the
// tabs.
constexpr int memoPage = 2;
}

GridCommands::GridCommands(const GridControls& controls, QWidget* window)
    : QObject(window), c(controls), m_window(window) {
    // A control left null in GridControls is skipped, so a window may offer just some of the
    // commands. The member pointer is copied into each lambda as h, since the handler runs long
    // after the loop has ended.
    const std::pair<QToolButton*, void (GridCommands::*)()> buttons[] = {
        {c.sb_lista, &GridCommands::ListClick},
        {c.sb_savetable, &GridCommands::SaveasTableClick},
        {c.sb_saveexcel, &GridCommands::SaveforExcelClick}};
    for (const auto& [button, handler] : buttons) {
        if (!button)
            continue;
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, this, guarded(this, [this, h = handler] { (this->*h)(); }));
    }
    const std::pair<QAction*, void (GridCommands::*)()> actions[] = {
        {c.List, &GridCommands::ListClick},
        {c.SaveasTable, &GridCommands::SaveasTableClick},
        {c.SaveforExcel, &GridCommands::SaveforExcelClick},
        {c.SavetoCommandarea, &GridCommands::SavetoCommandareaClick}};
    for (const auto& [action, handler] : actions) {
        if (!action)
            continue;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, guarded(this, [this, h = handler] { (this->*h)(); }));
    }
    if (c.e_keres) {
        c.e_keres->setEnabled(true);
        connect(c.e_keres, &QLineEdit::textChanged, this, guarded(this, [this] { e_keresChange(); }));
    }
    // Picking another field forgets the reported name, so a missing field is reported again if the
    // user returns to it.
    if (c.cb_mezok)
        connect(c.cb_mezok, &QListWidget::currentRowChanged, this, [this] { m_missingField.clear(); });
    if (c.DBGrid1) {
        auto show = guarded(this, [this](const QModelIndex& i) { Showmemo(i.column()); });
        connect(c.DBGrid1, &QTableView::clicked, this, show);
        connect(c.DBGrid1, &QTableView::doubleClicked, this, show);
    }
}

// Without a ds_grid model, an active q_sql alone counts as shown.
bool GridCommands::gridShowsResult() const {
    return c.q_sql->active() && (!c.ds_grid || c.ds_grid->query() == c.q_sql);
}

bool GridCommands::resultHoldsRows() const {
    return gridShowsResult() && c.q_sql->recordCount() > 0;
}

// The answer is false for a table file too; the message only explains why the command stops.
bool GridCommands::exportableResult() const {
    if (resultHoldsRows())
        return true;
    // The grid shows a table file opened directly: its rows are no query result, and a button
    // that does nothing would look broken.
    if (c.ds_grid && c.ds_grid->query() == nullptr && c.ds_grid->rowCount() > 0)
        ui().information(QCoreApplication::translate(
            "Output",
            "A közvetlenül megnyitott dBase tábla sorai nem exportálhatók innen. Nyissa meg a tábla mappáját "
            "STANDARD aliasként, és futtasson rá egy SELECT-et: annak eredménye minden formában menthető."));
    return false;
}

TRtfViewfm* GridCommands::viewer() {
    if (!m_viewer)
        m_viewer = new TRtfViewfm(m_window);
    return m_viewer;
}

void GridCommands::ListClick() {
    if (!exportableResult())
        return;
    TRtfViewfm* v = viewer();
    // The viewer is reused between previews, so query and title are set anew each time before it
    // is shown.
    v->Query = c.q_sql;
    v->Title = c.cb_tablak ? c.cb_tablak->currentText() : QString();
    v->showViewer();
}

void GridCommands::SaveasTableClick() {
    if (!exportableResult())
        return;
    ProgressBarSink progress(c.progress);
    ExportDataSet(*c.q_sql, c.e_sqlname ? c.e_sqlname->text() : QString(), &progress);
}

void GridCommands::SaveforExcelClick() {
    if (!exportableResult())
        return;
    c.q_sql->first();
    QString sheet = c.cb_tablak ? c.cb_tablak->currentText() : QString();
    // Covers both a missing table list and one with no text.
    if (sheet.isEmpty())
        sheet = QStringLiteral("Query");
    ProgressBarSink progress(c.progress);
    ExportToExcel({c.q_sql}, {sheet}, QString(), &progress); // asks for the name under the XLS filter
}

void GridCommands::SavetoCommandareaClick() {
    // Without rows there is no script, and the user's text stays.
    if (!exportableResult())
        return;
    // The limit itself passes without a question: 100000 rows go on, 100001 ask. Both questions
    // come before the text is built, so a refusal leaves the command area unchanged.
    const qsizetype rows = c.q_sql->recordCount();
    if (rows > commandAreaRowsWithoutAsking &&
        !ui().confirm(
            QStringLiteral("The result has %1 rows. Put all of them into the command area as INSERT "
                           "statements?")
                .arg(rows)))
        return;
    // The typed text may be hours of work: it goes only when the user says so.
    if (!c.m_parancs->toPlainText().trimmed().isEmpty() &&
        !ui().confirmDefaultNo(QCoreApplication::translate(
            "Output", "A parancs ablak nem üres. Lecseréli a szövegét az INSERT utasításokra?")))
        return;
    // A name typed by the user wins; otherwise the name is derived from the query's SQL text and
    // its own name.
    QString table = c.e_sqlname ? c.e_sqlname->text() : QString();
    if (table.isEmpty())
        table = dataScriptTableName(c.q_sql->sql(), c.q_sql->name());
    c.m_parancs->setPlainText(insertScriptText(*c.q_sql, table));
}

void GridCommands::e_keresChange() {
    Query& q = *c.q_sql;
    if (!q.active())
        return;
    const QString text = c.e_keres->text().trimmed();
    if (text.isEmpty()) {
        m_missingField.clear();
        q.first();
    } else {
        const bool picked = c.cb_mezok && c.cb_mezok->currentRow() >= 0 && c.cb_mezok->currentItem();
        const QString name = picked ? c.cb_mezok->currentItem()->text() : QString();
        // With no field picked the search runs on the first column; f is null if the picked name
        // is not in this result or the result has no columns.
        const Field* f = picked ? q.findField(name) : (q.fieldCount() > 0 ? q.field(0) : nullptr);
        if (!f) {
            if (!picked || m_missingField == name)
                return;
            // Said once, not on every keystroke.
            m_missingField = name;
            // Called for the error it raises about the unknown name. The name is stored
            // beforehand, so it is remembered even though the call leaves this method.
            q.fieldByName(name);
            return;
        }
        // A negative row means no value starts with the text; the current record and the grid
        // selection then stay where they were.
        const qsizetype row = locatePrefixRow(q, f->index(), text);
        if (row < 0)
            return;
        q.setRecNo(row);
    }
    // The record number fits the grid's rows only while the grid shows q_sql; with another data
    // set in it, the query moves but the selection does not.
    if (c.DBGrid1 && gridShowsResult() && q.recNo() >= 0)
        c.DBGrid1->selectRow(int(q.recNo()));
}

// Only the column comes from the click; the row is the query's current record. Columns of other
// types return before the page is switched, so clicking them leaves the tab and the memo text
// alone.
void GridCommands::Showmemo(int column) {
    Query& q = *c.q_sql;
    if (!gridShowsResult() || column < 0 || column >= q.fieldCount())
        return;
    const DataType t = q.field(column)->dataType();
    if (t != DataType::Blob && t != DataType::Memo && t != DataType::FmtMemo)
        return;
    c.pc_result->setCurrentIndex(memoPage);
    c.m_memo->clear();
    c.m_memo->setPlainText(q.recNo() >= 0 ? memoDisplayText(q, column, q.recNo()) : QString());
    // textCursor() returns a copy, so the move to the start takes effect only once it is set back.
    QTextCursor cursor = c.m_memo->textCursor();
    cursor.setPosition(0);
    c.m_memo->setTextCursor(cursor);
}
