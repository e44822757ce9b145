#pragma once

#include "builder/fieldcondition.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "exec/executor.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class QueryModel;
class BuilderUi;
class FileTable;
class Field;
class TcompareFm;
class TDBClonefm;

// The script file the "Save database" page proposes for a database: an alias's name, or the
// name of a database file (without folder and extension), with ".SQL".
QString proposedScriptName(const QString& dbName);

// The main window: database and table choosers, the command area, the information area and
// the result grid.
class Tvelmor2fm : public QMainWindow {
    Q_OBJECT
public:
    explicit Tvelmor2fm(QWidget* parent = nullptr);
    ~Tvelmor2fm() override;

    // How a connect was started.
    enum class ConnectSource { Alias, File, TypedServer, LoginPrompt };

    // Operations other windows and tests call.
    void EnableCommands(bool value);
    // name: the alias list's text, unless given (Connect As keeps a name the list may not hold).
    void cb_dbClick(ConnectSource source = ConnectSource::Alias, const QString& name = QString());
    void OpenGDBClick();
    void OpenanInterbasefileanywhere1Click();
    void b_opendgbClick();
    void ConnectAsClick();
    void DisconnnectClick();
    void RefreshClick();
    void OpendBaseClick();
    void EnsureConnected();
    void ShowAliasInfo();
    void ReleaseBrowseWindows();
    void ClearClick();
    void sb_fontClick();
    void OptionsClick();
    void InfoClick();
    void BrowseallfieldsClick(bool allFields);
    void FillAliasList();
    void cb_tablakClick();
    void SavestructureClick();
    // The "Save database" page.
    void SavealltablesClick();
    void b_savebrowseClick();
    void b_selectallClick();
    void b_selectnoneClick();
    void cb_notmpClick();
    void b_saveallClick();
    // Asks before files that exist are replaced (not the one the save dialog already asked about).
    bool confirmReplacing(const QStringList& targets);
    void UpdatestructureClick(bool update);

    // Running SQL.
    void ExecuteClick(bool allMode);
    // Halt: the run stops before its next line, and a statement running now is cancelled.
    void sb_haltClick();
    // Runs a statement's server call on another thread; meanwhile the window paints, shows the
    // running time and takes a click on Halt.
    // onTick runs on this thread every tickMs milliseconds while it runs.
    void runStatementInBackground(const std::function<void()>& work, const std::function<void()>& onTick = {},
                                  int tickMs = 200);
    // Opens a SELECT in the query on another thread; the grid shows its rows as they come and
    // the Exec buttons stay usable (a new run stops this fetch first).
    void runSelectInBackground(Query& query);
    bool busy() const { return m_busy; }
    // While one lives the window runs SQL: busy cursor, running time, only Halt can be pressed.
    class BusyScope {
    public:
        explicit BusyScope(Tvelmor2fm* window);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Tvelmor2fm* m_window;
        bool m_outermost;
    };
    // The application-wide error reporter: builds err_lines, saves and shows them per the options.
    void ReportError(QObject* sender, std::exception_ptr error);
    void OpenSQLClick(bool andExecute);
    // Open && Exec's run of a script file, on another thread, filling the logs and counters.
    void runScriptFile(const QString& file);
    void SaveSQLClick(bool history);
    void PreviousSQLClick(bool back);
    void ClearhistoryClick();
    void CompareClick(); // the compare window, not modal
    void Clone1Click();  // the clone window, not modal
    void showCounters();
    // Record navigator of the grid.
    void navigate(int button); // 0 first, 1 prior, 2 next, 3 last

    // State.
    QStringList db_names;
    QStringList stmt_lines;
    QStringList alias_params;
    QStringList struct_lines;
    QStringList err_lines;
    QString db_name;
    QString act_table;
    QString driver_name;
    QString sql_file_name;
    QString history_file_name;
    // The encoding of the command file last opened: Save writes the text back in it.
    TextFileFormat sql_file_format;
    // USE db switched the working connection's schema: the table lists follow it.
    void schemaChanged();
    CommandCounters counters; // cmd_total, cmd_actual, cmd_done, cmd_error
    bool halt_flag = false;

    Query q_sql;
    Query q_tabla; // probes a table's columns on engines without a catalogue
    AFieldarray fieldConditions; // one record per field of the current table
    QStringList tableFields;     // the current table's fields, in catalogue order
    QueryModel* ds_grid = nullptr; // the grid's data source: q_sql after a SELECT
    // The direct table view: a dBase file opened into the grid, apart from the working connection.
    std::unique_ptr<FileTable> t;
    TcompareFm* compareFm = nullptr; // made on first use, then reused
    TDBClonefm* cloneFm = nullptr;
    std::vector<std::unique_ptr<Field>> tFields;
    qsizetype tRow = 0;
    void closeDirectTableView();
    // Grid columns as wide as the fields' display widths (in digits), within reason.
    void fitGridColumns(const std::vector<const Field*>& fields);

    // Controls (named as their objectName).
    QWidget* p_top = nullptr;
    QComboBox* cb_db = nullptr;
    QComboBox* cb_tablak = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* l_running = nullptr; // "Running 0:07" while a statement runs
    QLabel* l_version = nullptr;
    QWidget* p_command = nullptr;
    QWidget* p_buttons = nullptr;
    QTabWidget* pc_command = nullptr;
    QWidget* p_fields = nullptr;
    QWidget* p_info = nullptr;
    QWidget* p_info_top = nullptr;
    QTabWidget* pc_result = nullptr;
    QWidget* p_grid = nullptr;
    QTableView* DBGrid1 = nullptr;

