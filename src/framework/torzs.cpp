/*
 * Shows a table as a generated edit form above a grid, and lets the user browse, search, change
 * and select rows. run() takes a request, prepare() builds the form if needed and opens the rows,
 * and the dialog then waits for the user. The rows, the edit state and the storing belong to
 * m_core; the window mirrors them, with SetState() switching the controls and showCurrent() the
 * displayed row. Before the rows are reopened the grid must let go of them through detachGrid(),
 * and afterOpen() attaches it again. While m_syncing is set, changes the code itself makes to the
 * grid or the sort box are not taken for the user's.
 */
#include "framework/torzs.h"

#include "common/altproc.h"
#include "common/guard.h"
#include "common/interaction.h"
#include "framework/customhooks.h"
#include "framework/dictionaryui.h"
#include "framework/editform.h"
#include "framework/listbuilder.h"
#include "framework/parabutton.h"
#include "output/export.h"
#include "output/querymodel.h"
#include "output/rtfview.h"
#include "schema/catalog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Upper limit of the form's panel in pixels; a longer form scrolls inside it.
constexpr int kDesignPanelHeight = 350;

// Tells afterOpen() which fields may take an edit's hint as their number format.
bool isNumeric(DataType t) {
    switch (t) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        return true;
    default:
        return false;
    }
}

QLabel* boldLabel(const QString& text, const char* name, const QString& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(color));
    return l;
}
} // namespace

TTorzsfm::TTorzsfm(const QString& table, const QString& module, QWidget* parent)
    : QDialog(parent), m_module(module) {
    m_core.table = table;
    setObjectName(TableWindowName(table, module));
    setWindowTitle(tr("Törzs kezelő "));
    resize(734, 566);
    // The menu needs the layout, the active-only check box and the Enter label, so the controls
    // come first.
    buildControls();
    buildMenu();
}

TTorzsfm::~TTorzsfm() {
    // The grid reads the core's fields, which go before the widgets do.
    m_model->setQuery(nullptr);
}

// The model must not hold on to the rows while they are closed and reopened. m_syncing keeps the
// selection change this causes from moving the current record.
void TTorzsfm::detachGrid() {
    m_syncing = true;
    m_model->setQuery(nullptr);
    m_syncing = false;
}

QToolButton* TTorzsfm::addButton(const char* name, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setCheckable(true);
    // SP_CustomBase stands for "no icon" here, and the hint then becomes the button's text.
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(style()->standardIcon(icon));
    else
        b->setText(hint);
    m_buttons->addButton(b);
    return b;
}

