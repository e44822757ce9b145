/*
 * Shows a data set as fixed-width text in a window and passes that text on to a printer, a PDF or
 * an RTF file. Query and Title must be set before the window is shown, because showEvent builds
 * the listing from them. Printing, PDF and RTF then work from the text in re1, while the table
 * export goes back to Query. Printing and PDF share the page layout of the session's one printer.
 */
#include "output/rtfview.h"

#include "common/guard.h"
#include "common/interaction.h"
#include "common/writecheck.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/listing.h"
#include "output/listingview.h"
#include "output/progressbar.h"
#include "output/rtf.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Buttons stand from left to right in the order of the calls, since each is appended to the row;
// the parent widget owns them.
QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}
} // namespace

TRtfViewfm::TRtfViewfm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TRtfViewfm"));
    setWindowTitle(tr("Lista megtekintése"));
    resize(900, 600);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    b_save = button(this, row, "b_save", QCoreApplication::translate("Output", "Letárol táblába"));
    b_txt = button(this, row, "b_txt", QCoreApplication::translate("Output", "Letárol szövegfájlba"));
    b_print = button(this, row, "b_print", QStringLiteral("Nyomtat"));
    b_printdialog =
        button(this, row, "b_printdialog", QCoreApplication::translate("Output", "Nyomtatás beállítás"));
    b_pdf = button(this, row, "b_pdf", QStringLiteral("PDF"));
    b_font = button(this, row, "b_font", QCoreApplication::translate("Output", "Betű beállítás"));
    b_vissza = button(this, row, "b_vissza", QStringLiteral("Vissza"));
    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setRange(0, 100);
    pbar->hide();
    row->addWidget(pbar);
    row->addStretch();
    v->addLayout(row);
    re1 = new ListingView(this);
    re1->setObjectName(QStringLiteral("re1"));
    re1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // A size in pixels leaves the font without a point size of its own, so b_txtClick asks
    // listingPointSize for the points.
    f.setPixelSize(11);
    re1->setFont(f);
    v->addWidget(re1, 1);

    connect(b_save, &QPushButton::clicked, this, guarded(this, [this] { b_saveClick(); }));
    connect(b_txt, &QPushButton::clicked, this, guarded(this, [this] { b_txtClick(); }));
    connect(b_print, &QPushButton::clicked, this, guarded(this, [this] { b_printClick(); }));
    connect(b_printdialog, &QPushButton::clicked, this, guarded(this, [this] { b_printdialogClick(); }));
    connect(b_pdf, &QPushButton::clicked, this, guarded(this, [this] { b_pdfClick(); }));
    connect(b_font, &QPushButton::clicked, this, guarded(this, [this] { b_fontClick(); }));
    connect(b_vissza, &QPushButton::clicked, this, &QWidget::close);
}

// Rebuilds the listing on each show made by the program. Spontaneous events come from the window
// system, such as a restore after minimizing, and leave the text as it stands.
void TRtfViewfm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    pbar->hide();
    ShowData(Query);
}

// A window already visible is only raised, which keeps the text built earlier; a hidden one goes
// through show() and showEvent, which reads Query anew.
void TRtfViewfm::showViewer() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
}

void TRtfViewfm::ShowData(::Query* dataSet) {
    // The whole text is made now, in one pass: the data set may change or close afterwards.
    re1->setPlainText(dataSet ? listingText(*dataSet, Title) : QString());
}

QPrinter& TRtfViewfm::printer() {
    // One printer for the session: the print setup's choices (a printer, or "Print to File
    // (PDF)" with its file) hold for every listing until the program ends.
    // Never destroyed: a printer must not outlive the application object's teardown.
    static QPrinter* const session = new QPrinter;
    return *session;
}

// PDF output depends only on a file name, any other format on the system having at least one
// printer. A PDF file chosen in the print setup therefore works on a machine without printers.
bool TRtfViewfm::printerNeedsFile() {
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat)
        return p.outputFileName().isEmpty();
    return QPrinterInfo::availablePrinters().isEmpty();
}

void TRtfViewfm::b_printClick() {
    // Without a system printer there is nothing to start; the listing can still become a PDF.
    if (printerNeedsFile()) {
        if (ui().confirm(QCoreApplication::translate("Output", "Nincs nyomtató. Menti a listát PDF fájlba?")))
            b_pdfClick();
        return;
    }
    printer().setDocName(Title);
    re1->print(&printer());
}

void TRtfViewfm::b_printdialogClick() {
    ui().printDialog(printer());
}

void TRtfViewfm::b_pdfClick() {
    Interaction::FileDialog d;
    d.title = QCoreApplication::translate("Output", "Lista mentése PDF-be");
    d.filter = QStringLiteral("PDF (*.PDF)|*.PDF");
    d.defaultExtension = QStringLiteral("PDF");
    d.overwritePrompt = true;
    const auto chosen = ui().saveFile(d);
    if (!chosen || chosen->isEmpty())
        return;
    QString name = *chosen;
    // The extension is added, not exchanged: "list.txt" becomes "list.txt.pdf".
    if (exportExtension(name) != QLatin1String(".PDF"))
        name += QStringLiteral(".pdf");
    // Asked before printing starts, so a target that cannot be written ends in a FileError that
    // carries the reason.
    if (const QString why = writeProblem(name); !why.isEmpty())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(name, why));
    // Qt writes the PDF itself: no printer and no print system is involved.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(name);
    // The paper, orientation and margins of the print setup carry over to this separate printer,
    // while the session's printer keeps its own format and file name.
    pdf.setPageLayout(printer().pageLayout());
    pdf.setDocName(Title);
    re1->print(&pdf);
}

// The font travels as QFont's string form in both directions. A cancelled dialog, or a string that
// fromString rejects, leaves the view's font alone; an accepted font also goes into later RTF
// files through b_txtClick.
void TRtfViewfm::b_fontClick() {
    const auto chosen = ui().chooseFont(re1->font().toString());
    if (!chosen)
        return;
    QFont f;
    if (f.fromString(*chosen))
        re1->setFont(f);
}

// Saves the lines and the font the view has now, without reading the data set again. The output is
// RTF, and a name with another extension gets .RTF added at its end.
void TRtfViewfm::b_txtClick() {
    Interaction::FileDialog d;
    d.title = QCoreApplication::translate("Output", "Tárolás szövegfájlba");
    d.filter = QCoreApplication::translate("Output", "Szöveges állomány |*.RTF");
    d.overwritePrompt = true;
    const auto chosen = ui().saveFile(d);
    if (!chosen || chosen->isEmpty())
        return;
    QString name = *chosen;
    if (exportExtension(name) != QLatin1String(".RTF"))
        name += QStringLiteral(".RTF");
    const QFont f = re1->font();
    RtfFont font;
    font.family = f.family();
    font.pointSize = listingPointSize(f);
    font.bold = f.bold();
    font.italic = f.italic();
    WriteRtf(name, re1->lines(), font);
}

// Exports from the data set and not from the text in re1, so the result follows the data set's
// present state. Without a data set the click does nothing.
void TRtfViewfm::b_saveClick() {
    if (!Query)
        return;
    pbar->show();
    ProgressBarSink progress(pbar);
    if (!ExportDataSet(*Query, QString(), &progress).isEmpty())
        pbar->hide();
}
