#pragma once

#include "engine/connection.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The compare window: one table of a main Firebird database against the same table of a second
// one, and the script that brings the second up to the main one. Not modal; while a comparison
// runs, its commands and closing are shut off and the window only repaints. A database is
// attached only while the window reads it (the table list, a run): a file held open through the
// embedded engine would lock every server client out of it.
class TcompareFm : public QMainWindow {
    Q_OBJECT
public:
    explicit TcompareFm(QWidget* parent = nullptr);
    ~TcompareFm() override;

    bool ConnectMainDatabase(const QString& fileName);
    bool ConnectSecondDatabase(const QString& fileName);
    void CompareClick();
    void saveresultClick();
    void sb_opengdb1Click();
    void sb_opengdb2Click();
    bool running() const { return m_running; }

    Connection db1{QStringLiteral("db1")};
    Connection db2{QStringLiteral("db2")};

    QPushButton* sb_opengdb1 = nullptr;
    QPushButton* sb_opengdb2 = nullptr;
    QLineEdit* e1 = nullptr;
    QLineEdit* e2 = nullptr;
    QCheckBox* cb_gdb1 = nullptr;
    QCheckBox* cb_gdb2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cb_tablak = nullptr;
    QCheckBox* cb_exact = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* Pb1 = nullptr;
    QAction* Compare = nullptr;
    QAction* saveresult = nullptr;
    QAction* close1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool connectDatabase(Connection& db, const QString& fileName, const QString& failure);
    void pathEdited(bool main);
    void detach();
    void fillTables();
    void chooseFile(bool main);
    void setRunning(bool on);

    QString m_path1; // the paths as chosen: the edits may show them otherwise
    QString m_path2;
    bool m_running = false;
};