void TTorzsfm::buildControls() {
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    b_first = addButton("b_first", QCoreApplication::translate("Framework", "Első tétel"),
                        QStyle::SP_MediaSkipBackward);
    b_prior = addButton("b_prior", QCoreApplication::translate("Framework", "Előző tétel"),
                        QStyle::SP_MediaSeekBackward);
    b_next = addButton("b_next", QCoreApplication::translate("Framework", "Következő tétel"),
                       QStyle::SP_MediaSeekForward);
    b_last = addButton("b_last", QCoreApplication::translate("Framework", "Utolsó tétel"),
                       QStyle::SP_MediaSkipForward);
    b_insert =
        addButton("b_insert", QCoreApplication::translate("Framework", "Új tétel"), QStyle::SP_FileIcon);
    b_delete =
        addButton("b_delete", QCoreApplication::translate("Framework", "Törlés"), QStyle::SP_TrashIcon);
    b_edit = addButton("b_edit", QCoreApplication::translate("Framework", "Módosítás"),
                       QStyle::SP_FileDialogDetailedView);
    b_aktuj = addButton("b_aktuj", QCoreApplication::translate("Framework", "Aktuálisból újat"),
                        QStyle::SP_FileDialogNewFolder);
    b_post = addButton("b_post", QStringLiteral("OK"), QStyle::SP_DialogApplyButton);
    b_cancel = addButton("b_cancel", QCoreApplication::translate("Framework", "Mégsem"),
                         QStyle::SP_DialogCancelButton);
    b_kivalaszt = addButton("b_kivalaszt", QCoreApplication::translate("Framework", "Kiválaszt"),
                            QStyle::SP_CustomBase);
    // An exclusive group always keeps one button pressed once one has been. This hidden member
    // takes that role, so that none of the visible ones looks pressed; see releaseButtons().
    b_kamu = addButton("b_kamu", QString(), QStyle::SP_CustomBase);
    b_kamu->setFixedSize(2, 2);
    b_kamu->hide();

    connect(b_first, &QToolButton::clicked, this, guarded(this, [this] { Navigate(0); }));
    connect(b_prior, &QToolButton::clicked, this, guarded(this, [this] { Navigate(1); }));
    connect(b_next, &QToolButton::clicked, this, guarded(this, [this] { Navigate(2); }));
    connect(b_last, &QToolButton::clicked, this, guarded(this, [this] { Navigate(3); }));
    connect(b_insert, &QToolButton::clicked, this, guarded(this, [this] { InsertClick(); }));
    connect(b_delete, &QToolButton::clicked, this, guarded(this, [this] { DeleteClick(); }));
    connect(b_edit, &QToolButton::clicked, this, guarded(this, [this] { EditClick(); }));
    connect(b_aktuj, &QToolButton::clicked, this, guarded(this, [this] { CopyClick(); }));
    connect(b_post, &QToolButton::clicked, this, guarded(this, [this] { PostClick(); }));
    connect(b_cancel, &QToolButton::clicked, this, guarded(this, [this] { CancelClick(); }));
    connect(b_kivalaszt, &QToolButton::clicked, this, guarded(this, [this] { SelectClick(); }));

    auto* bar = new QHBoxLayout;
    // The group returns its buttons in the order they were added, so the order of the addButton()
    // calls above is the order on the bar.
    for (QAbstractButton* b : m_buttons->buttons())
        bar->addWidget(b);
    auto* caption =
        new QLabel(QCoreApplication::translate("Framework", "Navigációs és törzs kezelő gombsor"), this);
    caption->setObjectName(QStringLiteral("Label3"));
    bar->addWidget(caption);
    bar->addStretch();
    l_state = boldLabel(ActionWord(QStringLiteral("browse")), "l_state", QStringLiteral("blue"), this);
    l_state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(l_state);

    auto* searchRow = new QHBoxLayout;
    auto* sortLabel = new QLabel(QCoreApplication::translate("Framework", "Sorrend:"), this);
    sortLabel->setObjectName(QStringLiteral("Label1"));
    cb_sorrend = new QComboBox(this);
    cb_sorrend->setObjectName(QStringLiteral("cb_sorrend"));
    cb_sorrend->setToolTip(QCoreApplication::translate("Framework", "Sorrend beállitása"));
    cb_sorrend->setMinimumWidth(160);
    auto* searchLabel = new QLabel(QCoreApplication::translate("Framework", "Keresni:"), this);
    searchLabel->setObjectName(QStringLiteral("Label2"));
    e_keres = new QLineEdit(this);
    e_keres->setObjectName(QStringLiteral("e_keres"));
    e_keres->setToolTip(QCoreApplication::translate("Framework", "Keresés"));
    l_enter = boldLabel(QCoreApplication::translate("Framework", "+ Enter"), "l_enter",
                        QStringLiteral("blue"), this);
    l_tablename = boldLabel(QString(), "l_tablename", QStringLiteral("black"), this);
    l_tetel = new QLabel(this);
    l_tetel->setObjectName(QStringLiteral("l_tetel"));
    // The active-only filter hides rows: a check box beside the count, so it is seen and undone
    // where the count is read (the same switch as the menu item).
    cb_aktiv = new QCheckBox(QCoreApplication::translate("Framework", "Csak aktív"), this);
    cb_aktiv->setObjectName(QStringLiteral("cb_aktiv"));
    cb_aktiv->setToolTip(QCoreApplication::translate("Framework", "Csak az aktív tételeket látjuk"));
    cb_aktiv->setChecked(true);
    l_readonly = boldLabel(QCoreApplication::translate("Framework", "Csak olvasható"), "l_readonly",
                           QStringLiteral("red"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{sortLabel, cb_sorrend, searchLabel, e_keres, l_enter})
        searchRow->addWidget(w);
    searchRow->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{l_readonly, l_tablename, l_tetel, cb_aktiv})
        searchRow->addWidget(w);
    connect(cb_sorrend, &QComboBox::currentIndexChanged, this, [this](int i) {
        // rebuild() clears and refills the box under m_syncing. Without this test each of those
        // steps would reload the rows by a sort order that is not yet complete.
        if (!m_syncing)
            guarded(this, [this, i] { SortChanged(i); })();
    });
    // textEdited reports typing only, not setText(), which is why prepare() starts the search
    // itself. When searching on Enter is switched on, typing does nothing until returnPressed
    // arrives.
    connect(e_keres, &QLineEdit::textEdited, this, guarded(this, [this] {
                if (!m_searchOnEnter->isChecked())
                    SearchChanged();
            }));
    connect(e_keres, &QLineEdit::returnPressed, this, guarded(this, [this] { SearchChanged(); }));

    sb_data = new QScrollArea(this);
    sb_data->setObjectName(QStringLiteral("sb_data"));
    QFont small = sb_data->font();
    small.setPointSize(8); // the generated forms are laid out for this size
    sb_data->setFont(small);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    m_model = new QueryModel(this);
    grid->setModel(m_model);
    // setModel() gives the grid a new selection model, so this connection has to follow it and
    // would be lost if another model were set later. Swapping the query inside m_model keeps it.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Grid row and record number are the same, so a click maps straight to setRecNo().
                // Selections made by showCurrent() or afterOpen() arrive with m_syncing set and
                // are skipped; otherwise showCurrent() would call itself through this slot.
                if (m_syncing || !current.isValid() || !m_core.rows().active())
                    return;
                m_core.rows().setRecNo(current.row());
                showCurrent();
            });
    // The select button is visible only in selection mode and enabled only when there are rows, so
    // in plain maintenance a double click does nothing.
    connect(grid, &QTableView::doubleClicked, this, guarded(this, [this] {
                if (b_kivalaszt->isVisible() && b_kivalaszt->isEnabled())
                    SelectClick();
            }));
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(sb_data);
    Splitter1->addWidget(grid);
    Splitter1->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addLayout(searchRow);
    layout->addWidget(Splitter1, 1);
}

