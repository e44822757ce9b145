/*
 * Drives the message dialog, the text report, the listing viewer and the text editor with
 * simulated clicks and keys, then checks the widgets, the files written and the clipboard.
 * Printing is sent to PDF files in a temporary directory, where the pages are counted. The viewer
 * tests share a fixture with a table of 150 records and an open query; the editor tests work on
 * small text files. Answers to file, font and message dialogs are queued in FakeInteraction before
 * the click that asks for them, and the fake keeps a record of what was asked.
 */
#include "common/msgform.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "output/exportfile.h"
#include "output/listing.h"
#include "output/listingview.h"
#include "output/rtfview.h"
#include "output/textedit.h"
#include "output/textreport.h"
#include "qtprint.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Counts the page objects in the raw PDF bytes. A file that cannot be opened gives -1, so a
// printout that was never written fails the comparisons instead of passing as zero pages.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // The lookahead leaves out "/Type /Pages", the node of the page tree, which would otherwise be
    // counted as one page too many.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Must be called before the print is started, since the printer's target is read when painting
// begins.
void printToPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

// The numbers start at 1 while the list starts at 0, so the entry at index 150 reads "Sor 151".
QStringList numberedLines(int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("Sor %1").arg(i);
    return lines;
}
// Pixels of an image that are not the background colour of its top left corner.
int inkedPixels(const QImage& image) {
    // The corner has to be free of text, or the count is of the wrong pixels.
    const QRgb background = image.pixel(0, 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != background;
    return inked;
}
} // namespace

TEST(MessageDialog, buttonsStandInAColumnBesideTheMessage) {
    Tmsgfm form(QStringLiteral("Menti a változtatásokat?"), 0,
                {QStringLiteral("Mentés és kilépés"), QStringLiteral("Kilépés mentés nélkül"),
                 QStringLiteral("Szerkesztés folytatása")});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("   Kérem, döntsön!"));
    ASSERT_EQ(form.buttons.size(), 3);
    // The label stands 16 pixels from the left edge and the column starts 16 pixels after it,
    // hence its width plus 32.
    const int left = form.l_msg->width() + 32;
    const int width = form.buttons[0]->width();
    for (int i = 0; i < 3; ++i) {
        // A button is 24 pixels high with 4 between two of them, so the tops are at 16, 44 and 72.
        EXPECT_EQ(form.buttons[i]->y(), 16 + 28 * i);
        EXPECT_EQ(form.buttons[i]->x(), left);
        EXPECT_EQ(form.buttons[i]->height(), 24);
        EXPECT_EQ(form.buttons[i]->width(), width);
    }
    EXPECT_EQ(form.l_msg->pos(), QPoint(16, 16));
    EXPECT_EQ(form.width(), left + width + 24);
    // Tall enough for the buttons although the message is one line.
    EXPECT_EQ(form.height(), 72 + 24 + 4 + 50);
    // The dialog puts the "&" before the first letter itself; the caller passed none.
    EXPECT_EQ(form.buttons[2]->text(), QStringLiteral("&Szerkesztés folytatása"));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(MessageDialog, captionsByKindAndTheDefaultButtons) {
    const struct {
        int kind;
        const char* caption;
    } cases[] = {{0, "   Kérem, döntsön!"},
                 {1, "   Figyelmeztetés"},
                 {2, "   Hiba történt"},
                 {5, "   Párbeszéd ablak"}};
    for (const auto& c : cases) {
        // An empty list of texts asks for the default pair of buttons, whatever the kind; the kind
        // decides the title.
        Tmsgfm form(QStringLiteral("?"), c.kind, {});
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        ASSERT_EQ(form.buttons.size(), 2);
        EXPECT_EQ(form.buttons[0]->text(), QStringLiteral("&Igen"));
        EXPECT_EQ(form.buttons[1]->text(), QStringLiteral("&Nem"));
    }
}

