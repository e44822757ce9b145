/*
 * Creates the widgets of the visual statement builder (four statement pages, a field panel and
 * quick-template labels) and ties them to the text rules of namespace builder. A typical click
 * handler reads the edits into line lists, lets a rule change them and writes the lists back, so
 * the edits themselves hold the statement between clicks. The current table and the stored
 * conditions live in the host's data, where record i must belong to entry i of the check-list.
 * buildCommand turns the showing page into command lines and then moves to the Command page.
 */
#include "builder/builderui.h"

#include "common/guard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace builder;

namespace {
// Returns the widget with its own type, so that a widget can be created, named and assigned in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Without wrapping, a line on screen is a line of the text, which matters because the rules work
// on lines. Tab moves to the next control instead of entering a tab character.
QPlainTextEdit* textEdit(QWidget* parent, const char* name) {
    auto* m = named(new QPlainTextEdit(parent), name);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setTabChangesFocus(true);
    return m;
}

ClickLabel* clickLabel(QWidget* parent, const char* name, const QString& caption) {
    return named(new ClickLabel(caption, parent), name);
}

// Auto-default is switched off so that Enter in one of the line edits does not press a button when
// the panel sits in a dialog.
QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString()) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// An edit's text as lines; an empty edit has none.
QStringList linesOf(const QPlainTextEdit* edit) {
    // Splitting an empty text would give one empty line, and the rules tell "no lines" from "one
    // line"; hence the special case. "a\nb" gives two lines, and "a\n" gives "a" and an empty one.
    const QString text = edit->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// An edit that already shows these lines is left alone, because setPlainText would reset its
// cursor and drop its undo history. That lets callers write back a whole set of texts when just
// one of them changed.
void setLines(QPlainTextEdit* edit, const QStringList& lines) {
    if (linesOf(edit) != lines)
        edit->setPlainText(lines.join(QLatin1Char('\n')));
}

// A caption over its control, as one column.
QVBoxLayout* captioned(QWidget* caption, QWidget* control) {
    // The layout starts without a parent; the caller must add it to another layout, which then
    // owns it. The stretch of 1 gives spare height to the control and not to the caption.
    auto* v = new QVBoxLayout;
    v->setSpacing(1);
    v->addWidget(caption);
    v->addWidget(control, 1);
    return v;
}
} // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

// Counts as a click only when the left button is released inside the label, so a user can press,
// drag away and let go without triggering anything.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// The host's p_fields, pc_command, m_parancs, sb_build and both template combos are used without a
// null test and must be set. buildAction, act_table, fields, cb_qualified, cb_clear and
// showCommandPage may be left out.
BuilderUi::BuilderUi(const BuilderHost& host, QObject* parent) : QObject(parent), m_host(host) {
    buildSelectPage();
    buildInsertPage();
    buildUpdatePage();
    buildDeletePage();
    buildFieldPanel();
    buildQuickTemplates();
    // Comes after the builders because the host signals connected here lead to handlers that use
    // the pages and the panel.
    connectHost();
    // The condition chooser got its initial index before its signal was connected, so the handler
    // is run once by hand to disable the second value.
    cb_feltetelClick();
}

BuilderUi::~BuilderUi() {
    // Pages the window never took, and labels it never placed, are still ours.
    for (const QPointer<QWidget>& w : {m_selectPage, m_insertPage, m_updatePage, m_deletePage, m_templateBar})
        if (w && !w->parent())
            delete w.data();
}