void TTorzsfm::buildMenu() {
    auto* almenu = new QMenuBar(this);
    almenu->setObjectName(QStringLiteral("almenu"));
    layout()->setMenuBar(almenu);
    auto g = [this](auto f) { return guarded(this, f); };
    QMenu* nav = almenu->addMenu(QCoreApplication::translate("Framework", "Navigáció"));
    const QString navTexts[] = {QCoreApplication::translate("Framework", "Első tétel"),
                                QCoreApplication::translate("Framework", "Előző tétel"),
                                QCoreApplication::translate("Framework", "Következő tétel"),
                                QCoreApplication::translate("Framework", "Utolsó tétel")};
    // The index is the direction code of Navigate(): 0 first, 1 previous, 2 next, 3 last. The
    // texts above must keep that order.
    for (int i = 0; i < 4; ++i)
        nav->addAction(navTexts[i], this, g([this, i] { Navigate(i); }));
    nav->addAction(QCoreApplication::translate("Framework", "Frissít"), this, g([this] { Reload(); }));
    m_dataMenu = almenu->addMenu(QCoreApplication::translate("Framework", "Adatkezelés"));
    m_insertAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "Uj tétel"), this,
                                           g([this] { InsertClick(); }));
    m_copyAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "Aktuálisból újat"), this,
                                         g([this] { CopyClick(); }));
    m_editAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "Módosítás"), this,
                                         g([this] { EditClick(); }));
    m_deleteAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "Törlés"), this,
                                           g([this] { DeleteClick(); }));
    m_postAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "OK, tárolás"), this,
                                         g([this] { PostClick(); }));
    m_cancelAction = m_dataMenu->addAction(QCoreApplication::translate("Framework", "Nem tároljuk mégsem"),
                                           this, g([this] { CancelClick(); }));
    QMenu* list = almenu->addMenu(QCoreApplication::translate("Framework", "Lista"));
    list->addAction(QCoreApplication::translate("Framework", "&Teljes lista"), this, g([this] {
                        // The viewer works on the window's own rows, not on a copy, and deletes
                        // itself when closed.
                        auto* viewer = new TRtfViewfm(this);
                        viewer->setAttribute(Qt::WA_DeleteOnClose);
                        viewer->Query = &m_core.rows();
                        viewer->Title = m_tableTitle;
                        viewer->showViewer();
                    }));
    list->addAction(QCoreApplication::translate("Framework", "Teljes lista &táblázatba"), this,
                    g([this] { ExportDataSet(m_core.rows(), QString(), nullptr); }));
    list->addAction(QCoreApplication::translate("Framework", "Saját öszeállítású lista"), this,
                    g([this] { ShowListBuilder(m_core.table, this); }));
    QMenu* settings = almenu->addMenu(QCoreApplication::translate("Framework", "Beállítások"));
    m_activeOnly =
        settings->addAction(QCoreApplication::translate("Framework", "Csak az aktív tételeket látjuk"));
    m_activeOnly->setCheckable(true);
    m_activeOnly->setChecked(true);
    // triggered comes only from the user, toggled also from setChecked(). Reloading on triggered
    // therefore gives one reload per click: a click on the menu item reloads here, and a click on
    // the check box sets the action without triggering it and reloads by itself.
    connect(m_activeOnly, &QAction::triggered, this, g([this] { Reload(); }));
    connect(m_activeOnly, &QAction::toggled, cb_aktiv, &QCheckBox::setChecked);
    // clicked is not emitted by setChecked(), so the mirroring from the menu item does not come
    // back as a second click.
    connect(cb_aktiv, &QCheckBox::clicked, this, g([this](bool on) {
                m_activeOnly->setChecked(on);
                Reload();
            }));
    m_searchOnEnter =
        settings->addAction(QCoreApplication::translate("Framework", "Keresés Enter lenyomása után"));
    m_searchOnEnter->setCheckable(true);
    connect(m_searchOnEnter, &QAction::toggled, l_enter, &QLabel::setVisible);
    m_selectAction = almenu->addAction(QCoreApplication::translate("Framework", "Kiválaszt"), this,
                                       g([this] { SelectClick(); }));
    almenu->addAction(QCoreApplication::translate("Framework", "Vissza"), this, g([this] { BackClick(); }));
}