    QToolButton* sb_clear = nullptr;
    QToolButton* sb_build = nullptr;
    QToolButton* sb_execute = nullptr;
    QToolButton* sb_halt = nullptr;
    QToolButton* sb_opensql = nullptr;
    QToolButton* sb_savesql = nullptr;
    QToolButton* sb_prevsql = nullptr;
    QToolButton* sb_nextsql = nullptr;
    QToolButton* sb_font = nullptr;
    QToolButton* sb_openexec = nullptr;
    QToolButton* sb_execall = nullptr;
    QComboBox* cbx_select = nullptr;
    QComboBox* cbx_alter = nullptr;
    BuilderUi* builder = nullptr; // the Select, Insert, Update and Delete pages and the field panel

    QPlainTextEdit* m_parancs = nullptr;
    QPlainTextEdit* m_archiv = nullptr;
    QPlainTextEdit* m_error = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPlainTextEdit* m_info = nullptr;
    QPlainTextEdit* MemoTInfo = nullptr;
    QPlainTextEdit* m_dbstru = nullptr;

    QLabel* l_actcommand = nullptr;
    QLabel* l_allcommands = nullptr;
    QLabel* l_success = nullptr;
    QLabel* l_error = nullptr;
    QLabel* l_db = nullptr;
    QToolButton* b_clearhistory = nullptr;
    QToolButton* b_savehistory = nullptr;

    QLineEdit* e_keres = nullptr;
    QLineEdit* e_sqlname = nullptr;
    QProgressBar* pb_grid = nullptr;
    // The result grid's toolbar and "&Result" commands.
    QToolButton* sb_lista = nullptr;
    QToolButton* sb_savetable = nullptr;
    QToolButton* sb_saveexcel = nullptr;
    class GridCommands* gridCommands = nullptr;

    QCheckBox* cb_clearsql = nullptr;
    QCheckBox* cb_qualified = nullptr;
    QCheckBox* cb_history = nullptr;
    QCheckBox* cb_step = nullptr;
    QCheckBox* cb_errormessage = nullptr;
    QCheckBox* cb_aborterror = nullptr;
    QCheckBox* cb_saveerror = nullptr;
    QCheckBox* cb_savehistory = nullptr;
    QCheckBox* cb_justthesql = nullptr;
    QCheckBox* cb_unaffected = nullptr;
    QCheckBox* cb_noopentmp = nullptr;
    QCheckBox* cb_perstar = nullptr;
    QCheckBox* cb_clear = nullptr;
    // Which part of the structure Save structure writes: all, before the data, after the data.
    class QComboBox* cbx_structurepart = nullptr;

    QListWidget* cb_selecttable = nullptr;
    QWidget* p_saveall = nullptr;
    QPushButton* b_savebrowse = nullptr;
    QLineEdit* e_saveall = nullptr;
    class QRadioButton* rb_1file = nullptr;
    class QRadioButton* rb_sokfile = nullptr;
    QCheckBox* cb_withdelete = nullptr;
    QCheckBox* cb_notmp = nullptr;
    QCheckBox* cb_overwrite = nullptr;
    QPushButton* b_selectall = nullptr;
    QPushButton* b_selectnone = nullptr;
    QPushButton* b_saveall = nullptr;

    QLineEdit* e_dbserver = nullptr;
    QLineEdit* e_username = nullptr;
    QLineEdit* e_password = nullptr;
    QPushButton* b_opendgb = nullptr;

    QMenu* mnuDatabase = nullptr;
    QMenu* mnuSqlCommand = nullptr;
    QMenu* mnuResult = nullptr;
    QMenu* mnuBrowse = nullptr;
    QAction* action(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopBar(QWidget* parent);
    QWidget* buildCommandArea(QWidget* parent);
    QWidget* buildInfoArea(QWidget* parent);
    QWidget* buildGridArea(QWidget* parent);
    void buildMenus();
    QWidget* buildOptionsPage();
    QWidget* buildOpenDatabasePage();
    QWidget* buildSaveDatabasePage();
    void setTableLists(const QStringList& tables, const QStringList& saveList);
    // Leaves the window not connected: the reason (empty when the login was cancelled) in a
    // message and on "DB Info", the Open database page refilled for another try.
    void connectFailed(const QStringList& params, const QString& reason);
    // The alias box and the window title name the database connected ("" when none).
    void showDatabaseName(const QString& name);
    // Empties everything that belonged to the database connected before.
    void forgetDatabase();
    bool eventFilter(QObject* watched, QEvent* event) override;
    ConnectSource m_lastSource = ConnectSource::Alias;
    QString m_lastTried;         // the name of the last connect tried, connected or not
    QString m_confirmedSaveFile; // a script file the user already agreed to replace
    void setBusy(bool busy);
    bool m_shownOnce = false;
    bool m_busy = false;
    bool m_statementRunning = false;
    bool m_streaming = false; // a SELECT's rows are being fetched into the grid
    std::atomic<bool> m_fetchStop{false};
    Query* m_fetching = nullptr; // the query runSelectInBackground fills
    int m_rerun = 0;             // Exec (1) or Exec All (2) pressed during a fetch
    void setStreaming(bool on);
    bool m_closeRequested = false;
    QList<QPointer<QWidget>> m_disabledWhileBusy;
    class QHBoxLayout* m_templateRow = nullptr;
};
