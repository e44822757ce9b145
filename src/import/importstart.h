#pragma once

#include "import/importdefs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The small dialog in front of the import window: which definition set (BEOVEZ's module and
// table), which file and sheet, whether through a temporary table, and where list files go.
class TImportStartfm : public QDialog {
    Q_OBJECT
public:
    explicit TImportStartfm(QWidget* parent = nullptr);

    // Fills the list of definition sets, the current table's first; false, after telling the
    // user, when the database has none.
    bool LoadDefinitionSets(const QString& currentTable);
    // What the dialog's controls say.
    TXLSbeoparams Params() const;

    QComboBox* cb_beovez;
    QLineEdit* e_file;
    QPushButton* b_talloz;
    QLineEdit* e_sheetx;
    QLineEdit* e_sheetname;
    QCheckBox* cb_tmp;
    QLineEdit* e_tmpminta;
    QLineEdit* e_outdir;
    QPushButton* b_tovabb;
    QPushButton* b_megse;

signals:
    void chosen();

private:
    void b_tallozClick();
    void b_tovabbClick();
    QList<QPair<QString, QString>> m_sets; // module, table
};

// The Browse menu's way into the import: the start dialog, then the import window (one of each
// per owner, kept so that later runs reuse the window's temporary table name).
void OpenImportWindow(QWidget* owner, const QString& currentTable);
