/*
 * A modal dialog in which the user marks fields, sort order and conditions of a table, and which
 * runs, prints or exports the resulting SELECT. The state lives in m_core; the grid sg shows it,
 * and clicks and keys change the core first and then redraw through showRow or showGrid.
 * b_keszClick turns the core into statement text and parameters, and openResult runs the text in
 * m_sql through q_mazsola, which m_model shows in the lower table. prepare has to run before the
 * dialog is shown, because it loads the fields. The model must be detached whenever the query
 * closes, which closeResult takes care of.
 */
#include "framework/listbuilder.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "framework/tdm.h"
#include "output/export.h"
#include "output/querymodel.h"
#include "output/rtfview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The values index the header texts, the widths and the texts array in showRow, so a new column
// has to be added in all of them at the same position. ColName stays last of the real columns,
// since the width loop ends before it.
enum GridColumn { ColNo, ColLabel, ColMark, ColSort, ColConnective, ColCondition, ColName, ColumnCount };

// A function: the text is looked up in the language chosen at start.
QString captionPrefix() {
    return QCoreApplication::translate("Framework", "Feltételek szerinti szűrés :");
}
} // namespace

Ttorzsmazsolafm::Ttorzsmazsolafm(QWidget* parent) : QDialog(parent) {
    // The free function ShowListBuilder finds an existing dialog by this name; both places must
    // agree.
    setObjectName(QStringLiteral("torzsmazsolafm"));
    setWindowTitle(tr("Törzslista"));
    resize(760, 620);
    buildControls();
}

Ttorzsmazsolafm::~Ttorzsmazsolafm() {
    // The model is a child object that is deleted later, by the base class. It is detached from
    // the query here, while both still exist.
    closeResult();
}