TEST(MessageDialog, answersTheButtonPressedAndZeroWhenClosedOtherwise) {
    {
        Tmsgfm form(QStringLiteral("Kérdés"), 0, {});
        // run() blocks until the dialog is answered, so the click is scheduled first. A zero timer
        // fires once the event loop inside run() is turning.
        QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.buttons[1], Qt::LeftButton); });
        EXPECT_EQ(form.run(), 1);
    }
    {
        Tmsgfm form(QStringLiteral("Kérdés"), 0, {QStringLiteral("a"), QStringLiteral("b")});
        QTimer::singleShot(0, &form, [&form] {
            // Esc picks nothing; the window manager's close answers 0.
            QTest::keyClick(&form, Qt::Key_Escape);
            // Checked before close(), because afterwards a dialog wrongly closed by Esc would look
            // the same.
            EXPECT_TRUE(form.isVisible());
            form.close();
        });
        EXPECT_EQ(form.run(), 0);
    }
    // The first letter is the shortcut; "&&" in a text is a plain "&", a single "&" marks a letter.
    Tmsgfm form(QStringLiteral("x"), 0, {QStringLiteral("Mentés && kilépés"), QStringLiteral("Mé&gse")});
    EXPECT_EQ(QKeySequence::mnemonic(form.buttons[0]->text()), QKeySequence(Qt::ALT | Qt::Key_M));
    EXPECT_EQ(QKeySequence::mnemonic(form.buttons[1]->text()), QKeySequence(Qt::ALT | Qt::Key_M));
}

TEST(MessageDialog, aLongMessageWrapsSoTheButtonsStayOnScreen) {
    // 300 letters without a blank give word wrapping no place to break, so the label has to cope
    // with a word wider than the screen.
    const QString path =
        QStringLiteral("/home/felhasznalo/") + QString(300, QLatin1Char('x')) + QStringLiteral(".xlsx");
    Tmsgfm form(QStringLiteral("A fájl: ") + path + QStringLiteral("elkészült: \rKívánja megnyitni?"), 0, {});
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_LE(form.width(), screenWidth);
    EXPECT_LE(form.buttons[1]->geometry().right(), screenWidth);
    // A carriage return in the message becomes a line break in the label.
    EXPECT_TRUE(form.l_msg->text().contains(QStringLiteral("elkészült: \nKívánja")));
}

TEST(TextReport, printsOnA4PagesAsManyAsTheTextNeeds) {
    QTemporaryDir dir;
    TqrTextNez report;
    report.reportTitle = QStringLiteral("Import eredménye");
    struct Case {
        QStringList lines;
        int pages;
    };
    // A page holds some 43 to 56 lines of the 13 pixel font: 120 lines fill two pages and some.
    const Case cases[] = {
        {{}, 1},
        {numberedLines(10), 1},
        {numberedLines(120), 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The report and its printer are used again for the next case, so the text and the file
        // name are replaced before every Print().
        report.QRMemo1 = c.lines;
        const QString pdf = dir.filePath(QStringLiteral("report%1.pdf").arg(++n));
        printToPdf(report.printer(), pdf);
        report.Print();
        // An empty text still prints one page. For 120 lines the count is the same at both ends of
        // the range: 120 / 56 is 2.1 and 120 / 43 is 2.8, both three pages.
        EXPECT_EQ(pdfPages(pdf), c.pages) << c.lines.size() << " lines";
        EXPECT_EQ(report.printer().docName(), QStringLiteral("Import eredménye"));
    }
    // One very long line wraps on the paper instead of running off it.
    report.QRMemo1 = QStringList{QString(20000, QLatin1Char('w'))};
    const QString pdf = dir.filePath(QStringLiteral("wrapped.pdf"));
    printToPdf(report.printer(), pdf);
    report.Print();
    EXPECT_GT(pdfPages(pdf), 1);
}

TEST(TextReport, thePreviewPaintsTheSamePages) {
    QTemporaryDir dir;
    FakeInteraction fake;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // Stands in for the preview window: it gets the printer and the function that paints the
    // pages. The printer must be turned to the PDF before paint() runs.
    fake.onPrintPreview = [&pdf](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
        printToPdf(printer, pdf);
        paint(printer);
    };
    TqrTextNez report;
    report.reportTitle = QStringLiteral("Előnézet");
    report.QRMemo1 = numberedLines(120);
    report.Preview();
    EXPECT_EQ(fake.texts(QStringLiteral("preview")), QStringList{QStringLiteral("Előnézet")});
    // The same 120 lines gave three pages with Print(), so preview and paper agree.
    EXPECT_EQ(pdfPages(pdf), 3);
}

// The database, the fake and the directory are new for every test, as GoogleTest builds a fresh
// fixture object each time. The settings and the export form are process-wide instances that
// outlive it, so SetUp() puts them back to their defaults.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        Session::instance().settings() = Settings();
        Tqexportfm::instance() = Tqexportfm();
        QStringList fixture{QStringLiteral("CREATE TABLE T (ID INTEGER, NEV VARCHAR(20))")};
        for (int i = 1; i <= 150; ++i)
            fixture << QStringLiteral("INSERT INTO T VALUES (%1, 'név %1')").arg(i);
        db.exec(fixture);
        // The order matters: tests below find a record by its line number.
        q.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        q.open();
    }
    FbTempDb db;
    FakeInteraction fake;
    QTemporaryDir dir;
    // Declared after db, so it is destroyed before the database it reads from.
    Query q{QStringLiteral("q")};
};

