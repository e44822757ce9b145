#pragma once

#include "output/textreport.h"

#include <QDialog>
#include <QString>

class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

// The text file editor: edits a plain text file, saves it in the encoding it was read in,
// reloads and prints it.
class TTextEditfm : public QDialog {
    Q_OBJECT
public:
    explicit TTextEditfm(QWidget* parent = nullptr);

    QString FileName; // set by the opener

    void ujratoltesClick();    // reload
    void MentesClick();        // save
    void MentesmaskentClick(); // save as
    void KepernyoreClick();    // print preview
    void NyomtatoraClick();    // print
    void VisszaClick();        // leave, asking about unsaved changes

    TqrTextNez& report() { return m_report; }

    QLabel* l_file = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QMenuBar* menu = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void save();
    // Asks about unsaved changes (saving when told to); false when the user keeps editing.
    bool askToLeave();
    bool guardedAsk(); // the same, with an error going to the reporter instead of escaping
    void leave();
    QString m_encoding; // the encoding the file was read in; empty: the configured one
    bool m_bom = false;
    TqrTextNez m_report;
    bool m_leaving = false;
};