// Auto-default is switched off because QDialog would otherwise let Enter press a button, and Enter
// is used for setting marks in the grid.
QPushButton* Ttorzsmazsolafm::addButton(const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

void Ttorzsmazsolafm::buildControls() {
    auto g = [this](auto f) { return guarded(this, f); };

    sg = new QTableWidget(0, ColumnCount, this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeaderLabels({QStringLiteral("No."),
                                   QCoreApplication::translate("Framework", "Mező név"),
                                   QCoreApplication::translate("Framework", "Kell?"), QStringLiteral("Sor."),
                                   QCoreApplication::translate("Framework", "és/vagy"),
                                   QCoreApplication::translate("Framework", "Feltétel"), QString()});
    sg->setColumnHidden(ColName, true);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setDefaultSectionSize(20);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers); // the cells show the core, clicks change it
    // One width for each visible column; the loop runs up to the hidden ColName and needs exactly
    // these six.
    const int widths[] = {30, 162, 40, 36, 52, 220};
    for (int c = 0; c < ColName; ++c)
        sg->setColumnWidth(c, widths[c]);
    sg->horizontalHeader()->setStretchLastSection(true);
    sg->installEventFilter(this); // the marks can be set from the keyboard as well
    connect(sg, &QTableWidget::cellClicked, this,
            g([this](int row, int column) { sgSelectCell(row, column); }));
    // Moving with the keyboard picks the row the condition buttons work on, without marking it.
    connect(sg, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // The row is -1 when the table has no current cell, for instance while it is being
        // emptied. Ignoring that and the label column keeps m_row at the last usable row.
        if (row >= 0 && row < int(m_core.fields.size()) && column != ColLabel) {
            m_row = row;
            m_column = column;
        }
    });

    b_indul = addButton("b_indul", QStringLiteral("Indul"),
                        QCoreApplication::translate("Framework", "Lekrérdezés indítása itt"));
    b_ujlekerdezes =
        addButton("b_ujlekerdezes", QCoreApplication::translate("Framework", "Új lekérdezés"),
                  QCoreApplication::translate("Framework", "Feltételek és kiválasztások törlése"));
    b_preview = addButton("b_preview", QCoreApplication::translate("Framework", "Nyomtatási kép"));
    b_tarolas = addButton("b_tarolas", QCoreApplication::translate("Framework", "Tárolás táblába"));
    b_result = addButton("b_result", QStringLiteral("?"));
    b_kesz = addButton("b_kesz", QStringLiteral("SQL"));
    b_where = addButton("b_where", QCoreApplication::translate("Framework", "&Feltétel megadása"));
    b_wheretorol = addButton("b_wheretorol", QCoreApplication::translate("Framework", "Feltétel &törlése"));
    b_wheremindtorol =
        addButton("b_wheremindtorol", QCoreApplication::translate("Framework", "Minden feltétel törlés"));
    B_feltetel = addButton("B_feltetel", QCoreApplication::translate("Framework", "&Befejez"));
    b_vissza = addButton("b_vissza", QCoreApplication::translate("Framework", "&Vissza (nincs feltétel)"));
    connect(b_indul, &QPushButton::clicked, this, g([this] { b_indulClick(); }));
    connect(b_ujlekerdezes, &QPushButton::clicked, this, g([this] { b_ujlekerdezesClick(); }));
    connect(b_preview, &QPushButton::clicked, this, g([this] { b_previewClick(); }));
    connect(b_tarolas, &QPushButton::clicked, this, g([this] { b_tarolasClick(); }));
    connect(b_result, &QPushButton::clicked, this, g([this] { b_resultClick(); }));
    connect(b_kesz, &QPushButton::clicked, this, g([this] { b_keszClick(); }));
    connect(b_where, &QPushButton::clicked, this, g([this] { b_whereClick(); }));
    connect(b_wheretorol, &QPushButton::clicked, this, g([this] { b_wheretorolClick(); }));
    connect(b_wheremindtorol, &QPushButton::clicked, this, g([this] { b_wheremindtorolClick(); }));
    connect(B_feltetel, &QPushButton::clicked, this, g([this] { B_feltetelClick(); }));
    connect(b_vissza, &QPushButton::clicked, this, g([this] { b_visszaClick(); }));

    // The condition editor, shown on "&Feltétel megadása".
    p_where = new QWidget(this);
    p_where->setObjectName(QStringLiteral("p_where"));
    lb_muv = new QListWidget(p_where);
    lb_muv->setObjectName(QStringLiteral("lb_muv"));
    // The item order has to match the values of ListOperator, because the list's row number is
    // converted directly to the operator.
    lb_muv->addItems(ListBuilderCore::OperatorItems());
    lb_muv->setMinimumWidth(200);
    connect(lb_muv, &QListWidget::currentRowChanged, this, [this] { operatorChanged(); });
    auto* Label5 = new QLabel(QCoreApplication::translate("Framework", "Érték"), p_where);
    Label5->setObjectName(QStringLiteral("Label5"));
    e_szuro = new QLineEdit(p_where);
    e_szuro->setObjectName(QStringLiteral("e_szuro"));
    l_tol = new QLabel(QCoreApplication::translate("Framework", "(-tól)"), p_where);
    l_tol->setObjectName(QStringLiteral("l_tol"));
    l_ig = new QLabel(QCoreApplication::translate("Framework", "Érték 2 (-ig)"), p_where);
    l_ig->setObjectName(QStringLiteral("l_ig"));
    e_ig = new QLineEdit(p_where);
    e_ig->setObjectName(QStringLiteral("e_ig"));
    b_distinct = new QPushButton(QStringLiteral("?"), p_where);
    b_distinct->setObjectName(QStringLiteral("b_distinct"));
    b_distinct->setToolTip(QCoreApplication::translate("Framework", "Különböző értékek"));
    b_distinct->setAutoDefault(false);
    cb_valaszt = new QComboBox(p_where);
    cb_valaszt->setObjectName(QStringLiteral("cb_valaszt"));
    cb_valaszt->setMinimumWidth(200);
    // The activated signal comes from a choice by the user and not from filling the list, so
    // loading the values leaves the typed text alone.
    connect(cb_valaszt, &QComboBox::activated, this,
            [this](int index) { e_szuro->setText(cb_valaszt->itemText(index)); });
    b_okfelt = new QPushButton(QCoreApplication::translate("Framework", "F&eltétel elfogadása"), p_where);
    b_okfelt->setObjectName(QStringLiteral("b_okfelt"));
    b_okfelt->setAutoDefault(false);
    b_megsem = new QPushButton(QCoreApplication::translate("Framework", "Mé&gsem"), p_where);
    b_megsem->setObjectName(QStringLiteral("b_megsem"));
    b_megsem->setAutoDefault(false);
    connect(b_distinct, &QPushButton::clicked, this, g([this] { b_distinctClick(); }));
    connect(b_okfelt, &QPushButton::clicked, this, g([this] { b_okfeltClick(); }));
    connect(b_megsem, &QPushButton::clicked, this, g([this] { b_megsemClick(); }));
    auto* whereLayout = new QGridLayout(p_where);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->addWidget(lb_muv, 0, 0, 5, 1);
    whereLayout->addWidget(Label5, 0, 1);
    whereLayout->addWidget(e_szuro, 0, 2);
    whereLayout->addWidget(l_tol, 0, 3);
    whereLayout->addWidget(b_distinct, 0, 4);
    whereLayout->addWidget(l_ig, 1, 1);
    whereLayout->addWidget(e_ig, 1, 2);
    whereLayout->addWidget(cb_valaszt, 2, 2, 1, 3);
    whereLayout->addWidget(b_okfelt, 3, 2);
    whereLayout->addWidget(b_megsem, 3, 3, 1, 2);
    whereLayout->setRowStretch(4, 1);
    whereLayout->setColumnStretch(2, 1);
    // The editor starts hidden; b_whereClick shows it, and accepting or cancelling hides it again.
    p_where->hide();

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {b_indul, b_ujlekerdezes, b_preview, b_tarolas, b_result, b_kesz, b_where,
                           b_wheretorol, b_wheremindtorol, B_feltetel, b_vissza})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* Label4 = new QLabel(QCoreApplication::translate("Framework", "A lista címsora:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    e_cim = new QLineEdit(this);
    e_cim->setObjectName(QStringLiteral("e_cim"));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(Label4);
    titleRow->addWidget(e_cim, 1);

    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("m_sql"));
    m_sql->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sql->setToolTip(QCoreApplication::translate("Framework", "SQL utasitás - csak halandók irjanak bele!"));
    m_sql->setMaximumHeight(110);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setToolTip(QCoreApplication::translate("Framework", "A lekérdezés eredménytáblája"));
    grid->verticalHeader()->setDefaultSectionSize(20);
    // closeResult uses the model without a null check, so it has to exist before anything can call
    // prepare or close the dialog.
    m_model = new QueryModel(this);
    grid->setModel(m_model);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(sg, 1);
    left->addWidget(p_where);
    left->addLayout(titleRow);
    left->addWidget(m_sql);
    topLayout->addLayout(left, 1);
    topLayout->addLayout(buttons);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(grid);
    // Additional height is shared 3 to 2 between the builder and the result table.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

// Copies one field of the core into its grid row. The row must exist in the core and in the table,
// which showGrid ensures by setting the row count first. Cells are created on first use and later
// just get new text. A sort number of 0 means unsorted and shows as blank; row 0 is numbered 1.
void Ttorzsmazsolafm::showRow(int row) {
    const ListField& f = m_core.fields[size_t(row)];
    const QString texts[] = {QString::number(row + 1),
                             f.label,
                             f.mark,
                             f.sortNumber > 0 ? QString::number(f.sortNumber) : QString(),
                             f.connective,
                             ListBuilderCore::ConditionText(f),
                             f.column};
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem* item = sg->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            if (c == ColLabel)
                item->setFlags(Qt::ItemIsEnabled); // the label is never selected
            if (c == ColMark || c == ColSort || c == ColConnective)
                item->setTextAlignment(Qt::AlignCenter);
            sg->setItem(row, c, item);
        }
        item->setText(texts[c]);
    }
    sg->item(row, ColCondition)->setToolTip(texts[ColCondition]);
}

