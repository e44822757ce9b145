/*
 * Lays out lines of text on A4 pages for a preview or a printer. Both ways end in paint(), which
 * builds a fresh document from QRMemo1 each time, so the lines, title and font size must be set
 * before Preview() or Print().
 */
#include "output/textreport.h"

#include "common/interaction.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QTextDocument>
#include <QTextOption>

TqrTextNez::TqrTextNez() {
    m_printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void TqrTextNez::paint(QPrinter& printer) const {
    // Set again here because the printer handed in may have another layout.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    printer.setDocName(reportTitle);
    QTextDocument doc;
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(fontPixelSize);
    doc.setDefaultFont(font);
    QTextOption wrap;
    // A word wider than the page is broken instead of running off its edge.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(wrap);
    doc.setDocumentMargin(0);
    doc.setPlainText(QRMemo1.join(QLatin1Char('\n')));
    // Laid out on the page's printable area already, the document is printed as it is instead
    // of with a margin of its own.
    doc.setPageSize(printer.pageRect(QPrinter::Point).size());
    doc.print(&printer);
}

void TqrTextNez::Preview() {
    // The callback keeps this, so the report must live as long as the preview can call it.
    ui().printPreview(m_printer, reportTitle, [this](QPrinter& p) { paint(p); });
}

void TqrTextNez::Print() {
    paint(m_printer);
}
