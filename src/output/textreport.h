#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>

// The text report: a block of lines laid out on A4 portrait pages with 10 mm margins, word-
// wrapped and continued over as many pages as it needs (one empty page for no text), for print
// preview or printing.
class TqrTextNez {
public:
    TqrTextNez();

    QStringList QRMemo1;    // the lines to print
    QString reportTitle;    // the preview's and the print job's title
    int fontPixelSize = 13; // the memo's font size (font "Arial")

    void Preview();
    void Print();
    // Lays the text out on the printer's pages and prints it there.
    void paint(QPrinter& printer) const;
    QPrinter& printer() { return m_printer; }

private:
    QPrinter m_printer;
};