// The page is created without a parent, for the window to place in its tab control; until then it
// belongs to this object. The same holds for the other three pages.
void BuilderUi::buildSelectPage() {
    auto* page = named(new QWidget, "ts_select");
    m_selectPage = page;
    l_select = clickLabel(page, "l_select", QStringLiteral(" SELECT "));
    l_from = clickLabel(page, "l_from", QStringLiteral("FROM"));
    l_where = clickLabel(page, "l_where", QStringLiteral(" WHERE "));
    l_groupby = clickLabel(page, "l_groupby", QStringLiteral("GROUP BY"));
    l_having = clickLabel(page, "l_having", QStringLiteral(" HAVING "));
    l_orderby = clickLabel(page, "l_orderby", QStringLiteral("ORDER BY"));
    m_select_select = textEdit(page, "m_select_select");
    m_select_from = textEdit(page, "m_select_from");
    m_select_where = textEdit(page, "m_select_where");
    m_select_groupby = textEdit(page, "m_select_groupby");
    m_select_having = textEdit(page, "m_select_having");
    m_select_orderby = textEdit(page, "m_select_orderby");
    cb_expression = named(new QComboBox(page), "cb_expression");
    cb_expression->setEditable(true); // an expression for HAVING may also be typed
    // Typed text stays in the edit line and does not become an item, so expressions() returns just
    // the expressions that were added by setExpressions.
    cb_expression->setInsertPolicy(QComboBox::NoInsert);
    cb_expression->setMinimumWidth(120);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addLayout(captioned(l_select, m_select_select), 0, 0);
    grid->addLayout(captioned(l_from, m_select_from), 1, 0);
    grid->addLayout(captioned(l_where, m_select_where), 2, 0);
    grid->addLayout(captioned(l_groupby, m_select_groupby), 0, 1);
    // captioned() takes a single widget as caption, so the HAVING label and the expression chooser
    // are wrapped in one.
    auto* havingCaption = new QWidget(page);
    auto* hh = new QHBoxLayout(havingCaption);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->addWidget(l_having);
    hh->addWidget(cb_expression, 1);
    grid->addLayout(captioned(havingCaption, m_select_having), 1, 1);
    grid->addLayout(captioned(l_orderby, m_select_orderby), 2, 1);

    connect(l_select, &ClickLabel::clicked, this, guarded(this, [this] { l_selectClick(); }));
    connect(l_from, &ClickLabel::clicked, this, guarded(this, [this] { l_fromClick(); }));
    connect(l_where, &ClickLabel::clicked, this, guarded(this, [this] { l_whereClick(); }));
    connect(l_groupby, &ClickLabel::clicked, this, guarded(this, [this] { l_groupbyClick(); }));
    connect(l_having, &ClickLabel::clicked, this, guarded(this, [this] { l_havingClick(); }));
    connect(l_orderby, &ClickLabel::clicked, this, guarded(this, [this] { l_orderbyClick(); }));
}

// The table line has a clickable caption that fills in the current table; the VALUES caption adds
// to the field and value edits together.
void BuilderUi::buildInsertPage() {
    auto* page = named(new QWidget, "ts_insert");
    m_insertPage = page;
    Label15 = clickLabel(page, "Label15", QStringLiteral("INSERT INTO"));
    e_insertinto = named(new QLineEdit(page), "e_insertinto");
    m_insert_fields = textEdit(page, "m_insert_fields");
    Label21 = clickLabel(page, "Label21", QStringLiteral(" VALUES "));
    m_insert_values = textEdit(page, "m_insert_values");

    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(Label15);
    v->addWidget(e_insertinto);
    v->addLayout(
        captioned(new QLabel(QCoreApplication::translate("Builder", "fields"), page), m_insert_fields), 1);
    v->addLayout(captioned(Label21, m_insert_values), 1);

    connect(Label15, &ClickLabel::clicked, this, guarded(this, [this] { Label15Click(); }));
    connect(Label21, &ClickLabel::clicked, this, guarded(this, [this] { Label21Click(); }));
}

void BuilderUi::buildUpdatePage() {
    auto* page = named(new QWidget, "ts_update");
    m_updatePage = page;
    e_update = named(new QLineEdit(page), "e_update");
    l_set = clickLabel(page, "l_set", QStringLiteral(" SET "));
    m_update_set = textEdit(page, "m_update_set");
    l_update_where = clickLabel(page, "l_update_where", QStringLiteral(" WHERE "));
    m_update_where = textEdit(page, "m_update_where");

    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(new QLabel(QStringLiteral(" UPDATE "), page));
    v->addWidget(e_update);
    v->addLayout(captioned(l_set, m_update_set), 1);
    v->addLayout(captioned(l_update_where, m_update_where), 1);

    connect(l_set, &ClickLabel::clicked, this, guarded(this, [this] { l_setClick(); }));
    // Shares its handler with the WHERE labels of the Select and Delete pages; l_whereClick picks
    // the edit by the current tab.
    connect(l_update_where, &ClickLabel::clicked, this, guarded(this, [this] { l_whereClick(); }));
}

void BuilderUi::buildDeletePage() {
    auto* page = named(new QWidget, "ts_delete");
    m_deletePage = page;
    e_deletefrom = named(new QLineEdit(page), "e_deletefrom");
    l_delete_where = clickLabel(page, "l_delete_where", QStringLiteral(" WHERE "));
    m_delete_where = textEdit(page, "m_delete_where");

    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(new QLabel(QStringLiteral(" DELETE FROM "), page));
    v->addWidget(e_deletefrom);
    v->addLayout(captioned(l_delete_where, m_delete_where), 1);

    connect(l_delete_where, &ClickLabel::clicked, this, guarded(this, [this] { l_whereClick(); }));
}

