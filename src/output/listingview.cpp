/*
 * Keeps one text with an index of its line starts, and scrolls, selects, paints and prints by line
 * number. setPlainText builds the index, measure takes line height and content width from the
 * font, and updateScrollBars derives both scroll ranges from them. Arrow and page keys and mouse
 * drags go through moveCurrent, which changes m_current and m_anchor and scrolls; painting and
 * copying read the selection back through selectedLines. The vertical scroll bar counts lines, the
 * horizontal one pixels. A new text or font needs measure() before the next paint.
 */
#include "output/listingview.h"

#include "engine/engineerror.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

namespace {
// Room between the viewport's left edge and the text.
constexpr int kMargin = 4;

// How much of `rest` goes on one printed line: its longest start that fits the width (at least
// one character, never half of a surrogate pair).
qsizetype fittingLength(QStringView rest, const QFontMetricsF& fm, qreal width) {
    // The first test spares measuring a short piece, taking the widest character as the width of
    // each. An empty piece returns 0 here, so the code below may read rest[0].
    if (qreal(rest.size()) * fm.maxWidth() <= width || fm.horizontalAdvance(rest.toString()) <= width)
        return rest.size();
    // Binary search: `fits` characters go on the line, `tooLong` do not. 1 is taken to fit
    // unmeasured, so printing moves on even on a very narrow page. With 80 characters the first
    // probe is 40.
    qsizetype fits = 1, tooLong = rest.size();
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        if (fm.horizontalAdvance(rest.left(mid).toString()) <= width)
            fits = mid;
        else
            tooLong = mid;
    }
    // A cut behind a high surrogate would split the pair: step back by one or, at the very first
    // character, take both halves even if they are too wide.
    if (fits > 1 && rest[fits - 1].isHighSurrogate())
        --fits;
    else if (fits == 1 && rest.size() > 1 && rest[0].isHighSurrogate())
        fits = 2;
    return fits;
}
} // namespace

double listingPointSize(const QFont& font) {
    // Qt reports no positive point size for a font set in pixels: 16 pixels then count as 16 *
    // 0.75 = 12 points.
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    measure();
}