void Ttorzsmazsolafm::showGrid() {
    // Changing the count drops surplus rows when the new table has fewer fields; missing cells are
    // created by showRow.
    sg->setRowCount(int(m_core.fields.size()));
    for (int r = 0; r < sg->rowCount(); ++r)
        showRow(r);
}

// For the table already loaded, the fields are not read again, so the user's earlier choices can
// carry over to the next showing. Another table first closes the old result and then replaces the
// fields and the selected row.
void Ttorzsmazsolafm::prepare(const QString& table) {
    // An empty name means that no table has been loaded yet, so the first call fills the fields in
    // any case.
    if (m_core.tableName.isEmpty() || m_core.tableName != table) {
        closeResult();
        m_core.FillFields(table);
        m_row = 0;
        m_column = 1;
    } else {
        m_core.RestartCounters();
    }
    showGrid();
    setWindowTitle(captionPrefix() + table);
    // The right is looked up at each showing, as the dialog is reused. It governs the button's
    // visibility alone: other buttons generate the statement through the same method.
    b_kesz->setVisible(Tdm::instance()->sessionRights.contains(QLatin1Char('W')));
    p_where->hide();
    cb_valaszt->hide();
    // Reset here so that closing the window by its frame counts as no acceptance.
    m_accepted = false;
}