// A widget without children counts as no form, so prepare() builds one.
bool TTorzsfm::hasForm() const {
    return sb_data->widget() && !sb_data->widget()->children().isEmpty();
}

// Called on every opening, for a new window and a reused one alike. The order matters: the form
// and the sort fields must exist before the rows are opened, and the rows must be open before the
// search text is tried.
void TTorzsfm::prepare(const TableWindowRequest& request) {
    m_core.whereClause = request.filter;
    m_core.filterParams = request.filterParams;
    m_core.writable = request.writable;
    m_selectMode = request.selectMode;
    m_tableTitle = request.tableTitle;
    setWindowTitle(request.caption);
    if (request.mustRebuild || !hasForm())
        m_reloadData = true;
    // A reload asked for earlier and still pending is kept even if this request does not need one.
    m_reloadData = m_reloadData || request.mustReload;
    b_kivalaszt->setVisible(m_selectMode);

    m_selected = false;
    const bool w = m_core.writable;
    l_readonly->setVisible(!w);
    l_tablename->setText(m_core.table);
    m_dataMenu->setEnabled(w);
    for (QToolButton* b : {b_insert, b_delete, b_edit, b_aktuj, b_post, b_cancel})
        b->setVisible(w);
    m_selectAction->setEnabled(m_selectMode);
    l_enter->setVisible(m_searchOnEnter->isChecked());
    if (request.mustRebuild || !hasForm())
        rebuild();
    // Asked only after a possible rebuild, which may have changed what m_core knows about the
    // table.
    m_activeOnly->setEnabled(m_core.hasActiveColumn());
    cb_aktiv->setVisible(m_core.hasActiveColumn());
    m_core.activeOnly = m_activeOnly->isChecked();
    SetState(EditState::Browse);
    // Rows still open from the last time are only shown again, which spares a query.
    if (m_core.rows().active() && !m_reloadData)
        afterOpen();
    else
        Reload();
    m_reloadData = false;
    // Setting the text by code does not start a search, hence the explicit call below. It comes
    // last because it needs the open rows.
    e_keres->setText(request.searchText);
    e_keres->setFocus();
    if (!request.searchText.isEmpty())
        SearchChanged();
}

