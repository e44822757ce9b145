#pragma once

#include "framework/dictionary.h"
#include "framework/tablewindow.h"
#include "framework/torzscore.h"

#include <QDialog>
#include <QStyle>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QTableView;
class QToolButton;
class QueryModel;

// The master data window: browses and maintains one table, or picks a row of a dictionary.
// The rows, states and statements are the core's; this class shows them and passes the
// user's actions on.
class TTorzsfm : public QDialog, public TableWindow {
    Q_OBJECT
public:
    TTorzsfm(const QString& table, const QString& module, QWidget* parent = nullptr);
    ~TTorzsfm() override;

    // TableWindow
    bool hasForm() const override;
    bool needsReload() const override { return m_reloadData; }
    QString storedFilter() const override { return m_core.whereClause; }
    bool run(const TableWindowRequest& request, QStringList& fieldNames, QStringList& values,
             ASelectedRecord& selected) override;

    // Everything run() does before waiting for the user: the window is ready to use.
    void prepare(const TableWindowRequest& request);

    void Navigate(int direction); // 0 first, 1 prior, 2 next, 3 last
    void Reload();
    void InsertClick();
    void CopyClick();
    void EditClick();
    void DeleteClick();
    bool PostClick();
    void CancelClick();
    void SortChanged(int index);
    void SearchChanged();
    void SelectClick();
    void BackClick();

    TorzsCore& core() { return m_core; }
    bool selected() const { return m_selected; }
    QStringList selectedNames() const { return m_nameList; }
    QStringList selectedValues() const { return m_valueList; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    QToolButton* addButton(const char* name, const QString& hint, QStyle::StandardPixmap icon);
    void rebuild();
    void SetState(EditState state);
    void SetFieldsEditable();
    void afterOpen();
    void showCurrent(); // the current row into the form and the grid
    void releaseButtons();
    void sizeGridColumns();
    void detachGrid(); // before the rows are reopened: the grid must not read old fields
    bool confirmClose();
    QString filterNote() const;

    TorzsCore m_core;
    QString m_module;
    QString m_tableTitle;
    QStringList m_gridTitles;
    bool m_selectMode = false;
    bool m_selected = false;
    bool m_reloadData = true;
    bool m_syncing = false;
    bool m_gridSized = false;
    QStringList m_nameList;
    QStringList m_valueList;
    QStringList m_newRowNames; // a dictionary caller's default values for a new row
    QStringList m_newRowValues;
    InfoLookups m_infoLookups;

    QButtonGroup* m_buttons = nullptr;
    QToolButton* b_first = nullptr;
    QToolButton* b_prior = nullptr;
    QToolButton* b_next = nullptr;
    QToolButton* b_last = nullptr;
    QToolButton* b_insert = nullptr;
    QToolButton* b_delete = nullptr;
    QToolButton* b_edit = nullptr;
    QToolButton* b_aktuj = nullptr;
    QToolButton* b_post = nullptr;
    QToolButton* b_cancel = nullptr;
    QToolButton* b_kivalaszt = nullptr;
    QToolButton* b_kamu = nullptr;
    QLabel* l_state = nullptr;
    QComboBox* cb_sorrend = nullptr;
    QLineEdit* e_keres = nullptr;
    QLabel* l_enter = nullptr;
    QLabel* l_tablename = nullptr;
    QLabel* l_tetel = nullptr;
    QCheckBox* cb_aktiv = nullptr;
    QLabel* l_readonly = nullptr;
    QScrollArea* sb_data = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTableView* grid = nullptr;
    QueryModel* m_model = nullptr;

    QMenu* m_dataMenu = nullptr;
    QAction* m_insertAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_postAction = nullptr;
    QAction* m_cancelAction = nullptr;
    QAction* m_activeOnly = nullptr;
    QAction* m_searchOnEnter = nullptr;
    QAction* m_selectAction = nullptr;
};

// Lets OpenTableWindow make master data windows.
void RegisterTorzsWindow();