TEST_F(Viewer, showsTheListingAndPrintsIt) {
    TRtfViewfm v;
    v.Query = &q;
    v.Title = QStringLiteral("T");
    v.showViewer();
    const QStringList lines = v.re1->toPlainText().split(QLatin1Char('\n'));
    // Four heading lines come before the records, so record n is at index n + 3.
    ASSERT_EQ(lines.size(), 4 + 150);
    EXPECT_EQ(lines[0], QStringLiteral("T"));
    // The ID is right aligned in 11 characters, the name is filled up to its 20, and one blank
    // follows each column.
    EXPECT_EQ(lines[4], QStringLiteral("          1 név 1                "));
    EXPECT_FALSE(v.pbar->isVisible());
    EXPECT_TRUE(v.re1->isReadOnly());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Lista megtekintése"));

    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    // The button prints straight to the viewer's own printer, so the file is set before the click.
    printToPdf(v.printer(), pdf);
    QTest::mouseClick(v.b_print, Qt::LeftButton);
    EXPECT_GE(pdfPages(pdf), 2);
    EXPECT_EQ(v.printer().docName(), QStringLiteral("T"));
    // The page range of the print dialog holds.
    const QString second = dir.filePath(QStringLiteral("masodik.pdf"));
    printToPdf(v.printer(), second);
    // From page 2 to page 2 leaves a single page of a listing that has at least two.
    v.printer().setFromTo(2, 2);
    QTest::mouseClick(v.b_print, Qt::LeftButton);
    EXPECT_EQ(pdfPages(second), 1);

    // A closed data set gives an empty viewer.
    q.close();
    // The viewer keeps the text it has; it takes hiding and showing it again to read the query's
    // new state.
    v.hide();
    v.showViewer();
    EXPECT_EQ(v.re1->toPlainText(), QString());
}

TEST_F(Viewer, writesAPdfWithoutAnyPrinterAndKeepsThePrintSetupForTheSession) {
    QStringList fixture{
        QStringLiteral("CREATE TABLE EZER (ID INTEGER, NEV VARCHAR(30), OSSZEG NUMERIC(12,2))")};
    // One block run on the server inserts the 1,000 records, which saves sending as many
    // statements.
    fixture << QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                              "INSERT INTO EZER VALUES (:I, 'tétel ' || :I, :I * 1.25); I = I + 1; END END");
    db.exec(fixture);
    Query rows(QStringLiteral("rows"));
    rows.setSql(QStringLiteral("SELECT * FROM EZER ORDER BY ID"));
    rows.open();
    TRtfViewfm v;
    v.Query = &rows;
    v.Title = QStringLiteral("EZER");
    v.showViewer();
    ASSERT_NE(v.b_pdf, nullptr);
    // The name has no extension on purpose: the viewer is expected to add ".pdf".
    const QString pdf = dir.filePath(QStringLiteral("ezer"));
    fake.fileAnswers.enqueue(pdf);
    QTest::mouseClick(v.b_pdf, Qt::LeftButton);
    const int pages = pdfPages(pdf + QStringLiteral(".pdf"));
    EXPECT_GE(pages, 10); // 1,004 lines on A4
    // The temporary directory is removed at the end, so a PDF to look at has to be copied out.
    // QFile::copy() does not overwrite, so a file already under that name stays as it is.
    if (!qEnvironmentVariableIsEmpty("VELMOR_KEEP_PDF"))
        QFile::copy(pdf + QStringLiteral(".pdf"), qEnvironmentVariable("VELMOR_KEEP_PDF"));

    // The print setup's choice holds for every viewer of the session.
    const QString chosen = dir.filePath(QStringLiteral("beallitott.pdf"));
    printToPdf(v.printer(), chosen);
    // Zero for both ends clears the page range, which would otherwise hold for the next viewer as
    // well.
    v.printer().setFromTo(0, 0); // every page
    TRtfViewfm other;
    other.Query = &q;
    other.showViewer();
    // The second viewer was never given a file name; it sees the one set through the first.
    EXPECT_EQ(other.printer().outputFileName(), chosen);
    QTest::mouseClick(other.b_print, Qt::LeftButton);
    EXPECT_GE(pdfPages(chosen), 2);

    // "Nyomtat" with nothing to print on offers the PDF instead of failing.
    other.printer().setOutputFileName(QString());
    fake.confirmAnswers.enqueue(true);
    const QString offered = dir.filePath(QStringLiteral("felajanlott.pdf"));
    fake.fileAnswers.enqueue(offered);
    QTest::mouseClick(other.b_print, Qt::LeftButton);
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")),
              QStringList{QStringLiteral("Nincs nyomtató. Menti a listát PDF fájlba?")});
    EXPECT_GE(pdfPages(offered), 2);
    EXPECT_TRUE(fake.texts(QStringLiteral("error")).isEmpty());
}