// Lets go of the old rows, generates the form from the module's plan, then takes the grid's
// columns and the sort choices from the same plan. finishRebuild() follows only when the sort
// fields and the sort index are known.
void TTorzsfm::rebuild() {
    detachGrid();
    m_core.startRebuild();
    // Module RENDEL with table VEVO becomes "RENDEL;VEVO"; when both are the same the name stands
    // alone.
    const QString moduleText =
        m_module == m_core.table ? m_module : m_module + QLatin1Char(';') + m_core.table;
    QStringList fieldNames;
    FormPlan plan;
    EditFormActions actions;
    // These closures ask m_core for its state when they run, not when the form is built, so one
    // form serves browsing, inserting and updating.
    actions.inInsertState = [this] { return m_core.state() == EditState::Insert; };
    actions.dictionaryPick = [this](TParaButton* b, bool selectMode) {
        DictionaryPick(b, selectMode, m_core.state() == EditState::Browse, m_infoLookups);
    };
    actions.dictionaryLeave = [this](QLineEdit* e) {
        DictionaryLeave(e, QApplication::focusWidget(), m_infoLookups);
    };
    actions.customComponentHook = [](QObject* component) { CustomHooks::Component(component); };
    actions.customValidation = [] { CustomHooks::Validation(); };
    m_infoLookups.clear();
    const int formRows = BuildEditForm(sb_data, moduleText, m_core.rows(), &fieldNames, &plan, actions);
    m_gridTitles.clear();
    QStringList sortFields;
    for (const PlannedGridColumn& c : plan.gridColumns) {
        sortFields << c.field;
        m_gridTitles << c.title;
    }
    // Without planned columns every field of the form is both a sort choice and its own title. The
    // two lists are matched by index, here and in afterOpen(), so they must always be filled
    // together.
    if (sortFields.isEmpty())
        sortFields = fieldNames, m_gridTitles = fieldNames;
    m_core.setSortFields(sortFields);
    m_syncing = true;
    cb_sorrend->clear();
    cb_sorrend->addItems(m_gridTitles);
    cb_sorrend->setCurrentIndex(m_gridTitles.isEmpty() ? -1 : 0);
    m_syncing = false;
    // The box's own signal was ignored while it was being filled, so the index is passed on by
    // hand; it is -1 when there are no columns.
    m_core.setSortIndex(cb_sorrend->currentIndex());
    m_core.finishRebuild();
    m_gridSized = false;
    // The data panel shrinks to the form, never grows beyond its design height.
    const int wanted = formRows * 22 + 8;
    // 6 form rows need 6 * 22 + 8 = 140 pixels and get them; 16 rows would need 360 and are held
    // at 350.
    const int panel = std::min(kDesignPanelHeight, wanted);
    // The splitter gives the scroll area's outer height: its frame comes on top of the form's.
    const int outer = panel + 2 * sb_data->frameWidth();
    // The splitter shares out its own height in proportion: the grid gets exactly the rest.
    const int total = Splitter1->height() > outer ? Splitter1->height() - Splitter1->handleWidth() : height();
    // With a splitter 500 high, a handle of 5 and an outer height of 142, total is 495 and the
    // grid is given 353. In a very low window it still asks for 100.
    Splitter1->setSizes({outer, std::max(100, total - outer)});
    sb_data->setProperty("panelHeight", panel);
}

// m_core gets the state first, because SetFieldsEditable() reads it from there. Moving, inserting
// and deleting belong to browsing, storing and cancelling to editing, so the two groups of
// controls are enabled in turn.
void TTorzsfm::SetState(EditState state) {
    m_core.setState(state);
    l_state->setText(ActionWord(TorzsCore::StateName(state)));
    const bool editing = state != EditState::Browse;
    SetFieldsEditable();
    for (QToolButton* b : {b_insert, b_edit, b_delete, b_aktuj})
        b->setEnabled(!editing);
    for (QAction* a : {m_insertAction, m_editAction, m_deleteAction, m_copyAction})
        a->setEnabled(!editing);
    for (QToolButton* b : {b_post, b_cancel})
        b->setEnabled(editing);
    m_postAction->setEnabled(editing);
    m_cancelAction->setEnabled(editing);
    grid->setEnabled(!editing);
    // Switching the filter reopens the rows, which would throw away what is being typed.
    m_activeOnly->setEnabled(m_core.hasActiveColumn() && !editing);
    cb_aktiv->setEnabled(!editing);
    // Marks on unknown codes concern typed values, which no longer exist once editing has ended.
    if (!editing)
        ClearUnknownCodeMarks(sb_data);
}

// Looks at the form's direct children only. Edits become read-only rather than disabled, so their
// text can still be selected and copied while browsing.
void TTorzsfm::SetFieldsEditable() {
    QWidget* form = sb_data->widget();
    if (!form)
        return;
    const EditState state = m_core.state();
    const bool browse = state == EditState::Browse;
    for (QObject* o : form->children()) {
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            e->setReadOnly(browse);
        } else if (auto* b = qobject_cast<TParaButton*>(o)) {
            const QString text = b->text();
            // The captions the form plan gave these buttons, in the window's language.
            if (text == u"+" || text == QCoreApplication::translate("Framework", "Text") ||
                text == QCoreApplication::translate("Framework", "Karton") ||
                text == QCoreApplication::translate("Framework", "Kép"))
                b->setEnabled(true);
            else if (b->param3 == 1)
                b->setEnabled(state == EditState::Update); // buttons meant for changing a row
            else
                b->setEnabled(!browse);
        } else if (auto* p = qobject_cast<QPushButton*>(o)) {
            p->setEnabled(!browse);
        }
    }
}

