#pragma once

#include "builder/builder.h"
#include "builder/fieldcondition.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFont;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

// A caption that starts a step when clicked.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The main window's controls and state the builder works on.
struct BuilderHost {
    QPlainTextEdit* m_parancs = nullptr;
    QTabWidget* pc_command = nullptr;
    QWidget* p_fields = nullptr;
    QComboBox* cbx_select = nullptr;
    QComboBox* cbx_alter = nullptr;
    QToolButton* sb_build = nullptr;
    QAction* buildAction = nullptr; // menu "Build command"
    QCheckBox* cb_qualified = nullptr;
    QCheckBox* cb_clear = nullptr;
    QString* act_table = nullptr;
    AFieldarray* fields = nullptr;
    // Shows the Command page; when not given the builder switches pc_command to page 0 itself.
    std::function<void()> showCommandPage;
};

// The visual statement builder: the Select, Insert, Update and Delete pages, the field panel
// with the condition editor, the quick templates and the build step. Its texts are handled by
// the rules of builder.h; this class only moves them between the controls and those rules.
class BuilderUi : public QObject {
    Q_OBJECT
public:
    enum Page {
        PageCommand = 0,
        PageSelect = 1,
        PageInsert = 2,
        PageUpdate = 3,
        PageDelete = 4,
        PageOpenDatabase = 7
    };

    explicit BuilderUi(const BuilderHost& host, QObject* parent = nullptr);
    ~BuilderUi() override;

    // The pages for pc_command pages 1 to 4; the window puts them in place.
    QWidget* selectPage() const { return m_selectPage; }
    QWidget* insertPage() const { return m_insertPage; }
    QWidget* updatePage() const { return m_updatePage; }
    QWidget* deletePage() const { return m_deletePage; }
    // The quick-template labels "SELECT", "WHERE", "ORDER BY", "INSERT", "UPDATE", "DELETE", in
    // this order, for the button bar's second row.
    QList<ClickLabel*> quickTemplateLabels() const;

    // A table was chosen: a new table fills the field list and its records; then, always, the
    // table goes into the current page's table text.
    void tableChosen(const QString& table, const QStringList& fieldNames, bool sameTable);
    // The Clear command on pages 1 and 2.
    void clearPage(int page);
    // The Font command on pages 1 and 2.
    void applyFont(int page, const QFont& font);
    // Build: the Select, Insert, Update or Delete page into the command text, then the Command
    // page is shown. False when no statement came out; on the other pages the command text is
    // left alone.
    bool buildCommand();

    // Steps of the pages, the field panel and the quick templates.
    void pc_commandChange(int page);
    void l_selectClick();
    void l_fromClick();
    void l_groupbyClick();
    void l_orderbyClick();
    void l_whereClick(); // the WHERE text of the page shown (Select, Update or Delete)
    void l_havingClick();
    void l_setClick();
    void Label15Click();
    void Label21Click();
    void b_goClick();
    void b_allClick(bool check);
    void b_okfeltClick();
    void b_nofeltClick();
    void b_cancelfeltClick();
    void cb_mezokClick();
    void cb_feltetelClick();
    void cb_operatorClick();
    void ResetConditionEditor();
    void quickTemplate(builder::QuickTemplate which);
    void cbx_selectClick();
    void cbx_alterClick();

    // The selected entry of the check-list, -1 for none.
    int selectedField() const;

    // Select page.
    QPlainTextEdit* m_select_select = nullptr;
    QPlainTextEdit* m_select_from = nullptr;
    QPlainTextEdit* m_select_where = nullptr;
    QPlainTextEdit* m_select_groupby = nullptr;
    QPlainTextEdit* m_select_having = nullptr;
    QPlainTextEdit* m_select_orderby = nullptr;
    QComboBox* cb_expression = nullptr;
    ClickLabel* l_select = nullptr;
    ClickLabel* l_from = nullptr;
    ClickLabel* l_where = nullptr;
    ClickLabel* l_groupby = nullptr;
    ClickLabel* l_having = nullptr;
    ClickLabel* l_orderby = nullptr;
    // Insert page.
    ClickLabel* Label15 = nullptr; // "INSERT INTO"
    QLineEdit* e_insertinto = nullptr;
    QPlainTextEdit* m_insert_fields = nullptr;
    ClickLabel* Label21 = nullptr; // " VALUES "
    QPlainTextEdit* m_insert_values = nullptr;
    // Update page.
    QLineEdit* e_update = nullptr;
    ClickLabel* l_set = nullptr;
    QPlainTextEdit* m_update_set = nullptr;
    ClickLabel* l_update_where = nullptr;
    QPlainTextEdit* m_update_where = nullptr;
    // Delete page.
    QLineEdit* e_deletefrom = nullptr;
    ClickLabel* l_delete_where = nullptr;
    QPlainTextEdit* m_delete_where = nullptr;
    // Field panel.
    QListWidget* cb_mezok = nullptr;
    QPushButton* b_all = nullptr;
    QPushButton* b_none = nullptr;
    QPushButton* b_go = nullptr;
    QComboBox* cb_func = nullptr;
    QComboBox* cb_operator = nullptr;
    QCheckBox* cb_plusfelt = nullptr;
    QComboBox* cb_feltetel = nullptr;
    QLineEdit* e_ertek1 = nullptr;
    QLineEdit* e_ertek2 = nullptr;
    QPushButton* b_okfelt = nullptr;
    QPushButton* b_nofelt = nullptr;
    QPushButton* b_cancelfelt = nullptr;
    QLineEdit* e_felt = nullptr;
    // Quick templates.
    ClickLabel* Label4 = nullptr;  // "SELECT"
    ClickLabel* Label29 = nullptr; // "WHERE"
    ClickLabel* Label30 = nullptr; // "ORDER BY"
    ClickLabel* Label9 = nullptr;  // "INSERT"
    ClickLabel* Label12 = nullptr; // "UPDATE"
    ClickLabel* Label18 = nullptr; // "DELETE"

private:
    void buildSelectPage();
    void buildInsertPage();
    void buildUpdatePage();
    void buildDeletePage();
    void buildFieldPanel();
    void buildQuickTemplates();
    void connectHost();

    bool alive() const;
    QString table() const;
    bool qualified() const;
    QString selectedQualifiedField() const;
    QString functionText() const;
    builder::ConditionEditor editor() const;
    builder::SelectTexts readSelect() const;
    void writeSelect(const builder::SelectTexts& texts);
    QStringList expressions() const;
    void setExpressions(const QStringList& list);
    void showCommandPage();
    void setCommandLines(const QStringList& lines);
    void setAllChecked(bool check);

    BuilderHost m_host;
    QPointer<QWidget> m_selectPage;
    QPointer<QWidget> m_insertPage;
    QPointer<QWidget> m_updatePage;
    QPointer<QWidget> m_deletePage;
    QPointer<QWidget> m_fieldPanel;
    QPointer<QWidget> m_templateBar; // owns the quick-template labels until the window takes them
    bool m_quiet = false;            // selection changes made by the builder itself
};