TEST_F(Viewer, holdsEveryLineOfALargeListingToScrollSelectAndCopy) {
    Query big(QStringLiteral("big"));
    // Joins the table with itself to number 1 to 100,000 without gaps or repeats: a counts
    // thousands, b tens and c units. For a=1, b=2, c=3 it is (0 * 100 + 1) * 10 + 3 = 13, and 100,
    // 100, 10 gives 100,000.
    big.setSql(QStringLiteral(
        "SELECT CAST(((a.ID - 1) * 100 + b.ID - 1) * 10 + c.ID AS INTEGER) AS ID FROM T a "
        "CROSS JOIN T b CROSS JOIN T c WHERE a.ID <= 100 AND b.ID <= 100 AND c.ID <= 10 ORDER BY 1"));
    big.open();
    ASSERT_EQ(big.recordCount(), 100000);
    TRtfViewfm v;
    v.Query = &big;
    v.Title = QStringLiteral("T");
    v.showViewer();
    ListingView* view = v.re1;
    ASSERT_EQ(view->lineCount(), 4 + 100000);
    EXPECT_EQ(view->toPlainText(), listingText(big, QStringLiteral("T")));
    // The view paints its own lines, so the right text in memory does not prove that anything is
    // on screen. More than 100 pixels off the background colour does.
    EXPECT_GT(inkedPixels(view->viewport()->grab().toImage()), 100);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // Lines are counted from 0, so the last of 100,004 is 100,003.
    EXPECT_EQ(view->currentLine(), 100003);
    EXPECT_EQ(view->line(100003).toString(), QStringLiteral("     100000 "));
    EXPECT_EQ(view->firstVisibleLine(), view->verticalScrollBar()->maximum());
    // The last line must lie within the visible screen and not just below its edge.
    EXPECT_GT(view->firstVisibleLine() + view->verticalScrollBar()->pageStep(), 100003);
    EXPECT_GT(inkedPixels(view->viewport()->grab().toImage()), 100);

    // Shift with the arrow keys selects whole lines; Ctrl+C copies exactly those.
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("      99998 \n      99999 \n     100000 "));

    // A click and a Shift+click select the lines between them, from the top of the listing.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->firstVisibleLine(), 0);
    const int lineHeight = QFontMetrics(view->font()).lineSpacing();
    // Aims at the middle of the row, so rounding at a row's edge cannot pick its neighbour.
    const auto atLine = [&](int n) { return QPoint(20, n * lineHeight + lineHeight / 2); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, atLine(6));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, atLine(4));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("          1 \n          2 \n          3 "));

    // Page keys move by a screen; Ctrl+A takes every line.
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(view->currentLine(), 4 + view->verticalScrollBar()->pageStep());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selectedText(), view->toPlainText());
}