// exec blocks until the dialog closes. After a true result, FieldsText, FilterText and OrderText
// hold what B_feltetelClick generated last.
bool Ttorzsmazsolafm::ShowListBuilder(const QString& table) {
    prepare(table);
    exec();
    return m_accepted;
}

// B_feltetelClick and b_visszaClick both end with close() and so pass through here. The viewers go
// first because they hold a pointer to q_mazsola; the base class then ends the exec loop.
void Ttorzsmazsolafm::closeEvent(QCloseEvent* event) {
    // A viewer over the closed result could only export nothing.
    for (TRtfViewfm* viewer : findChildren<TRtfViewfm*>(Qt::FindDirectChildrenOnly))
        viewer->close();
    closeResult();
    QDialog::closeEvent(event);
}

// The model lets go of the query before it is closed, so the table view cannot read rows from a
// closed one. Callers use it without asking whether a result is open.
void Ttorzsmazsolafm::closeResult() {
    m_model->setQuery(nullptr);
    q_mazsola.close();
}

// Common path for mouse clicks and for markKey. Every accepted cell becomes the row for the
// condition buttons; the mark, sort and connective columns also change the core. Clicks on the
// label leave the selection as it was.
void Ttorzsmazsolafm::sgSelectCell(int row, int column) {
    if (row < 0 || row >= int(m_core.fields.size()) || column == ColLabel)
        return;
    m_row = row;
    m_column = column;
    switch (column) {
    case ColMark:
        m_core.ToggleMark(row);
        showGrid(); // other marks may have moved
        break;
    case ColSort:
        m_core.ToggleSort(row);
        showGrid();
        break;
    case ColConnective:
        m_core.ToggleConnective(row);
        showRow(row);
        break;
    default:
        break;
    }
}