// Unlike the pages, the panel gets the host's p_fields as parent at once, so that widget deletes
// it and the destructor does not have to.
void BuilderUi::buildFieldPanel() {
    QWidget* host = m_host.p_fields;
    auto* panel = named(new QWidget(host), "p_fieldpanel");
    m_fieldPanel = panel;
    auto* hostLayout = host->layout();
    // A widget can have one layout only, so an existing one is reused and the panel is appended to
    // it.
    if (!hostLayout) {
        hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
    }
    hostLayout->addWidget(panel);
    panel->setMinimumWidth(220);
    panel->setMaximumWidth(280);

    cb_mezok = named(new QListWidget(panel), "cb_mezok");
    cb_mezok->setSelectionMode(QAbstractItemView::SingleSelection);
    b_all = button(panel, "b_all", QCoreApplication::translate("Builder", "All"),
                   QCoreApplication::translate("Builder", "Select all fields"));
    b_none = button(panel, "b_none", QCoreApplication::translate("Builder", "None"),
                    QCoreApplication::translate("Builder", "Unselect all fields"));
    b_go = button(panel, "b_go", QCoreApplication::translate("Builder", "Go"));
    cb_func = named(new QComboBox(panel), "cb_func");
    cb_func->addItems(functionItems());
    cb_func->setCurrentIndex(0);
    cb_operator = named(new QComboBox(panel), "cb_operator");
    cb_operator->addItems(operatorItems());
    // Filling an empty combo box selects its first item, so the index is set back to -1 to show
    // that nothing is chosen. The condition chooser needs the same, since index 0 would count as a
    // chosen kind.
    cb_operator->setCurrentIndex(-1);
    cb_plusfelt = named(new QCheckBox(QCoreApplication::translate("Builder", "Add"), panel), "cb_plusfelt");
    cb_feltetel = named(new QComboBox(panel), "cb_feltetel");
    cb_feltetel->addItems(conditionKinds());
    cb_feltetel->setCurrentIndex(-1);
    e_ertek1 = named(new QLineEdit(panel), "e_ertek1");
    e_ertek2 = named(new QLineEdit(panel), "e_ertek2");
    b_okfelt = button(panel, "b_okfelt", QStringLiteral("OK"),
                      QCoreApplication::translate("Builder", "Feltétel elfogadása"));
    b_nofelt = button(panel, "b_nofelt", QStringLiteral("X"),
                      QCoreApplication::translate("Builder", "Feltétel törlése"));
    b_cancelfelt = button(panel, "b_cancelfelt", QCoreApplication::translate("Builder", "Cancel"),
                          QCoreApplication::translate("Builder", "Feltétel törlése"));
    e_felt = named(new QLineEdit(panel), "e_felt");
    // Shows the stored condition text of the selected field; it changes through OK, X or another
    // selection, not by typing.
    e_felt->setReadOnly(true);

    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    v->addWidget(cb_mezok, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(b_all);
    listButtons->addWidget(b_none);
    listButtons->addWidget(b_go);
    v->addLayout(listButtons);
    v->addWidget(new QLabel(QCoreApplication::translate("Builder", "Functions"), panel));
    v->addWidget(cb_func);
    v->addWidget(new QLabel(QCoreApplication::translate("Builder", "Logical operators"), panel));
    auto* opRow = new QHBoxLayout;
    opRow->addWidget(cb_operator, 1);
    opRow->addWidget(cb_plusfelt);
    v->addLayout(opRow);
    v->addWidget(new QLabel(QCoreApplication::translate("Builder", "Condition"), panel));
    v->addWidget(cb_feltetel);
    v->addWidget(new QLabel(QCoreApplication::translate("Builder", "Value(s)"), panel));
    v->addWidget(e_ertek1);
    v->addWidget(e_ertek2);
    auto* okRow = new QHBoxLayout;
    okRow->addWidget(b_okfelt);
    okRow->addWidget(b_nofelt);
    okRow->addWidget(b_cancelfelt);
    v->addLayout(okRow);
    v->addWidget(e_felt);

    connect(b_all, &QPushButton::clicked, this, guarded(this, [this] { b_allClick(true); }));
    connect(b_none, &QPushButton::clicked, this, guarded(this, [this] { b_allClick(false); }));
    connect(b_go, &QPushButton::clicked, this, guarded(this, [this] { b_goClick(); }));
    connect(b_okfelt, &QPushButton::clicked, this, guarded(this, [this] { b_okfeltClick(); }));
    connect(b_nofelt, &QPushButton::clicked, this, guarded(this, [this] { b_nofeltClick(); }));
    connect(b_cancelfelt, &QPushButton::clicked, this, guarded(this, [this] { b_cancelfeltClick(); }));
    // m_quiet is set while tableChosen refills the list. Without the test, a selection change in
    // that phase could load a record that does not belong to the entry.
    connect(cb_mezok, &QListWidget::itemSelectionChanged, this, guarded(this, [this] {
                if (!m_quiet)
                    cb_mezokClick();
            }));
    // currentIndexChanged also reports changes made by code, so resetting the editor or loading a
    // record updates the second value and the "Add" mark too. It stays silent when the index is
    // set to what it already was.
    connect(cb_feltetel, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { cb_feltetelClick(); }));
    connect(cb_operator, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { cb_operatorClick(); }));
}

