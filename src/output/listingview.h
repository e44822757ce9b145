#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class QPrinter;

// A read-only view of a long fixed-width listing. The text is kept as it is, with the start of
// every line, and only the lines on screen are painted: a listing of 100,000 lines is on screen
// as soon as its line starts are found, with none of a text document's per-line layout.
//
// Selection goes by whole lines: a click selects a line, Shift+click, a drag or Shift with the
// arrow and page keys extend the selection, Ctrl+A selects every line, Ctrl+C copies the selected
// lines. Up/Down, PgUp/PgDn and Ctrl+Home/Ctrl+End move the current line; Left/Right and
// Home/End scroll sideways.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent = nullptr);

    // Shows the text; lines are separated by '\n'. The selection goes, the first line is current.
    void setPlainText(const QString& text);
    void clear() { setPlainText(QString()); }
    QString toPlainText() const { return m_text; }
    bool isReadOnly() const { return true; }

    qsizetype lineCount() const { return qsizetype(m_starts.size()); }
    QStringView line(qsizetype index) const;
    QStringList lines() const;

    qsizetype currentLine() const { return m_current; }
    qsizetype firstVisibleLine() const;
    // Line numbers of the selection's first and last line; first > last when nothing is selected.
    std::pair<qsizetype, qsizetype> selectedLines() const;
    void selectLines(qsizetype first, qsizetype last);
    void selectAll();
    // The selected lines, joined by '\n'.
    QString selectedText() const;
    void copy() const;

    // Prints every line (those wider than the page go on in the next printed line), on as many
    // pages as they need, in the view's font. Honours the printer's page range.
    void print(QPrinter* printer) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void measure();
    void updateScrollBars();
    int visibleLines() const;
    qsizetype lineAt(int y) const;
    void moveCurrent(qsizetype line, bool extend);
    void ensureVisible(qsizetype line);

    QString m_text;
    std::vector<qsizetype> m_starts; // where each line starts in m_text
    qsizetype m_longest = 0;         // the line with the most characters
    qsizetype m_current = 0;
    qsizetype m_anchor = -1; // the other end of the selection; -1 when nothing is selected
    int m_lineHeight = 1;
    int m_ascent = 0;
    int m_contentWidth = 0;
};

// The point size the font has on paper: a pixel size counts at 96 pixels an inch.
double listingPointSize(const QFont& font);
