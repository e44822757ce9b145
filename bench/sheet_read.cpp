// Reading a worksheet: the 1,000,000-row, 8-column workbook libxlsxwriter writes in constant
// memory, then read back row by row through the worksheet reader, each in a process of its own
// so that each peak resident memory is its own.
//   bench_sheet_read write FILE [ROWS]   writes the workbook, prints the time taken
//   bench_sheet_read read FILE           reads every row of its sheet, prints time and peak memory
#include "import/sheetreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// The highest resident size the process has had so far, in kilobytes on Linux. It never falls, so
// a write and a read in one process could not be told apart.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int writeWorkbook(const char* path, long rows) {
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options = {};
    // In this mode the library keeps only the current row in memory and writes it out when a later
    // one begins. Cells must therefore come in row order; an earlier row cannot be returned to.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Adatok");
    // The formats and the sheet belong to the workbook and are freed by workbook_close, not here.
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    const char* headers[] = {"AZON", "NEV", "OSSZEG", "NAP", "IDOPONT", "AKTIV", "KOD", "ARANY"};
    for (lxw_col_t c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 0, c, headers[c], nullptr);
    char name[64];
    // Starts at 1 because row 0 holds the headers. The default million rows plus the header fit
    // the format's limit of 1,048,576.
    for (long r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        std::snprintf(name, sizeof name, "ügyfél neve %ld", r);
        worksheet_write_number(sheet, row, 0, double(r), nullptr);
        worksheet_write_string(sheet, row, 1, name, nullptr);
        worksheet_write_number(sheet, row, 2, double(r) * 1.37, money);
        worksheet_write_number(sheet, row, 3, 40000 + double(r % 5000), day);
        // A date is stored as a count of days with the time as a fraction, and only the format
        // makes it show as a date. Row 43200 gets 40000 + 3200 + 0.5, noon of that day.
        worksheet_write_number(sheet, row, 4, 40000 + double(r % 5000) + double(r % 86400) / 86400.0, stamp);
        worksheet_write_boolean(sheet, row, 5, int(r % 2), nullptr);
        worksheet_write_string(sheet, row, 6, r % 3 ? "A" : "B", nullptr);
        worksheet_write_number(sheet, row, 7, double(r) / 7.0, nullptr);
    }
    // Closing assembles and packs the file, so it has to come before the time is read. It also
    // frees the workbook, whether or not it succeeds.
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("write: %ld rows x 8 columns in %.2f s (peak %ld MB)\n", rows,
                double(timer.elapsed()) / 1000.0, peakKb() / 1024);
    return 0;
}

int readWorkbook(const char* path) {
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<SheetReader> reader = openSheetReader(QFile::decodeName(path), &error);
    // Both steps report through the same `error`; the sheet is opened only if there is a reader.
    if (!reader || !reader->openSheet(0, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    long rows = 0, cells = 0, dates = 0;
    qint64 characters = 0;
    double sum = 0;
    int row = 0;
    std::vector<SheetCell> values;
    // `values` is reused for every row, so anything needed later must be added up inside the loop.
    while (reader->nextRow(&row, &values, &error)) {
        ++rows;
        // Touches the text, number and kind of every cell. The printed totals also let two reads
        // of the same file be compared.
        for (const SheetCell& cell : values) {
            ++cells;
            characters += cell.text.size();
            sum += cell.number;
            dates += cell.kind == SheetCell::Kind::Date;
        }
    }
    // nextRow returns false at the end of the sheet and on a failure alike; only the error text
    // tells them apart.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf(
        "read: %ld rows, %ld cells (%ld dates, %lld characters shown, sum %.6g) in %.2f s, peak %ld MB\n",
        rows, cells, dates, static_cast<long long>(characters), sum, double(timer.elapsed()) / 1000.0,
        peakKb() / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // QByteArray compares the characters; a bare argv[1] == "write" would compare pointers.
    if (argc >= 3 && QByteArray(argv[1]) == "write")
        return writeWorkbook(argv[2], argc > 3 ? std::atol(argv[3]) : 1000000);
    if (argc == 3 && QByteArray(argv[1]) == "read")
        return readWorkbook(argv[2]);
    std::fprintf(stderr, "usage: %s write FILE [ROWS] | read FILE\n", argv[0]);
    return 2;
}