// The bar has no layout and serves as the first parent of the labels, until the window takes them
// through quickTemplateLabels() and places them itself.
void BuilderUi::buildQuickTemplates() {
    auto* bar = named(new QWidget, "p_quicktemplates");
    m_templateBar = bar;
    Label4 = clickLabel(bar, "Label4", QStringLiteral("SELECT"));
    Label29 = clickLabel(bar, "Label29", QStringLiteral("WHERE"));
    Label30 = clickLabel(bar, "Label30", QStringLiteral("ORDER BY"));
    Label9 = clickLabel(bar, "Label9", QStringLiteral("INSERT"));
    Label12 = clickLabel(bar, "Label12", QStringLiteral("UPDATE"));
    Label18 = clickLabel(bar, "Label18", QStringLiteral("DELETE"));
    const std::pair<ClickLabel*, QuickTemplate> labels[] = {
        {Label4, QuickTemplate::Select}, {Label29, QuickTemplate::Where},  {Label30, QuickTemplate::OrderBy},
        {Label9, QuickTemplate::Insert}, {Label12, QuickTemplate::Update}, {Label18, QuickTemplate::Delete}};
    // `which` is captured by value because the array is gone when a label is clicked.
    for (const auto& [label, which] : labels)
        connect(label, &ClickLabel::clicked, this, guarded(this, [this, which] { quickTemplate(which); }));
}

QList<ClickLabel*> BuilderUi::quickTemplateLabels() const {
    return {Label4, Label29, Label30, Label9, Label12, Label18};
}

// Takes over controls that the window owns: fills and enables the two template combos, enables the
// build button and action, and follows the tab changes.
void BuilderUi::connectHost() {
    m_host.cbx_select->clear();
    m_host.cbx_select->addItems(selectTemplates());
    m_host.cbx_select->setCurrentIndex(0);
    m_host.cbx_select->setEnabled(true);
    m_host.cbx_alter->clear();
    m_host.cbx_alter->addItems(alterTemplates());
    m_host.cbx_alter->setCurrentIndex(0);
    m_host.cbx_alter->setEnabled(true);
    // activated reports choices by the user, not the filling above, so no template is inserted at
    // start. It is also sent when the same entry is chosen again, which lets a template be
    // inserted twice in a row.
    connect(m_host.cbx_select, &QComboBox::activated, this, guarded(this, [this] { cbx_selectClick(); }));
    connect(m_host.cbx_alter, &QComboBox::activated, this, guarded(this, [this] { cbx_alterClick(); }));

    m_host.sb_build->setEnabled(true);
    connect(m_host.sb_build, &QToolButton::clicked, this, guarded(this, [this] { buildCommand(); }));
    if (m_host.buildAction) {
        m_host.buildAction->setEnabled(true);
        connect(m_host.buildAction, &QAction::triggered, this, guarded(this, [this] { buildCommand(); }));
    }
    connect(m_host.pc_command, &QTabWidget::currentChanged, this,
            guarded(this, [this](int page) { pc_commandChange(page); }));
}

// The pages and the panel belong to the window's widgets once placed and can be destroyed before
// this object. Their edits go with them, so the operations called from outside test this first.
bool BuilderUi::alive() const {
    return m_selectPage && m_insertPage && m_updatePage && m_deletePage && m_fieldPanel;
}

// Read from the host each time rather than kept here, so a table set by tableChosen is seen at
// once. Empty when the host gives no table variable.
QString BuilderUi::table() const {
    return m_host.act_table ? *m_host.act_table : QString();
}

bool BuilderUi::qualified() const {
    return m_host.cb_qualified && m_host.cb_qualified->isChecked();
}

// The row of the selected entry, or -1. The same number indexes the host's condition records,
// because both follow the sorted field names.
int BuilderUi::selectedField() const {
    const QList<QListWidgetItem*> selected = cb_mezok->selectedItems();
    return selected.isEmpty() ? -1 : cb_mezok->row(selected.first());
}

