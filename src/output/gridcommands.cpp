#include "output/gridcommands.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "output/export.h"
#include "output/progressbar.h"
#include "output/querymodel.h"
#include "output/rtfview.h"
#include "schema/datascript.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
constexpr int memoPage = 2;
constexpr qsizetype hexDumpBytes = 64 * 1024;

// How many leading characters of value equal those of folded (already case-folded).
qsizetype commonPrefix(QStringView value, const QString& folded) {
    qsizetype n = 0;
    const qsizetype limit = qMin(value.size(), folded.size());
    while (n < limit) {
        const QChar a = value[n];
        if (a != folded[n] && a.toCaseFolded() != folded[n])
            break;
        ++n;
    }
    return n;
}

// The same on UTF-8 bytes, without making a string of every row: ASCII is compared directly,
// the rest of the prefix decoded only when a row gets that far.
qsizetype commonPrefixUtf8(std::string_view value, const QString& folded) {
    qsizetype n = 0;
    size_t i = 0;
    while (n < folded.size() && i < value.size()) {
        const auto b = static_cast<unsigned char>(value[i]);
        if (b >= 0x80) {
            const size_t take = qMin(value.size() - i, size_t(folded.size() - n) * 4);
            const QString rest = QString::fromUtf8(value.data() + i, qsizetype(take));
            return n + commonPrefix(rest, folded.mid(n));
        }
        const char lower = (b >= 'A' && b <= 'Z') ? char(b + 32) : char(b);
        if (QChar(QLatin1Char(lower)) != folded[n])
            break;
        ++n;
        ++i;
    }
    return n;
}
} // namespace

qsizetype locatePrefixRow(const Query& q, int field, const QString& text) {
    const QString folded = text.toCaseFolded();
    const Field* f = q.field(field);
    const bool utf8 = isBytesKind(f->def().storeKind) && f->dataType() != DataType::Blob &&
                      f->dataType() != DataType::Bytes;
    qsizetype best = -1;
    qsizetype bestLength = 0;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        if (f->isNullAt(r))
            continue;
        const qsizetype n =
            utf8 ? commonPrefixUtf8(f->bytesAt(r), folded) : commonPrefix(f->displayTextAt(r), folded);
        if (n > bestLength) {
            bestLength = n;
            best = r;
            if (n == folded.size())
                break;
        }
    }
    return best;
}

QString insertScriptText(const Query& q, const QString& tableName) {
    QString out;
    QStringList names;
    QStringList values;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        names.clear();
        values.clear();
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field* f = q.field(i);
            if (f->isNullAt(r))
                continue;
            names << f->fieldName();
            values << dataScriptValue(*f, r);
        }
        for (const QString& line : insertStatementLines(tableName, names, values)) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            out += line;
        }
    }
    return out;
}

QString memoDisplayText(const Query& q, int field, qsizetype row) {
    const Field* f = q.field(field);
    if (f->isNullAt(row))
        return {};
    if (f->dataType() != DataType::Blob && f->dataType() != DataType::Bytes)
        return f->textAt(row);
    const std::string_view bytes = f->bytesAt(row);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError())
        return text;
    QString dump = QStringLiteral("(%1 bytes)\n").arg(bytes.size());
    const qsizetype shown = qMin<qsizetype>(qsizetype(bytes.size()), hexDumpBytes);
    for (qsizetype at = 0; at < shown; at += 16) {
        dump += QStringLiteral("%1 ").arg(at, 8, 16, QLatin1Char('0'));
        for (qsizetype k = at; k < qMin(at + 16, shown); ++k)
            dump += QStringLiteral(" %1").arg(static_cast<unsigned char>(bytes[size_t(k)]), 2, 16,
                                              QLatin1Char('0'));
        dump += QLatin1Char('\n');
    }
    return dump;
}

GridCommands::GridCommands(const GridControls& controls, QWidget* window)
    : QObject(window), c(controls), m_window(window) {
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
    if (c.cb_mezok)
        connect(c.cb_mezok, &QListWidget::currentRowChanged, this, [this] { m_missingField.clear(); });
    if (c.DBGrid1) {
        auto show = guarded(this, [this](const QModelIndex& i) { Showmemo(i.column()); });
        connect(c.DBGrid1, &QTableView::clicked, this, show);
        connect(c.DBGrid1, &QTableView::doubleClicked, this, show);
    }
}

bool GridCommands::gridShowsResult() const {
    return c.q_sql->active() && (!c.ds_grid || c.ds_grid->query() == c.q_sql);
}

bool GridCommands::resultHoldsRows() const {
    return gridShowsResult() && c.q_sql->recordCount() > 0;
}

TRtfViewfm* GridCommands::viewer() {
    if (!m_viewer)
        m_viewer = new TRtfViewfm(m_window);
    return m_viewer;
}

void GridCommands::ListClick() {
    if (!resultHoldsRows())
        return;
    TRtfViewfm* v = viewer();
    v->Query = c.q_sql;
    v->Title = c.cb_tablak ? c.cb_tablak->currentText() : QString();
    v->showViewer();
}

void GridCommands::SaveasTableClick() {
    if (!resultHoldsRows())
        return;
    ProgressBarSink progress(c.progress);
    ExportDataSet(*c.q_sql, c.e_sqlname ? c.e_sqlname->text() : QString(), &progress);
}

void GridCommands::SaveforExcelClick() {
    if (!resultHoldsRows())
        return;
    c.q_sql->first();
    QString sheet = c.cb_tablak ? c.cb_tablak->currentText() : QString();
    if (sheet.isEmpty())
        sheet = QStringLiteral("Query");
    ProgressBarSink progress(c.progress);
    ExportToExcel({c.q_sql}, {sheet}, QString(), &progress);
}

void GridCommands::SavetoCommandareaClick() {
    // Without rows there is no script, and the user's text stays.
    if (!resultHoldsRows())
        return;
    const qsizetype rows = c.q_sql->recordCount();
    if (rows > commandAreaRowsWithoutAsking &&
        !ui().confirm(
            QStringLiteral("The result has %1 rows. Put all of them into the command area as INSERT "
                           "statements?")
                .arg(rows)))
        return;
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
        const Field* f = picked ? q.findField(name) : (q.fieldCount() > 0 ? q.field(0) : nullptr);
        if (!f) {
            if (!picked || m_missingField == name)
                return;
            // Said once, not on every keystroke.
            m_missingField = name;
            q.fieldByName(name);
            return;
        }
        const qsizetype row = locatePrefixRow(q, f->index(), text);
        if (row < 0)
            return;
        q.setRecNo(row);
    }
    if (c.DBGrid1 && gridShowsResult() && q.recNo() >= 0)
        c.DBGrid1->selectRow(int(q.recNo()));
}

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
    QTextCursor cursor = c.m_memo->textCursor();
    cursor.setPosition(0);
    c.m_memo->setTextCursor(cursor);
}
