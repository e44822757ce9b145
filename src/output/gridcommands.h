#pragma once

#include <QObject>
#include <QString>

class Query;
class QueryModel;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;
class TRtfViewfm;

// The main window's controls the result commands work with.
struct GridControls {
    Query* q_sql = nullptr;
    QueryModel* ds_grid = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* cb_tablak = nullptr;
    QListWidget* cb_mezok = nullptr; // the builder's field list: the field Locate searches
    QPlainTextEdit* m_parancs = nullptr;
    QTabWidget* pc_result = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLineEdit* e_keres = nullptr;
    QLineEdit* e_sqlname = nullptr;
    QProgressBar* progress = nullptr; // shows how far an export is
    QToolButton* sb_lista = nullptr;
    QToolButton* sb_savetable = nullptr;
    QToolButton* sb_saveexcel = nullptr;
    QAction* List = nullptr;
    QAction* SaveasTable = nullptr;
    QAction* SaveforExcel = nullptr;
    QAction* SavetoCommandarea = nullptr;
};

// The commands on the result grid: the listing preview, the exports, the result as INSERT
// statements in the command area, Locate and the memo display. Connects the controls itself.
class GridCommands : public QObject {
    Q_OBJECT
public:
    GridCommands(const GridControls& controls, QWidget* window);

    // The result grid shows q_sql, and it has rows.
    bool resultHoldsRows() const;
    // resultHoldsRows(); when the grid shows a table file instead, says why its rows cannot go.
    bool exportableResult() const;

    void ListClick();
    void SaveasTableClick();
    void SaveforExcelClick();
    void SavetoCommandareaClick();
    void e_keresChange();
    void Showmemo(int column);

    // The listing viewer, made with the first preview and reused.
    TRtfViewfm* viewer();

    // More rows than this are put into the command area only after the user agrees.
    static constexpr qsizetype commandAreaRowsWithoutAsking = 100000;

private:
    bool gridShowsResult() const;
    GridControls c;
    QWidget* m_window;
    TRtfViewfm* m_viewer = nullptr;
    QString m_missingField; // a Locate field reported missing once, until text or field change
};