// With table "T" and field "ID" this is "T.ID" when qualified names are on and "ID" when they are
// off; without a selection it is empty.
QString BuilderUi::selectedQualifiedField() const {
    const int i = selectedField();
    return i < 0 ? QString() : qualifiedField(cb_mezok->item(i)->text(), table(), qualified());
}

// Index -1, left by ResetConditionEditor, and the blank entry both read as empty text, meaning no
// function.
QString BuilderUi::functionText() const {
    return cb_func->currentIndex() < 0 ? QString() : cb_func->currentText();
}

// The operator text keeps the blanks of its list entry, as in " AND ", because the rules compare
// it in that form. A kind of -1 is passed on and makes the rules produce no condition.
ConditionEditor BuilderUi::editor() const {
    ConditionEditor e;
    e.op = cb_operator->currentIndex() < 0 ? QString() : cb_operator->currentText();
    e.add = cb_plusfelt->isChecked();
    e.kind = cb_feltetel->currentIndex();
    e.value1 = e_ertek1->text();
    e.value2 = e_ertek2->text();
    return e;
}

SelectTexts BuilderUi::readSelect() const {
    // The values are matched to the members of SelectTexts by position, so this order must follow
    // the struct's.
    return {linesOf(m_select_select),  linesOf(m_select_from),   linesOf(m_select_where),
            linesOf(m_select_groupby), linesOf(m_select_having), linesOf(m_select_orderby)};
}

void BuilderUi::writeSelect(const SelectTexts& texts) {
    setLines(m_select_select, texts.select);
    setLines(m_select_from, texts.from);
    setLines(m_select_where, texts.where);
    setLines(m_select_groupby, texts.groupby);
    setLines(m_select_having, texts.having);
    setLines(m_select_orderby, texts.orderby);
}

// Lists the items only; text typed into the chooser but not added is not part of the result.
QStringList BuilderUi::expressions() const {
    QStringList list;
    for (int i = 0; i < cb_expression->count(); ++i)
        list << cb_expression->itemText(i);
    return list;
}

void BuilderUi::setExpressions(const QStringList& list) {
    // Leaving an unchanged list alone keeps the entry the user picked, or the expression being
    // typed, which clear() would lose.
    const QStringList old = expressions();
    if (list == old)
        return;
    cb_expression->clear();
    cb_expression->addItems(list);
    // The expression just made is the one HAVING most likely wants next.
    cb_expression->setCurrentIndex(static_cast<int>(list.size()) - 1);
}

void BuilderUi::showCommandPage() {
    if (m_host.showCommandPage)
        m_host.showCommandPage();
    else
        m_host.pc_command->setCurrentIndex(PageCommand);
    // The tab control sends no currentChanged when the Command page is already showing, so the
    // handler is called directly. When the signal did come, the second run merely hides the field
    // panel again.
    pc_commandChange(PageCommand);
}

// Replaces the whole command text, and an empty list empties it. setPlainText also drops the undo
// history, unlike the insertion in quickTemplate.
void BuilderUi::setCommandLines(const QStringList& lines) {
    m_host.m_parancs->setPlainText(lines.join(QLatin1Char('\n')));
}

