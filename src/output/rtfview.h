#pragma once

#include <QPrinter>
#include <QString>
#include <QWidget>

class Query;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The listing viewer: any open data set as a fixed-width listing, to print, save as rich text
// or export to a file or table.
class TRtfViewfm : public QWidget {
    Q_OBJECT
public:
    explicit TRtfViewfm(QWidget* parent = nullptr);

    // Set by the opener before the window is shown.
    ::Query* Query = nullptr;
    QString Title;

    // Fills re1 with the listing of the data set (empty when it is not open). A long listing
    // shows its first lines at once and the rest follows in parts from the event loop, so the
    // window is on screen and answers while a large result is still going in.
    void ShowData(::Query* dataSet);
    // True when the whole listing is in re1.
    bool listingComplete() const { return m_pending.isEmpty(); }
    // Puts the rest of the listing into re1 now (before printing or saving it).
    void finishListing();
    // Shows the window, or brings it to the front when it is shown already.
    void showViewer();

    void b_printClick();
    void b_printdialogClick();
    void b_fontClick();
    void b_txtClick();
    void b_saveClick();

    // The printer "Nyomtat" prints on; the print dialog sets it up.
    QPrinter& printer() { return m_printer; }

    QPushButton* b_save = nullptr;
    QPushButton* b_txt = nullptr;
    QPushButton* b_print = nullptr;
    QPushButton* b_printdialog = nullptr;
    QPushButton* b_font = nullptr;
    QPushButton* b_vissza = nullptr;
    QProgressBar* pbar = nullptr;
    QPlainTextEdit* re1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void appendPendingLines(qsizetype lines);

    QPrinter m_printer;
    QString m_pending;         // the listing while it goes into re1
    qsizetype m_pendingAt = 0; // what is not in re1 yet starts here (at a line break)
    QTimer* m_fill = nullptr;
};