TEST_F(Viewer, scrollsSidewaysOverItsWidestLineAndDownByTheWheel) {
    ListingView view;
    QStringList lines = numberedLines(200);
    // The widest line is far below the visible part, so the scroll range has to come from all
    // lines and not from those on screen.
    lines[150] = QStringLiteral("széles ") + QString(300, QLatin1Char('x'));
    view.setPlainText(lines.join(QLatin1Char('\n')));
    view.resize(300, 200);
    view.show();
    QScrollBar* h = view.horizontalScrollBar();
    const int wide = QFontMetrics(view.font()).horizontalAdvance(lines[150]);
    EXPECT_GE(h->maximum(), wide - view.viewport()->width());
    // Without Ctrl, Home and End move sideways within the listing; the current test expects them
    // at the two ends of the bar.
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(h->value(), 0);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(h->value(), 0);

    // One notch of a wheel is 120 units, and a negative value turns it towards the user, which
    // scrolls down.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.firstVisibleLine(), QApplication::wheelScrollLines());
}

TEST_F(Viewer, printsLinesWiderThanThePageWhole) {
    // Lines wider than the paper go on in the next printed line instead of being cut off.
    ListingView view;
    QStringList narrow, wide;
    for (int i = 0; i < 100; ++i) {
        narrow << QStringLiteral("x");
        wide << QString(600, QLatin1Char('x'));
    }
    int pages[2] = {};
    for (int i = 0; i < 2; ++i) {
        view.setPlainText((i == 0 ? narrow : wide).join(QLatin1Char('\n')));
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(i));
        // A new printer for each pass, so no setting is carried over from the first printout to
        // the second.
        QPrinter printer;
        printToPdf(printer, pdf);
        view.print(&printer);
        pages[i] = pdfPages(pdf);
    }
    EXPECT_GE(pages[0], 1);
    // Cut-off lines would need the same pages in both passes. Comparing the two counts keeps the
    // test independent of font and paper size.
    EXPECT_GT(pages[1], 3 * pages[0]);
}

TEST_F(Viewer, savesItsListingAsRichTextUnderAnRtfName) {
    TRtfViewfm v;
    v.Query = &q;
    v.showViewer();
    // ".RTF" is added unless the name already ends so in either case; another extension stays in
    // front of it, as in "lista.txt.RTF".
    const struct {
        QString chosen;
        QString written;
    } cases[] = {{dir.filePath(QStringLiteral("lista")), dir.filePath(QStringLiteral("lista.RTF"))},
                 {dir.filePath(QStringLiteral("lista.txt")), dir.filePath(QStringLiteral("lista.txt.RTF"))},
                 {dir.filePath(QStringLiteral("x.rtf")), dir.filePath(QStringLiteral("x.rtf"))}};
    for (const auto& c : cases) {
        fake.fileAnswers.enqueue(c.chosen);
        QTest::mouseClick(v.b_txt, Qt::LeftButton);
        QFile f(c.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
        const QByteArray rtf = f.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
        // RTF writes a character beyond ASCII as its decimal code, 233 for "é", followed by a "?"
        // for readers that do not know the code.
        EXPECT_TRUE(rtf.contains("n\\u233?v 150")); // "név 150"
    }
    EXPECT_EQ(fake.shown[0].file.title, QStringLiteral("Tárolás szövegfájlba"));
    EXPECT_EQ(fake.shown[0].file.filter, QStringLiteral("Szöveges állomány |*.RTF"));
}

TEST_F(Viewer, fontAndExportButtons) {
    TRtfViewfm v;
    v.Query = &q;
    v.showViewer();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(14);
    fake.fontAnswers.enqueue(chosen.toString());
    // Taken before the font changes: a taller line must leave fewer of them on a page, and the
    // scroll bar has to follow.
    const int linesOnScreen = v.re1->verticalScrollBar()->pageStep();
    QTest::mouseClick(v.b_font, Qt::LeftButton);
    EXPECT_EQ(v.re1->font().pointSize(), 14);
    EXPECT_LT(v.re1->verticalScrollBar()->pageStep(), linesOnScreen); // measured again

    // A cancelled export leaves the bar; a written one hides it.
    QTest::mouseClick(v.b_save, Qt::LeftButton);
    EXPECT_TRUE(v.pbar->isVisible());
    fake.fileAnswers.enqueue(dir.filePath(QStringLiteral("tabla")));
    // This choice of filter gives the text format, and the name without extension becomes
    // "tabla.TXT".
    fake.filterAnswers.enqueue(4);
    QTest::mouseClick(v.b_save, Qt::LeftButton);
    EXPECT_FALSE(v.pbar->isVisible());
    // One line of column names and the 150 records.
    EXPECT_EQ(TextFileReader::readAllLines(dir.filePath(QStringLiteral("tabla.TXT"))).size(), 1 + 150);
}

class Editor : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so a test must not inherit them from the one
    // before.
    void SetUp() override { Session::instance().settings() = Settings(); }
    FakeInteraction fake;
    QTemporaryDir dir;
};