void BuilderUi::setAllChecked(bool check) {
    for (int i = 0; i < cb_mezok->count(); ++i)
        cb_mezok->item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

// ---- Operations the window calls ---------------------------------------------------------------

void BuilderUi::tableChosen(const QString& tableName, const QStringList& fieldNames, bool sameTable) {
    if (!alive())
        return;
    // Choosing the same table again keeps the check marks, the stored conditions and the editor;
    // just the table texts below are refreshed.
    if (!sameTable) {
        // The records follow the list's order, so that entry i and record i are the same field.
        const QStringList names = sortedFieldNames(fieldNames);
        // The list and the host's records are out of step until the records are replaced, so
        // selection changes are ignored while the list is refilled.
        m_quiet = true;
        cb_mezok->clear();
        for (const QString& name : names) {
            // Giving the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(name, cb_mezok);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        cb_mezok->setCurrentRow(-1);
        cb_mezok->clearSelection();
        m_quiet = false;
        // The new records replace those of the previous table, together with the conditions stored
        // in them.
        if (m_host.fields)
            *m_host.fields = fieldRecords(names);
        ResetConditionEditor();
        // Cleared separately, because ResetConditionEditor leaves the stored condition text
        // showing for the sake of Cancel.
        e_felt->clear();
    }
    // Must come before the switch, which reads the table back through table().
    if (m_host.act_table)
        *m_host.act_table = tableName;

    // The table goes to the showing page alone, so a statement begun on another page keeps its own
    // table. A Select page with an empty FROM picks the table up when it is next shown.
    switch (m_host.pc_command->currentIndex()) {
    case PageSelect: {
        SelectTexts texts = readSelect();
        TableIntoFrom(texts, table());
        writeSelect(texts);
        break;
    }
    case PageInsert:
        e_insertinto->setText(table());
        break;
    case PageUpdate:
        e_update->setText(table());
        break;
    case PageDelete:
        e_deletefrom->setText(table());
        break;
    default:
        break;
    }
}

// Acts on the Select and Insert pages; other page numbers change nothing. The condition records of
// the host are not touched.
void BuilderUi::clearPage(int page) {
    if (!alive())
        return;
    if (page == PageSelect) {
        for (QPlainTextEdit* m : {m_select_select, m_select_from, m_select_where, m_select_groupby,
                                  m_select_having, m_select_orderby})
            m->clear();
        cb_expression->clear();
        cb_expression->setCurrentIndex(-1);
        // The chooser is editable, so its edit line is emptied along with its items.
        cb_expression->clearEditText();
        setAllChecked(false);
        e_ertek1->clear();
        e_ertek2->clear();
    } else if (page == PageInsert) {
        m_insert_fields->clear();
        m_insert_values->clear();
        e_insertinto->clear();
    }
}

void BuilderUi::applyFont(int page, const QFont& font) {
    if (!alive())
        return;
    if (page == PageSelect) {
        for (QWidget* w :
             {m_select_select, m_select_from, m_select_where, m_select_groupby, m_select_orderby})
            w->setFont(font);
    } else if (page == PageInsert) {
        // The list type is spelled out because it mixes plain text edits and a line edit, from
        // which no common element type can be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{m_insert_fields, m_insert_values, e_insertinto})
            w->setFont(font);
    }
}

// True when the showing page yielded at least one line. An Update page without a table, for
// example, yields none, so the command text is emptied and the result is false.
bool BuilderUi::buildCommand() {
    if (!alive())
        return false;
    QStringList lines;
    bool builds = true;
    // The page must be read before showCommandPage() below changes the current tab.
    switch (m_host.pc_command->currentIndex()) {
    case PageSelect: {
        SelectTexts texts = readSelect();
        lines = BuildSelectCommand(texts);
        writeSelect(texts); // the grouping it may have derived stays visible
        break;
    }
    case PageInsert:
        lines =
            BuildInsertCommand({e_insertinto->text(), linesOf(m_insert_fields), linesOf(m_insert_values)});
        break;
    case PageUpdate:
        lines = BuildUpdateCommand({e_update->text(), linesOf(m_update_set), linesOf(m_update_where)});
        break;
    case PageDelete:
        lines = BuildDeleteCommand({e_deletefrom->text(), linesOf(m_delete_where)});
        break;
    default:
        // Nothing to build here: what the user typed on the Command page stays.
        builds = false;
        break;
    }
    if (builds)
        setCommandLines(lines);
    // Runs for a page that builds nothing too, so the user ends on the Command page with its text
    // unchanged.
    showCommandPage();
    return builds && !lines.isEmpty();
}

// ---- Page change -------------------------------------------------------------------------------

void BuilderUi::pc_commandChange(int page) {
    if (!alive())
        return;
    switch (page) {
    case PageSelect: {
        m_host.p_fields->setVisible(true);
        SelectTexts texts = readSelect();
        // True only when FROM was empty and has now received the table. Then the cursor goes to
        // its start; with a FROM already there, neither the texts nor the focus change.
        if (EnterSelectPage(texts, table())) {
            writeSelect(texts);
            m_select_from->moveCursor(QTextCursor::Start);
            m_select_from->setFocus();
        }
        break;
    }
    case PageInsert:
    case PageUpdate:
    case PageDelete:
        m_host.p_fields->setVisible(true);
        break;
    case PageOpenDatabase: // the panel stays as it is
        break;
    default:
        m_host.p_fields->setVisible(false);
        break;
    }
}

// ---- Select page -------------------------------------------------------------------------------

void BuilderUi::l_selectClick() {
    const int i = selectedField();
    if (i < 0)
        return;
    QListWidgetItem* item = cb_mezok->item(i);
    // The check mark follows the placed field, so a later Go, which rebuilds SELECT from the
    // marks, includes it.
    if (item->checkState() != Qt::Checked)
        item->setCheckState(Qt::Checked);
    QStringList select = linesOf(m_select_select);
    QStringList exprs = expressions();
    // The plain and the qualified name are both passed, since the list may hold the field in a
    // form other than the one now set. The result is not needed: the two setters skip unchanged
    // lists.
    AddSelectItem(select, exprs, item->text(), selectedQualifiedField(), functionText(), table());
    setLines(m_select_select, select);
    setExpressions(exprs);
    // Back to the blank entry, so that the next field is not wrapped in the same function by
    // accident.
    cb_func->setCurrentIndex(0);
}

// Overwrites the first line only: "A" and "B" with the current table T become "T" and "B". Tables
// joined on that first line are replaced, whereas choosing a table joins it to them.
void BuilderUi::l_fromClick() {
    QStringList from = linesOf(m_select_from);
    setFirstLine(from, table());
    setLines(m_select_from, from);
}

// The rule derives the grouping from the SELECT list, so both texts are needed; writing back
// leaves the other edits as they are.
void BuilderUi::l_groupbyClick() {
    SelectTexts texts = readSelect();
    DeriveGroupBy(texts);
    writeSelect(texts);
}

void BuilderUi::l_orderbyClick() {
    if (selectedField() < 0)
        return;
    SelectTexts texts = readSelect();
    if (AddOrderBy(texts, selectedQualifiedField()))
        writeSelect(texts);
}

void BuilderUi::l_whereClick() {
    if (selectedField() < 0)
        return;
    // One handler serves the WHERE labels of three pages; the Select page's edit is the target
    // unless the Update or Delete tab is current.
    QPlainTextEdit* target = m_select_where;
    const int page = m_host.pc_command->currentIndex();
    if (page == PageUpdate)
        target = m_update_where;
    else if (page == PageDelete)
        target = m_delete_where;
    const ConditionEditor e = editor();
    QStringList lines = linesOf(target);
    // Without a condition kind ConditionText is empty and nothing is added. The operator is passed
    // as well, because a condition that follows other lines needs AND or OR; with none chosen it
    // gets AND.
    if (AddConditionLine(lines, ConditionText(selectedQualifiedField(), e), e.op))
        setLines(target, lines);
}

// Needs no selected field: the condition is made for the expression in the chooser, whether picked
// or typed.
void BuilderUi::l_havingClick() {
    const QString expression = cb_expression->currentText().trimmed();
    if (expression.isEmpty())
        return;
    const ConditionEditor e = editor();
    QStringList lines = linesOf(m_select_having);
    if (AddConditionLine(lines, ConditionText(expression, e), e.op))
        setLines(m_select_having, lines);
}

// ---- Insert and Update pages -------------------------------------------------------------------

void BuilderUi::Label15Click() {
    e_insertinto->setText(table());
}

void BuilderUi::Label21Click() {
    const int i = selectedField();
    if (i < 0)
        return;
    InsertTexts texts{e_insertinto->text(), linesOf(m_insert_fields), linesOf(m_insert_values)};
    // The plain entry text is used, as INSERT takes unqualified names, and only the first value is
    // read. Both edits are written together so that each field keeps its value.
    if (AddInsertValue(texts, cb_mezok->item(i)->text(), e_ertek1->text())) {
        setLines(m_insert_fields, texts.fields);
        setLines(m_insert_values, texts.values);
    }
}

// Like VALUES, takes the plain field name and the first value. A field that already has an
// assignment is refused, so the edit stays as it was.
void BuilderUi::l_setClick() {
    const int i = selectedField();
    if (i < 0)
        return;
    UpdateTexts texts{e_update->text(), linesOf(m_update_set), linesOf(m_update_where)};
    if (AddSetValue(texts, cb_mezok->item(i)->text(), e_ertek1->text()))
        setLines(m_update_set, texts.set);
}

// ---- Field panel -------------------------------------------------------------------------------

void BuilderUi::b_allClick(bool check) {
    setAllChecked(check);
}

void BuilderUi::b_goClick() {
    GoInput input;
    // Every entry is passed, checked or not, so that positions in fields, checked and the host's
    // records agree.
    for (int i = 0; i < cb_mezok->count(); ++i) {
        input.fields << cb_mezok->item(i)->text();
        input.checked << (cb_mezok->item(i)->checkState() == Qt::Checked);
    }
    input.table = table();
    input.qualified = qualified();
    input.function = functionText();
    SelectTexts texts = readSelect();
    QStringList exprs = expressions();
    // An empty array for a host without records; Go then has no stored conditions to add.
    static const AFieldarray noRecords;
    const GoResult result = Go(texts, exprs, input, m_host.fields ? *m_host.fields : noRecords);
    writeSelect(texts);
    setExpressions(exprs);
    // The function is reset only if it was used for some field. With -1 no field was selected, the
    // list became "*", and the choice stays for the next try.
    if (result.lastSelected >= 0)
        cb_func->setCurrentIndex(0);
}

void BuilderUi::b_okfeltClick() {
    const int i = selectedField();
    // The host owns the records and may have fewer of them than the list has entries, so the index
    // is checked before use.
    if (i < 0 || !m_host.fields || i >= m_host.fields->size())
        return;
    TFieldcondition& record = (*m_host.fields)[i];
    // Without a condition kind nothing is stored, and the text shown stays that of the existing
    // condition.
    if (StoreCondition(record, selectedQualifiedField(), editor()))
        e_felt->setText(record.condtext);
}

// Discards the stored condition as well as the editor's content, while Cancel empties the editor
// and leaves the record and its shown text. Without a selection just the editor and the text are
// cleared.
void BuilderUi::b_nofeltClick() {
    ResetConditionEditor();
    e_felt->clear();
    const int i = selectedField();
    if (i >= 0 && m_host.fields && i < m_host.fields->size())
        ClearCondition((*m_host.fields)[i]);
}

void BuilderUi::b_cancelfeltClick() {
    ResetConditionEditor();
}

// Setting the condition chooser to -1 also disables the second value through its signal. The "Add"
// mark is not changed here.
void BuilderUi::ResetConditionEditor() {
    cb_operator->setCurrentIndex(-1);
    cb_func->setCurrentIndex(-1);
    cb_feltetel->setCurrentIndex(-1);
    e_ertek1->clear();
    e_ertek2->clear();
}

void BuilderUi::cb_mezokClick() {
    const int i = selectedField();
    if (i < 0 || !m_host.fields || i >= m_host.fields->size())
        return;
    const TFieldcondition& record = m_host.fields->at(i);
    // The kind is set before the values: its handler clears the second value for kinds other than
    // "from - to", and would wipe a value loaded earlier.
    cb_feltetel->setCurrentIndex(storedKindIndex(record.condition));
    cb_operator->setCurrentIndex(storedOperatorIndex(record.op));
    e_ertek1->setText(record.value1);
    e_ertek2->setText(record.value2);
    e_felt->setText(record.condtext);
    // Called directly because setting the operator to the index it already had sends no signal,
    // and the "Add" mark must still match a loaded AND or OR.
    cb_operatorClick();
}

// The second value is usable for "from - to" alone; clearing it otherwise keeps a leftover value
// from being stored with another kind.
void BuilderUi::cb_feltetelClick() {
    const bool between = cb_feltetel->currentIndex() == kindBetween;
    e_ertek2->setEnabled(between);
    if (!between)
        e_ertek2->clear();
}

void BuilderUi::cb_operatorClick() {
    // Indexes 2 and 3 are " AND " and " OR ", which join a condition to an earlier one, so "Add"
    // is ticked. The blank entry and " NOT " leave the mark as it is; nothing here removes it.
    if (cb_operator->currentIndex() > 1)
        cb_plusfelt->setChecked(true);
}

// ---- Quick templates ---------------------------------------------------------------------------

void BuilderUi::quickTemplate(QuickTemplate which) {
    showCommandPage();
    QString comboText;
    if (which == QuickTemplate::SelectCombo)
        comboText = m_host.cbx_select->currentText();
    else if (which == QuickTemplate::AlterCombo)
        comboText = m_host.cbx_alter->currentText();
    const bool clearOption = m_host.cb_clear && m_host.cb_clear->isChecked();
    const TemplateText t = QuickTemplateText(which, table(), comboText, clearOption);
    QPlainTextEdit* command = m_host.m_parancs;
    // Done before the text is read below, so a cleared edit counts as empty and gets no leading
    // line break. clear() also empties the undo history, so Undo cannot bring the old command
    // back.
    if (t.clearFirst)
        command->clear();
    // Appended as lines of their own, through the cursor so that Undo takes them back.
    const QString text = command->toPlainText();
    QString add = t.lines.join(QLatin1Char('\n'));
    // Starts a new line when the text does not end with one: "SELECT 1" followed by the line
    // "WHERE" becomes "SELECT 1\nWHERE" and not "SELECT 1WHERE".
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        add.prepend(QLatin1Char('\n'));
    QTextCursor cursor(command->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(add);
    // The edit has its own cursor; handing it this one puts the caret behind the inserted text,
    // ready for typing.
    command->setTextCursor(cursor);
    command->setFocus();
}

void BuilderUi::cbx_selectClick() {
    quickTemplate(QuickTemplate::SelectCombo);
}

void BuilderUi::cbx_alterClick() {
    quickTemplate(QuickTemplate::AlterCombo);
}