// Has to follow each opening of the rows: formats and titles are set on the query's fields, and
// the grid is attached here after detachGrid(). It ends by showing the current row.
void TTorzsfm::afterOpen() {
    Query& q = m_core.rows();
    l_tetel->setText(QString::number(q.recordCount()) + QCoreApplication::translate("Framework", " tétel") +
                     filterNote());
    b_kivalaszt->setEnabled(q.recordCount() > 0);
    m_selectAction->setEnabled(m_selectMode && q.recordCount() > 0);
    if (QWidget* form = sb_data->widget()) {
        for (QObject* o : form->children()) {
            auto* e = qobject_cast<QLineEdit*>(o);
            const QString hint = e ? e->property("hint").toString() : QString();
            if (hint.isEmpty())
                continue;
            // Drops the two-character prefix of the edit's object name and takes at most 20
            // characters after it: "e_AR" leads to field AR. Edits without a matching numeric
            // field are passed over.
            if (Field* f = q.findField(e->objectName().mid(2, 20)); f && isNumeric(f->dataType()))
                f->setDisplayFormat(hint);
        }
    }
    const QStringList& fields = m_core.sortFields();
    for (qsizetype i = 0; i < fields.size() && i < m_gridTitles.size(); ++i)
        if (Field* f = q.findField(fields[i]))
            f->setDisplayLabel(m_gridTitles[i]);
    // Attaching the rows and hiding columns can change the grid's current row, which must not move
    // the record.
    m_syncing = true;
    m_model->setQuery(&q);
    // All columns of the query are in the model; those that are not sort choices are only hidden,
    // so column numbers still equal field numbers.
    for (int c = 0; c < q.fieldCount(); ++c)
        grid->setColumnHidden(c, !fields.contains(q.field(c)->fieldName(), Qt::CaseInsensitive));
    if (!m_gridSized) {
        sizeGridColumns();
        m_gridSized = true; // later reloads keep what the user set
    }
    m_syncing = false;
    showCurrent();
}

void TTorzsfm::sizeGridColumns() {
    // Wide enough for the column's values (up to a sensible limit) and for its title.
    constexpr int kMaxChars = 30;
    const QFontMetrics values(grid->font());
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const int digit = values.horizontalAdvance(QLatin1Char('0'));
    Query& q = m_core.rows();
    for (int c = 0; c < q.fieldCount(); ++c) {
        const Field* f = q.field(c);
        const int chars = std::clamp(f->displayWidth(), 4, kMaxChars);
        const int title = titles.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        // With digits 7 pixels wide, a field of width 100 is cut to 30 characters and gets 30 * 7
        // + 12 = 222. A field of width 1 counts as 4 characters, 28 pixels, so a title of 50
        // decides and gives 62.
        grid->setColumnWidth(c, std::max(chars * digit, title) + 12);
    }
}

// Brings form, info texts and grid in line with the current record, and empties the form when
// there is none. Since it overwrites the edits, typed values are lost by calling it, which is what
// CancelClick() relies on.
void TTorzsfm::showCurrent() {
    Query& q = m_core.rows();
    if (q.recNo() >= 0)
        ShowRecord(q, sb_data);
    else
        ClearFields(sb_data);
    // A broken info source is reported, and the row is still shown and can be left.
    guarded(this, [this, &q] { RefreshInfoTexts(sb_data, q, m_infoLookups); })();
    // Selecting the row reports a change of the current row, which would lead straight back here.
    m_syncing = true;
    if (q.recNo() >= 0)
        grid->selectRow(int(q.recNo()));
    m_syncing = false;
}

// What narrows the rows, for the count line: the caller's filter, the active-only switch.
QString TTorzsfm::filterNote() const {
    const bool filtered = !m_core.whereClause.trimmed().isEmpty();
    // The switch may be on for a table that has no active column; it narrows nothing there and
    // must not be mentioned.
    const bool activeOnly = m_core.activeOnly && m_core.hasActiveColumn();
    if (filtered && activeOnly)
        return QCoreApplication::translate("Framework", " (szűrt, csak aktív)");
    if (filtered)
        return QCoreApplication::translate("Framework", " (szűrt)");
    return activeOnly ? QCoreApplication::translate("Framework", " (csak aktív)") : QString();
}

// Pressing the hidden button makes the exclusive group release the visible one, so a finished or
// refused action leaves no button down.
void TTorzsfm::releaseButtons() {
    b_kamu->setChecked(true);
}

