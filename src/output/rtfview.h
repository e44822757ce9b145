#pragma once

#include "output/listingview.h"

#include <QPrinter>
#include <QString>
#include <QWidget>

class Query;
class QProgressBar;
class QPushButton;

// The listing viewer: any open data set as a fixed-width listing, to print, save as rich text
// or export to a file or table.
class TRtfViewfm : public QWidget {
    Q_OBJECT
public:
    explicit TRtfViewfm(QWidget* parent = nullptr);

    // Set by the opener before the window is shown.
    ::Query* Query = nullptr;
    QString Title;

    // Fills re1 with the listing of the data set (empty when it is not open).
    void ShowData(::Query* dataSet);
    // Shows the window, or brings it to the front when it is shown already.
    void showViewer();

    void b_printClick();
    void b_printdialogClick();
    // Writes the listing as a PDF file the user names; needs no printer.
    void b_pdfClick();
    void b_fontClick();
    void b_txtClick();
    void b_saveClick();

    // The printer "Nyomtat" prints on, one for the whole session; the print dialog sets it up.
    static QPrinter& printer();
    // "Nyomtat" has nothing to print on: no system printer, or PDF output without a file.
    static bool printerNeedsFile();

    QPushButton* b_save = nullptr;
    QPushButton* b_txt = nullptr;
    QPushButton* b_print = nullptr;
    QPushButton* b_printdialog = nullptr;
    QPushButton* b_pdf = nullptr;
    QPushButton* b_font = nullptr;
    QPushButton* b_vissza = nullptr;
    QProgressBar* pbar = nullptr;
    ListingView* re1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