// Swallows the keys that markKey has handled; the others go on to the table, so the arrow keys
// still move the current cell. The cast is valid because the event type is tested before it.
bool Ttorzsmazsolafm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sg && event->type() == QEvent::KeyPress &&
        markKey(sg->currentRow(), sg->currentColumn(), static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up, even if nothing changes. The actual change is a toggle in
// sgSelectCell, so the present state has to be compared first: with sort number 2, "+" is consumed
// without effect, while "-" goes on to the toggle. The connective has no set or cleared state and
// accepts just Space and Enter.
bool Ttorzsmazsolafm::markKey(int row, int column, int key) {
    if (row < 0 || row >= int(m_core.fields.size()))
        return false;
    const ListField& f = m_core.fields[size_t(row)];
    const bool toggle = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool add = key == Qt::Key_Plus;
    const bool remove = key == Qt::Key_Minus;
    if (!toggle && !add && !remove)
        return false;
    // "+" only sets and "-" only clears, so pressing either twice does no harm.
    bool set = false;
    if (column == ColMark)
        set = !f.mark.trimmed().isEmpty();
    else if (column == ColSort)
        set = f.sortNumber > 0;
    else if (column != ColConnective || !toggle)
        return false;
    if ((add && set) || (remove && !set))
        return true;
    sgSelectCell(row, column);
    return true;
}

// Replaces whatever stands in m_sql, edits by hand included. The text is remembered so that
// openResult can tell later whether the user changed it, and the parameters stored here belong to
// exactly this text.
void Ttorzsmazsolafm::b_keszClick() {
    const ListStatement s = m_core.Generate();
    m_generatedText = s.lines.join(QLatin1Char('\n'));
    m_sql->setPlainText(m_generatedText);
    m_params = s.params;
    FieldsText = s.fieldsText;
    FilterText = s.filterText;
    OrderText = s.orderText;
}

// Returns true with the result open and shown, false when there is no text or the statement is
// refused.
bool Ttorzsmazsolafm::openResult() {
    // A statement the user has not touched follows the grid; one edited by hand is run as it
    // stands.
    if (m_sql->toPlainText().trimmed().isEmpty() || m_sql->toPlainText() == m_generatedText)
        b_keszClick();
    // Read again, since the generation above may have just replaced it. A statement edited by hand
    // runs with the parameters of the last generation, so its placeholders still have to fit them.
    const QString text = m_sql->toPlainText();
    if (text.trimmed().isEmpty())
        return false;
    // q_mazsola is reused for each run, so the previous result is released first. If the new
    // statement is refused, the result table stays empty.
    closeResult();
    if (!OpenReadingStatement(q_mazsola, text.split(QLatin1Char('\n')), m_params)) {
        ui().error(QCoreApplication::translate("Framework", "Csak lekérdezés (SELECT) futtatható."));
        return false;
    }
    // Handed over after the successful opening, so the model meets an open query.
    m_model->setQuery(&q_mazsola);
    return true;
}

void Ttorzsmazsolafm::b_indulClick() {
    openResult();
}

// The remembered text may stay as it is: openResult treats an empty m_sql as a request to generate
// from the grid.
void Ttorzsmazsolafm::b_ujlekerdezesClick() {
    closeResult();
    m_sql->clear();
    m_params.clear();
    e_cim->clear();
    m_core.NewQuery();
    showGrid();
}

void Ttorzsmazsolafm::b_previewClick() {
    // A result that is already open is used as it stands; the statement runs here just when none
    // is active.
    if (!q_mazsola.active() && !openResult())
        return;
    if (q_mazsola.isEmpty()) {
        ui().information(QCoreApplication::translate("Framework", "Nincs mit nyomtatni."));
        return;
    }
    auto* viewer = new TRtfViewfm(this);
    // Each click makes a new viewer that deletes itself on closing. As a direct child of the
    // dialog it is also found by closeEvent.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->Query = &q_mazsola;
    // Without a heading typed by the user the table name serves as the title.
    viewer->Title = e_cim->text().isEmpty() ? m_core.tableName : e_cim->text();
    viewer->showViewer();
}

void Ttorzsmazsolafm::b_tarolasClick() {
    // Same condition as for the preview: use the open result, or try to open one and give up
    // quietly if that fails, as openResult has already told the user about a refused statement.
    if (!q_mazsola.active() && !openResult())
        return;
    if (q_mazsola.isEmpty()) {
        ui().information(QCoreApplication::translate("Framework", "Nincs mit tárolni"));
        return;
    }
    ExportDataSet(q_mazsola, QString(), nullptr);
}

void Ttorzsmazsolafm::b_resultClick() {
    // Generated first, because FilterText and FieldsText otherwise describe the grid as it was at
    // the last generation.
    b_keszClick();
    ui().information(
        QCoreApplication::translate("Framework", "Megadott feltétel:\n") +
        (FilterText.isEmpty() ? QCoreApplication::translate("Framework", " * Nincs megadva feltétel *")
                              : FilterText) +
        QCoreApplication::translate("Framework", "\nKiválasztott mezők:\n") +
        (FieldsText.isEmpty() ? QCoreApplication::translate("Framework", " * Nincs kiválasztva mező *")
                              : FieldsText));
}

void Ttorzsmazsolafm::b_whereClick() {
    p_where->show();
    e_szuro->clear();
    lb_muv->setFocus();
    // Called directly because showing the panel does not change the list's row, so no signal would
    // adjust the second value's visibility.
    operatorChanged();
}

void Ttorzsmazsolafm::operatorChanged() {
    // Without a selected operator the row is -1, which counts as no range and hides the second
    // value.
    const bool range = lb_muv->currentRow() == int(ListOperator::Between);
    e_ig->setVisible(range);
    l_ig->setVisible(range);
    l_tol->setVisible(range);
}

void Ttorzsmazsolafm::b_distinctClick() {
    // With no fields loaded m_row is still 0 and would index past the end; the other condition
    // handlers for a single row test this as well.
    if (m_core.fields.empty())
        return;
    bool truncated = false;
    // At most kDistinctLimit values are requested. When the list was cut, the tooltip says so,
    // since the user could otherwise take it for complete.
    const QStringList values =
        m_core.DistinctValues(m_core.fields[size_t(m_row)].column, kDistinctLimit, &truncated);
    cb_valaszt->clear();
    cb_valaszt->addItems(values);
    // No entry is preselected, so the box does not suggest a value that e_szuro does not contain.
    cb_valaszt->setCurrentIndex(-1);
    cb_valaszt->setToolTip(
        truncated ? QCoreApplication::translate("Framework", "Az első %1 különböző érték").arg(kDistinctLimit)
                  : QString());
    cb_valaszt->show();
}

void Ttorzsmazsolafm::b_okfeltClick() {
    if (m_core.fields.empty())
        return;
    // Accepting without a chosen operator takes the first one. Converting -1 to ListOperator would
    // give a value outside the list.
    if (lb_muv->currentRow() < 0)
        lb_muv->setCurrentRow(0);
    ListCondition c;
    c.op = ListOperator(lb_muv->currentRow());
    c.value = e_szuro->text();
    // Filled whatever the operator is, although the input is visible just for Between.
    c.value2 = e_ig->text();
    m_core.AddCondition(m_row, c);
    showRow(m_row);
    p_where->hide();
    cb_valaszt->hide();
}

// Leaves the core untouched; the row keeps the conditions it had.
void Ttorzsmazsolafm::b_megsemClick() {
    p_where->hide();
    cb_valaszt->hide();
}

void Ttorzsmazsolafm::b_wheretorolClick() {
    if (m_core.fields.empty())
        return;
    m_core.ClearConditions(m_row);
    showRow(m_row);
}

void Ttorzsmazsolafm::b_wheremindtorolClick() {
    m_core.ClearAllConditions();
    // Conditions of several rows may have gone, so one row is not enough here.
    showGrid();
}

// Generating first fills the texts for the caller. m_sql is then emptied, so that the next run in
// this reused dialog starts from the grid and not from an old statement.
void Ttorzsmazsolafm::B_feltetelClick() {
    b_keszClick();
    m_sql->clear();
    m_accepted = true;
    close();
}

void Ttorzsmazsolafm::b_visszaClick() {
    m_accepted = false;
    close();
}

// Keeps one dialog per owner and reuses it, which is what lets prepare retain the choices for the
// same table. The owner must not be null, since its children are searched, and as the parent it
// deletes the dialog.
bool ShowListBuilder(const QString& table, QWidget* owner) {
    auto* builder =
        owner->findChild<Ttorzsmazsolafm*>(QStringLiteral("torzsmazsolafm"), Qt::FindDirectChildrenOnly);
    if (!builder)
        builder = new Ttorzsmazsolafm(owner);
    return builder->ShowListBuilder(table);
}
