#pragma once

#include "engine/query.h"
#include "framework/listbuildercore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;
class QueryModel;

// The list builder: the user marks the fields to list and to sort by and sets conditions in a
// grid of one table's fields; the window makes the SELECT, runs it into its own grid, previews
// or stores the result. The fields, marks and conditions are the core's; this class shows them.
class Ttorzsmazsolafm : public QDialog {
    Q_OBJECT
public:
    explicit Ttorzsmazsolafm(QWidget* parent = nullptr);
    ~Ttorzsmazsolafm() override;

    // Shows the window modally for the table; true when it was left with "&Befejez", and then
    // the summaries of the last statement are in FieldsText, FilterText and OrderText.
    bool ShowListBuilder(const QString& table);
    // Everything ShowListBuilder does before the window waits for the user.
    void prepare(const QString& table);

    // The grid's cell actions; row is the field's index (0 = the first field).
    void sgSelectCell(int row, int column);
    void b_keszClick(); // the statement into m_sql
    void b_indulClick();
    void b_ujlekerdezesClick();
    void b_previewClick();
    void b_tarolasClick();
    void b_resultClick();
    void b_whereClick();
    void b_distinctClick();
    void b_okfeltClick();
    void b_megsemClick();
    void b_wheretorolClick();
    void b_wheremindtorolClick();
    void B_feltetelClick();
    void b_visszaClick();

    ListBuilderCore& core() { return m_core; }
    Query& result() { return q_mazsola; }
    int currentRow() const { return m_row; }

    QString FieldsText;
    QString FilterText;
    QString OrderText;

    // Distinct values offered for a condition at most.
    static constexpr int kDistinctLimit = 1000;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint = QString());
    void showGrid();
    void showRow(int row);
    void operatorChanged();
    // Space or Enter on a mark, sort or and/or cell toggles it as a click does; "+" sets and
    // "-" clears a mark or sort number. True when the key was taken.
    bool markKey(int row, int column, int key);
    bool openResult(); // false when the statement was refused or is empty
    void closeResult();

    ListBuilderCore m_core;
    Query q_mazsola{QStringLiteral("q_mazsola")};
    QList<QPair<QString, QVariant>> m_params; // the values of the last generated statement
    QString m_generatedText;                  // the last generated statement as m_sql showed it
    int m_row = 0;
    int m_column = 1;
    bool m_accepted = false;

public:
    QTableWidget* sg = nullptr;
    QPushButton* b_indul = nullptr;
    QPushButton* b_ujlekerdezes = nullptr;
    QPushButton* b_preview = nullptr;
    QPushButton* b_tarolas = nullptr;
    QPushButton* b_result = nullptr;
    QPushButton* b_kesz = nullptr;
    QPushButton* b_where = nullptr;
    QPushButton* b_wheretorol = nullptr;
    QPushButton* b_wheremindtorol = nullptr;
    QPushButton* B_feltetel = nullptr;
    QPushButton* b_vissza = nullptr;
    QLineEdit* e_cim = nullptr;
    QPlainTextEdit* m_sql = nullptr;
    QTableView* grid = nullptr;
    QWidget* p_where = nullptr;
    QListWidget* lb_muv = nullptr;
    QLineEdit* e_szuro = nullptr;
    QLabel* l_tol = nullptr;
    QLabel* l_ig = nullptr;
    QLineEdit* e_ig = nullptr;
    QPushButton* b_distinct = nullptr;
    QComboBox* cb_valaszt = nullptr;
    QPushButton* b_okfelt = nullptr;
    QPushButton* b_megsem = nullptr;

private:
    QueryModel* m_model = nullptr;
};

// The list builder of a window (created on first use as its child and reused while it lives,
// so marks and conditions survive from one opening to the next) shown for the table.
bool ShowListBuilder(const QString& table, QWidget* owner);
