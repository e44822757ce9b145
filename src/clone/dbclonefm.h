#pragma once

#include "engine/connection.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct CloneOptions;

// The clone window: chosen tables of a source Firebird database copied into a target one. Not
// modal; while a copy runs, only its Stop button takes input and the window cannot be closed.
// The paths are files or server paths ("host:path"), chosen or typed. The window holds no
// attachment between runs: it attaches to read the table list or to run, and detaches after.
class TDBClonefm : public QWidget {
    Q_OBJECT
public:
    explicit TDBClonefm(QWidget* parent = nullptr);
    ~TDBClonefm() override;

    void sb_opengdb1Click(bool source);
    void db_originalAfterConnect();
    void b_selectallClick();
    void b_selectnoneClick();
    void b_cloneClick();
    void b_stopClick() { m_stop = true; }
    bool running() const { return m_running; }

    Connection db_original{QStringLiteral("dbo")};
    Connection db_clone{QStringLiteral("dbc")};

    QPushButton* sb_opengdb1 = nullptr; // source path
    QPushButton* sb_opengdb2 = nullptr; // target path
    QLineEdit* e1 = nullptr;
    QLineEdit* e2 = nullptr;
    QListWidget* cb_selecttable = nullptr;
    QPushButton* b_selectall = nullptr;
    QPushButton* b_selectnone = nullptr;
    QCheckBox* cb_ignoretmp = nullptr;
    QCheckBox* cb_createtables = nullptr;
    QCheckBox* cb_createfields = nullptr;
    QCheckBox* cb_generators = nullptr; // move the sequences' values
    QPushButton* b_clone = nullptr;
    QPushButton* b_close = nullptr;
    QPushButton* b_stop = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* l_table = nullptr;
    QPlainTextEdit* memo_done = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setRunning(bool on);
    CloneOptions options() const;
    void pathEdited(bool source);
    // Both databases let go: a file the embedded engine holds is closed to every server client.
    void detach();

    QString m_sourcePath; // the paths as chosen
    QString m_targetPath;
    bool m_running = false;
    bool m_stop = false;
    friend class CloneWindowSink;
};
