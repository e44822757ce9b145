#pragma once

#include "import/importrun.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTemporaryDir;
class QWidget;

// The import window: the file, sheet and table of the run, its two result lists and progress.
class TXLSprocfm : public QDialog {
    Q_OBJECT
public:
    explicit TXLSprocfm(QWidget* parent = nullptr);
    ~TXLSprocfm() override;

    TXLSbeoparams params; // filled by whoever opens the window
    QString TempTable;    // the temporary table of the runs since start

    // How workbooks are opened, and how a list file is shown in the spreadsheet program.
    SheetOpener opener;
    std::function<void(const QString&)> showInSpreadsheet;

    void b_tallozClick();
    void b_indulClick();
    void b_hibalistaClick();
    void b_excelnexokeClick();
    bool running() const { return m_running; }
    const ImportOutcome& lastOutcome() const { return m_outcome; }

    QWidget* Panel3;
    QPushButton* b_indul;
    QPushButton* b_hibalista;
    QPushButton* b_excelnexoke;
    QPushButton* b_vissza;
    QTabWidget* pc1;
    QWidget* ts_beo;
    QWidget* ts_save;
    QLabel* Label1;
    QPushButton* b_talloz;
    QLineEdit* e_file;
    QLabel* Label2;
    QLineEdit* e_sheetx;
    QLabel* Label3;
    QLineEdit* e_sheetname;
    QLabel* Label4;
    QLineEdit* e_sqltabla;
    QTabWidget* pc2;
    QWidget* TabSheet1;
    QPlainTextEdit* m_hiba;
    QWidget* TabSheet2;
    QPlainTextEdit* m_oke;
    QProgressBar* pb1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class Sink;
    QStringList visibleList() const;
    void setRunning(bool on);

    bool m_running = false;
    ImportOutcome m_outcome;
    std::unique_ptr<QTemporaryDir> m_csvDir;
    QStringList m_csvFiles; // list files written into the output folder, removed with the window
};