void ListingView::setPlainText(const QString& text) {
    m_text = text;
    m_starts.clear();
    m_longest = 0;
    m_current = 0;
    m_anchor = -1;
    if (!m_text.isEmpty()) {
        const QStringView all(m_text);
        qsizetype at = 0;
        qsizetype longest = -1;
        for (;;) {
            // A line ends before the next '\n' or at the end of the text, so "ab\n" gives two
            // lines, starting at 0 and 3, the second one empty. An empty text has no lines at all.
            const qsizetype lineEnd = all.indexOf(u'\n', at);
            const qsizetype length = (lineEnd < 0 ? all.size() : lineEnd) - at;
            // Starting from -1, even an empty first line is recorded; among equally long lines the
            // first one stays.
            if (length > longest) {
                longest = length;
                m_longest = qsizetype(m_starts.size());
            }
            m_starts.push_back(at);
            if (lineEnd < 0)
                break;
            at = lineEnd + 1;
        }
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    measure();
    viewport()->update();
}

// The view points into m_text and goes stale when the text is replaced. An index out of range
// gives an empty view.
QStringView ListingView::line(qsizetype index) const {
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = m_starts[size_t(index)];
    // One before the next line's start leaves out the '\n'; the last line runs to the end of the
    // text.
    const qsizetype end = index + 1 < lineCount() ? m_starts[size_t(index + 1)] - 1 : m_text.size();
    return QStringView(m_text).mid(start, end - start);
}

QStringList ListingView::lines() const {
    QStringList out;
    out.reserve(lineCount());
    for (qsizetype i = 0; i < lineCount(); ++i)
        out << line(i).toString();
    return out;
}

qsizetype ListingView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

std::pair<qsizetype, qsizetype> ListingView::selectedLines() const {
    // With first above last, range tests like the one in paintEvent match no line and need no
    // extra check.
    if (m_anchor < 0 || lineCount() == 0)
        return {0, -1};
    return {std::min(m_anchor, m_current), std::max(m_anchor, m_current)};
}

void ListingView::selectLines(qsizetype first, qsizetype last) {
    if (lineCount() == 0)
        return;
    m_anchor = std::clamp<qsizetype>(first, 0, lineCount() - 1);
    m_current = std::clamp<qsizetype>(last, 0, lineCount() - 1);
    ensureVisible(m_current);
    viewport()->update();
}

void ListingView::selectAll() {
    if (lineCount() == 0)
        return;
    // The view stays where the user is reading.
    m_anchor = 0;
    m_current = lineCount() - 1;
    viewport()->update();
}

QString ListingView::selectedText() const {
    const auto [first, last] = selectedLines();
    if (first > last)
        return {};
    const qsizetype start = m_starts[size_t(first)];
    const QStringView lastLine = line(last);
    // The selection is one slice of m_text, so the '\n' between lines come along and the one after
    // the last line does not. The end is found from where the last line's view points.
    const qsizetype end = (lastLine.data() - m_text.constData()) + lastLine.size();
    return m_text.mid(start, end - start);
}

void ListingView::copy() const {
    // With nothing selected the clipboard keeps what it holds.
    const auto [first, last] = selectedLines();
    if (first <= last)
        QGuiApplication::clipboard()->setText(selectedText());
}

void ListingView::measure() {
    const QFontMetrics fm(font());
    // At least 1, because visibleLines, lineAt and paintEvent divide by it.
    m_lineHeight = std::max(1, fm.lineSpacing());
    m_ascent = fm.ascent();
    // Measuring only the line with the most characters is enough for a fixed-pitch font;
    // paintEvent widens this for the others.
    m_contentWidth = 2 * kMargin + (lineCount() > 0 ? fm.horizontalAdvance(line(m_longest).toString()) : 0);
    horizontalScrollBar()->setSingleStep(std::max(1, fm.averageCharWidth()));
    updateScrollBars();
}

// Counts whole lines only, so that the last line can be scrolled fully into view.
int ListingView::visibleLines() const {
    return viewport()->height() / m_lineHeight;
}

void ListingView::updateScrollBars() {
    const int shown = std::max(1, visibleLines());
    QScrollBar* v = verticalScrollBar();
    // The value is the top line's number: 100 lines with 30 shown can scroll to 70.
    v->setRange(0, int(std::max<qsizetype>(0, lineCount() - shown)));
    v->setPageStep(shown);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
}

qsizetype ListingView::lineAt(int y) const {
    // Rounds down for negative y too: at line height 10, -1 to -10 mean one line above the top and
    // -11 two. Plain division would give 0 for -1 to -9.
    const qsizetype offset = y < 0 ? -1 - (-1 - y) / m_lineHeight : y / m_lineHeight;
    return std::clamp<qsizetype>(firstVisibleLine() + offset, 0, std::max<qsizetype>(0, lineCount() - 1));
}

void ListingView::ensureVisible(qsizetype line) {
    const qsizetype first = firstVisibleLine();
    const int shown = std::max(1, visibleLines());
    if (line < first)
        verticalScrollBar()->setValue(int(line));
    else if (line >= first + shown)
        verticalScrollBar()->setValue(int(line - shown + 1));
}

void ListingView::moveCurrent(qsizetype line, bool extend) {
    if (lineCount() == 0)
        return;
    // Has to come before m_current changes: the first extending move anchors the selection at the
    // line being left.
    if (!extend)
        m_anchor = -1;
    else if (m_anchor < 0)
        m_anchor = m_current;
    m_current = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    ensureVisible(m_current);
    viewport()->update();
}

void ListingView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setFont(font());
    const bool fixedPitch = QFontInfo(font()).fixedPitch();
    const QFontMetrics fm(font());
    const QPalette& pal = palette();
    const int width = viewport()->width();
    const int x = kMargin - horizontalScrollBar()->value();
    const qsizetype first = firstVisibleLine();
    const auto [selFirst, selLast] = selectedLines();
    const QRect area = event->rect();
    int widest = m_contentWidth;
    // Starts at the line under the top of the exposed area and stops below its bottom, so the cost
    // does not grow with the text.
    for (qsizetype i = first + area.top() / m_lineHeight; i < lineCount(); ++i) {
        const int y = int(i - first) * m_lineHeight;
        if (y > area.bottom())
            break;
        const bool selected = i >= selFirst && i <= selLast;
        if (selected)
            p.fillRect(0, y, width, m_lineHeight, pal.brush(QPalette::Highlight));
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringView text = line(i);
        // Wraps the characters without copying them; this holds only while m_text stays unchanged,
        // as it does in this loop.
        const QString shown = QString::fromRawData(text.data(), text.size());
        p.drawText(QPoint(x, y + m_ascent), shown);
        // In a proportional font the line with the most characters need not be the widest.
        if (!fixedPitch)
            widest = std::max(widest, 2 * kMargin + fm.horizontalAdvance(shown));
        if (i == m_current && hasFocus()) {
            p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            p.drawRect(0, y, width - 1, m_lineHeight - 1);
        }
    }
    // The width only grows here, as wider lines come to be painted; measure() sets it anew.
    if (widest > m_contentWidth) {
        m_contentWidth = widest;
        updateScrollBars();
    }
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measure();
        viewport()->update();
    }
}

