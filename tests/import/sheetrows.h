/*
 * Lets a test run an import on rows built in memory. The cell helpers make SheetCell values, a
 * RowsReader serves them through the SheetReader interface, and rowsOpener wraps that reader for
 * code that opens workbooks by path. Fill the sheets before calling rowsOpener, because it takes a
 * copy, and call openSheet before nextRow. ListSink stands at the other end and gathers what the
 * run reports.
 */
#pragma once

#include "import/importrun.h"
#include "import/importsql.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <map>
#include <vector>

// A workbook held as rows in memory, read through the reader's interface: it stands in for the
// file, the database side of a test is always real.
struct SheetRow {
    int number;
    std::vector<SheetCell> cells;
};

inline SheetCell textCell(const QString& text) {
    SheetCell c;
    c.kind = text.isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
    c.text = text;
    return c;
}
inline SheetCell numberCell(double v, const QString& shown = QString()) {
    SheetCell c;
    c.kind = SheetCell::Kind::Number;
    c.number = v;
    // QString::number keeps six significant digits, so 1234567 reads "1.23457e+06"; pass shown
    // when the exact text matters.
    c.text = shown.isEmpty() ? QString::number(v) : shown;
    return c;
}
inline SheetCell dateCell(const QDate& d) {
    SheetCell c;
    c.kind = SheetCell::Kind::Date;
    // Midnight in UTC, so the day does not depend on the time zone of the machine.
    c.dateTime = QDateTime(d, QTime(0, 0), Qt::UTC);
    c.text = d.toString(QStringLiteral("yyyy.MM.dd"));
    return c;
}

class RowsReader : public SheetReader {
public:
    // An open sheet is a pointer into this vector, so adding sheets after openSheet can leave it
    // dangling.
    std::vector<std::pair<QString, std::vector<SheetRow>>> sheets;
    QStringList sheetNames() const override {
        QStringList names;
        for (const auto& s : sheets)
            names << s.first;
        return names;
    }
    bool openSheet(int index, QString* error) override {
        if (index < 0 || size_t(index) >= sheets.size()) {
            *error = QStringLiteral("no sheet %1").arg(index);
            return false;
        }
        m_rows = &sheets[size_t(index)].second;
        m_next = 0;
        return true;
    }
    bool nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) override {
        // Cleared on each call, so false with an empty error means the end of the rows.
        error->clear();
        if (!m_rows || m_next >= m_rows->size())
            return false;
        *rowNumber = (*m_rows)[m_next].number;
        *cells = (*m_rows)[m_next].cells;
        ++m_next;
        return true;
    }
    double progress() const override {
        // After one row of four this is 0.25; the guard keeps an empty sheet from dividing by
        // zero.
        return m_rows && !m_rows->empty() ? double(m_next) / m_rows->size() : 1;
    }

private:
    const std::vector<SheetRow>* m_rows = nullptr;
    size_t m_next = 0;
};

// Hands out copies of a RowsReader for any existing file.
inline SheetOpener rowsOpener(const RowsReader& book) {
    // Each call copies the book again, so readers do not share a position. A copy taken from an
    // opened book points into the source's rows until its own openSheet.
    return [book](const QString& path, QString* error) -> std::unique_ptr<SheetReader> {
        if (!QFile::exists(path)) {
            *error = path + QStringLiteral(": no such file");
            return nullptr;
        }
        return std::make_unique<RowsReader>(book);
    };
}

// The lists and reports of a run, kept for the test to look at.
class ListSink : public ImportSink {
public:
    QStringList errors, done;
    QStringList reported;
    // Stays -1 until the run first reports progress.
    double lastProgress = -1;
    void clearErrors() override { errors.clear(); }
    void appendError(const QString& line) override { errors << line; }
    void clearDone() override { done.clear(); }
    void appendDone(const QString& line) override { done << line; }
    void progress(double fraction) override { lastProgress = fraction; }
    void processEvents() override {}
    void reportError(std::exception_ptr error) override { reported << ImportErrorText(error); }
};