// The menu item is the source of the active-only switch; the check box only follows it.
void TTorzsfm::Reload() {
    m_core.activeOnly = m_activeOnly->isChecked();
    detachGrid();
    m_core.Reload();
    afterOpen();
}

// Moving away from an edit is allowed when nothing was changed, and the window then falls back to
// browsing. With changes the user is told to store or drop them, and the record stays.
void TTorzsfm::Navigate(int direction) {
    if (m_core.state() != EditState::Browse) {
        if (m_core.HasChanges(EditFormFields(sb_data))) {
            ui().information(QCoreApplication::translate(
                "Framework", "Adatbevitel közben van. Tárolja le, vagy dobja el!"));
            return;
        }
        SetState(EditState::Browse);
    }
    Query& q = m_core.rows();
    if (!q.active())
        return;
    switch (direction) {
    case 0:
        q.first();
        break;
    case 1:
        q.prior();
        break;
    case 2:
        q.next();
        break;
    default:
        q.last();
    }
    showCurrent();
    releaseButtons();
}

// The defaults must come after the clearing, or they would be wiped at once, and the hook runs
// last so that it finds the form filled. The defaults are the lists the caller gave to run().
void TTorzsfm::InsertClick() {
    if (!m_core.writable || m_core.state() != EditState::Browse)
        return;
    ClearFields(sb_data);
    SetState(EditState::Insert);
    ApplyNewRowDefaults(sb_data, m_newRowNames, m_newRowValues);
    CustomHooks::AfterInsert(m_core.rows(), sb_data);
}

// Like InsertClick() but without clearing, so the values of the current row stay in the form as
// the start of the new one. It needs a row to copy from.
void TTorzsfm::CopyClick() {
    if (m_core.writable && m_core.state() == EditState::Browse && m_core.rows().recordCount() > 0) {
        SetState(EditState::Insert);
        ApplyNewRowDefaults(sb_data, m_newRowNames, m_newRowValues);
        CustomHooks::AfterInsert(m_core.rows(), sb_data);
        return;
    }
    releaseButtons();
}

// In an empty table, a read-only window or during another edit nothing changes except that the
// pressed button is released.
void TTorzsfm::EditClick() {
    if (m_core.writable && m_core.state() == EditState::Browse && m_core.rows().recordCount() > 0) {
        SetState(EditState::Update);
        CustomHooks::OnEdit(m_core.table);
        return;
    }
    releaseButtons();
}

void TTorzsfm::DeleteClick() {
    detachGrid(); // a delete reloads the rows
    m_core.Delete();
    // Attaches the grid again whether or not Delete() removed anything, since it was detached
    // beforehand.
    afterOpen();
    releaseButtons();
}

// Returns true only when a row was really stored; SelectClick() and confirmClose() go on only
// then. While browsing there is nothing to store, so the answer is false.
bool TTorzsfm::PostClick() {
    if (m_core.state() == EditState::Browse) {
        releaseButtons();
        return false;
    }
    EditFormFields fields(sb_data);
    detachGrid(); // storing reloads the rows
    const bool stored = m_core.Post(fields, [&fields](const QString& f) { return fields.required(f); });
    // Comes before the test because a refused post needs the grid back too. The state and the
    // typed values then stay as they are, so the user can correct them.
    m_model->setQuery(&m_core.rows());
    if (!stored)
        return false;
    afterOpen();
    SetState(EditState::Browse);
    releaseButtons();
    // In selection mode storing a row also chooses it and ends the dialog. The state is already
    // Browse here, so SelectClick() does not post a second time.
    if (m_selectMode)
        SelectClick();
    return true;
}

// Reading the current row back into the form is the whole undo: until a post, typed values live
// only in the edits.
void TTorzsfm::CancelClick() {
    showCurrent();
    releaseButtons();
    SetState(EditState::Browse);
}

// The sort index must be set before the reload, which opens the rows in the new order.
void TTorzsfm::SortChanged(int index) {
    m_core.setSortIndex(index);
    Reload();
    if (Field* f = m_core.rows().findField(m_core.sortField())) {
        // Limits the search text to the width of the sort column. A width of 0 means unknown and
        // falls back to 32767, the usual maximum of a line edit.
        const int width = f->displayWidth() > 0 ? f->displayWidth() : 32767;
        e_keres->setMaxLength(width);
    }
    e_keres->setFocus();
    // The text already typed is looked up again in the new column, cut to the new limit if it was
    // longer.
    if (!e_keres->text().isEmpty())
        SearchChanged();
}