// The distances are not used, since the vertical one counts lines, not pixels: paintEvent reads
// both scroll bars afresh.
void ListingView::scrollContentsBy(int, int) {
    viewport()->update();
}

void ListingView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // At least 1, so the page keys move even in a view lower than one line.
    const qsizetype page = std::max(1, visibleLines());
    QScrollBar* h = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(m_current - 1, extend);
        break;
    case Qt::Key_Down:
        moveCurrent(m_current + 1, extend);
        break;
    case Qt::Key_PageUp:
        moveCurrent(m_current - page, extend);
        break;
    case Qt::Key_PageDown:
        moveCurrent(m_current + page, extend);
        break;
    case Qt::Key_Home:
        if (control)
            moveCurrent(0, extend);
        else
            h->setValue(h->minimum());
        break;
    case Qt::Key_End:
        if (control)
            moveCurrent(lineCount() - 1, extend);
        else
            h->setValue(h->maximum());
        break;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    default:
        // Returns before accept() below, leaving it to the base class whether the key counts as
        // handled.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lineCount() == 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qsizetype line = lineAt(int(event->position().y()));
    // Shift leaves the anchor and moves only the other end; with no selection yet it acts as a
    // plain click.
    if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        m_current = line;
    } else {
        m_anchor = line;
        m_current = line;
    }
    viewport()->update();
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || lineCount() == 0)
        return;
    // Beyond the top or bottom edge lineAt gives a line out of sight, and moveCurrent scrolls to
    // it.
    moveCurrent(lineAt(int(event->position().y())), true);
}

void ListingView::print(QPrinter* printer) const {
    QPainter p;
    if (!p.begin(printer))
        throw AppError(QCoreApplication::translate("Output", "The printer could not be started."));
    QFont font = this->font();
    // Set in points, because a pixel size would shrink or grow with the printer's resolution.
    font.setPointSizeF(listingPointSize(this->font()));
    p.setFont(font);
    const QFontMetricsF fm(font, printer);
    const QSizeF area = printer->pageRect(QPrinter::DevicePixel).size();
    const qreal lineHeight = std::max<qreal>(1, fm.lineSpacing());
    const int perPage = std::max(1, int(area.height() / lineHeight));
    const int fromPage = printer->fromPage();
    const int toPage = printer->toPage();
    // A fromPage of 0 means that no range was set, so every page is wanted.
    const auto wanted = [&](int page) { return fromPage == 0 || (page >= fromPage && page <= toPage); };
    int page = 1;
    int row = 0;
    bool printedPage = wanted(1);
    const auto printPiece = [&](QStringView piece) {
        // Pages outside the range are counted but not drawn, which keeps the page numbers true.
        // newPage() runs only between drawn pages: for pages 3 to 4, page 3 goes on the sheet that
        // begin() opened and newPage() is called once.
        if (row == perPage) {
            ++page;
            row = 0;
            if (wanted(page)) {
                if (printedPage)
                    printer->newPage();
                printedPage = true;
            }
        }
        if (wanted(page))
            p.drawText(QPointF(0, row * lineHeight + fm.ascent()), piece.toString());
        ++row;
    };
    for (qsizetype i = 0; i < lineCount(); ++i) {
        if (toPage > 0 && page > toPage)
            break;
        QStringView rest = line(i);
        // The body runs at least once, so an empty line still takes up a printed row.
        do {
            const qsizetype length = fittingLength(rest, fm, area.width());
            printPiece(rest.left(length));
            rest = rest.mid(length);
        } while (!rest.isEmpty());
    }
}