TEST_F(Editor, leavingWithChangesAsksAndEachAnswerDoesWhatItSays) {
    const QString file = dir.filePath(QStringLiteral("jegyzet.txt"));
    TextFileWriter::writeAllLines(file, {QStringLiteral("első sor"), QStringLiteral("második")});
    TTextEditfm e;
    // The name is set before show(), which loads the file.
    e.FileName = file;
    e.show();
    EXPECT_EQ(e.l_file->text(), file);
    EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("első sor\nmásodik"));

    // Nothing changed: leaves without asking.
    QTest::mouseClick(e.Button2, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(fake.texts(QStringLiteral("message")).isEmpty());

    e.show();
    e.Memo1->appendPlainText(QStringLiteral("harmadik"));
    // An answer is the index of the button in the order checked below: 0 saves and leaves, 1
    // leaves without saving, 2 stays.
    fake.messageAnswers.enqueue(2); // "Szerkesztés folytatása"
    QTest::mouseClick(e.Button2, Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("első sor\nmásodik\nharmadik"));
    EXPECT_EQ(fake.texts(QStringLiteral("message")), QStringList{QStringLiteral("Menti a változtatásokat?")});
    EXPECT_EQ(fake.messageButtons[0],
              (QStringList{QStringLiteral("Mentés és kilépés"), QStringLiteral("Kilépés mentés nélkül"),
                           QStringLiteral("Szerkesztés folytatása")}));

    fake.messageAnswers.enqueue(1); // "Kilépés mentés nélkül"
    // The unsaved third line is still there, so closing the window asks too, just as the button
    // does.
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(TextFileReader::readAllLines(file).size(), 2);

    // Loading again drops "harmadik", which is why the saved file below has "negyedik" as its
    // third line.
    e.show(); // reloads
    e.Memo1->appendPlainText(QStringLiteral("negyedik"));
    fake.messageAnswers.enqueue(0); // "Mentés és kilépés"
    QTest::mouseClick(e.Button2, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(
        TextFileReader::readAllLines(file),
        (QStringList{QStringLiteral("első sor"), QStringLiteral("második"), QStringLiteral("negyedik")}));
    EXPECT_EQ(fake.texts(QStringLiteral("information")).last(), QStringLiteral("A szöveget mentettük"));
}

TEST_F(Editor, savesInTheEncodingItReadAndSavesAsUnderATxtName) {
    const QString file = dir.filePath(QStringLiteral("utf8.txt"));
    {
        // The block closes the file, so its bytes are on disk before the editor reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF"
                "Привет\r\n");
    }
    TTextEditfm e;
    e.FileName = file;
    e.show();
    // Neither the byte order mark nor an empty last line shows up in the editor.
    EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("Привет"));
    e.Memo1->appendPlainText(QStringLiteral("мир"));
    e.MentesClick();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The mark comes back once at the start, the line ends stay CR LF, and the last line gets one
    // as well.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Привет\r\nмир\r\n").toUtf8());

    const QString other = dir.filePath(QStringLiteral("masik.TXT"));
    fake.fileAnswers.enqueue(other);
    e.MentesmaskentClick();
    EXPECT_EQ(fake.shown.last().kind, QStringLiteral("information"));
    EXPECT_EQ(fake.shown.last().text,
              QStringLiteral("A szöveget mentettük ") + other + QStringLiteral(" néven"));
    // The message about the save is the last entry, so the file dialog is the one before it.
    const auto& dialog = fake.shown[fake.shown.size() - 2].file;
    EXPECT_EQ(dialog.defaultExtension, QStringLiteral("TXT"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Szöveg file|*.TXT"));
    // After saving under another name the editor goes on with the new file.
    EXPECT_EQ(e.l_file->text(), other);
    EXPECT_TRUE(QFile::exists(other));

    // The printout of the editor's text.
    const QString pdf = dir.filePath(QStringLiteral("editor.pdf"));
    printToPdf(e.report().printer(), pdf);
    e.NyomtatoraClick();
    EXPECT_EQ(pdfPages(pdf), 1);
}