// If the search reports no hit, the form and the grid stay on the row they show.
void TTorzsfm::SearchChanged() {
    if (m_core.Search(e_keres->text()))
        showCurrent();
}

// During an edit the row is stored first, and a refused post stops the selection.
void TTorzsfm::SelectClick() {
    if (m_core.state() != EditState::Browse && !PostClick())
        return;
    // Values come from the form's edits in their order on the form, names from the query's
    // columns, so the two lists need not have the same length.
    m_valueList.clear();
    if (QWidget* form = sb_data->widget()) {
        for (QObject* o : form->children()) {
            if (auto* e = qobject_cast<QLineEdit*>(o))
                m_valueList << e->text();
            else if (auto* m = qobject_cast<QPlainTextEdit*>(o))
                m_valueList << m->toPlainText();
        }
    }
    m_nameList.clear();
    for (int i = 0; i < m_core.rows().fieldCount(); ++i)
        m_nameList << m_core.rows().field(i)->fieldName();
    // Set before done(), because run() looks at it as soon as exec() returns.
    m_selected = true;
    hide();
    done(QDialog::Accepted);
}

void TTorzsfm::BackClick() {
    // Cleared before close(), not after: closing may lead to a post, which in selection mode
    // selects the row and sets the flag again.
    m_selected = false;
    close();
}

// Returns true only when the state is Browse at the end, either because nothing was being edited
// or because the edit was stored or dropped.
bool TTorzsfm::confirmClose() {
    if (m_core.state() == EditState::Browse)
        return true;
    // The answer is the button's position in the list: 0 no, 1 yes with saving, 2 yes without
    // saving. Anything but 1 or 2 keeps the window open, so the order of the texts must not
    // change.
    const int answer = ui().messageDialog(
        QCoreApplication::translate("Framework", "Adatbevitel közben van. Biztosan bezárja az ablakot?"), 0,
        {QStringLiteral("Nem"), QCoreApplication::translate("Framework", "Igen, mentéssel"),
         QCoreApplication::translate("Framework", "Igen, mentés nélkül")});
    if (answer == 1)
        return PostClick(); // a refused post keeps the window and the typed values
    if (answer == 2) {
        CancelClick();
        return true;
    }
    return false;
}

// Esc: the dialog's reject, which would hide the window past closeEvent and lose what is typed.
void TTorzsfm::reject() {
    if (!confirmClose())
        return;
    m_reloadData = false;
    QDialog::reject();
}

void TTorzsfm::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    m_reloadData = false;
    // For a visible dialog the base class calls reject(), which asks confirmClose() again. By now
    // the state is Browse, so the user sees the question only once.
    QDialog::closeEvent(event);
}

// The two lists work both ways: on entry they hold defaults for new rows, on a true return the
// names and values of the selection. Without a selection the caller's lists and row are left
// untouched.
bool TTorzsfm::run(const TableWindowRequest& request, QStringList& fieldNames, QStringList& values,
                   ASelectedRecord& selected) {
    m_newRowNames = fieldNames;
    m_newRowValues = values;
    // MINIMIZED and an empty state are not acted on, so the window keeps the state it had.
    if (request.windowState == u"MAXIMIZED")
        setWindowState(Qt::WindowMaximized);
    else if (request.windowState == u"NORMAL")
        setWindowState(Qt::WindowNoState);
    // Shown (modal) before the form is built: the form is laid out for the data area's real
    // width, which a hidden window does not have yet.
    setWindowModality(Qt::ApplicationModal);
    show();
    prepare(request);
    // Blocks until the dialog ends. The window object lives on in the registry with its form and
    // rows, which is what makes the next opening quicker.
    exec();
    if (!m_selected)
        return false;
    fieldNames = m_nameList;
    values = m_valueList;
    Query& q = m_core.rows();
    // The rows are still open after the dialog has closed, so the chosen record can be read here.
    // Entries are appended, so the caller has to pass an empty row.
    if (q.active() && q.recNo() >= 0)
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field* f = q.field(i);
            selected.push_back({f->fieldName(), GenericTypeName(f->dataType()), f->value()});
        }
    return true;
}

// Must run before the first OpenTableWindow(), which otherwise finds no factory and returns false.
// The windows are created without a parent because the registry owns them.
void RegisterTorzsWindow() {
    TableWindowRegistry::instance().setFactory([](const QString& table, const QString& module) {
        return std::make_unique<TTorzsfm>(table, module);
    });
}
