/*
 * Fills a small customer workbook through libxlsxwriter: a header row, then one row per entry of a
 * fixed table. Negative or zero markers in that table decide which cells stay blank. The library
 * gathers the content first and produces the file in workbook_close, so that call's result tells
 * whether the write worked.
 */
#include "import/sampleworkbook.h"

#include "engine/configfiles.h"
#include "engine/engineerror.h"

#include <xlsxwriter.h>

namespace SampleWorkbook {

QString path() {
    return ConfigPaths::dataDir() + QStringLiteral("/minta_ugyfel.xlsx");
}

namespace {
struct Customer {
    double azon;
    const char* nev;
    const char* irsz;
    const char* cim;
    lxw_datetime szuldat; // year 0: no date
    double hitelkeret;    // negative: empty cell
};
} // namespace

void write(const QString& fileName) {
    const QByteArray name = fileName.toLocal8Bit();
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        throw AppError(fileName + QStringLiteral(": the sample workbook cannot be created"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Ugyfelek");
    lxw_format* date = workbook_add_format(book);
    // A date cell is stored as a plain serial number, and this format is what marks it as a date:
    // 1975-03-14 shows as 1975.03.14.
    format_set_num_format(date, "yyyy.mm.dd");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    const char* headers[] = {"Azonosító", "Név", "Irányítószám", "Cím", "Születési dátum", "Hitelkeret"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, c, headers[c], nullptr);
    const Customer rows[] = {
        {1, "Kovács Árpád", "1011", "Fő utca 14.", {1975, 3, 14, 0, 0, 0}, 600000},
        {6, "Tóth Ödön", "4024", "Kossuth tér 3.", {1968, 9, 30, 0, 0, 0}, 250000.5},
        {7, "Fürge Űrhajó Zrt.", "6720", "Dóm tér 1.", {0, 0, 0, 0, 0, 0}, 1200000},
        {8, "Nagy Írisz", "9999", "Ismeretlen utca 1.", {2001, 12, 24, 0, 0, 0}, -1},
        {9, "Pék Péter", "3525", "Széchenyi út 20.", {1959, 1, 2, 0, 0, 0}, -1},
    };
    lxw_row_t r = 1;
    for (const Customer& c : rows) {
        worksheet_write_number(sheet, r, 0, c.azon, nullptr);
        worksheet_write_string(sheet, r, 1, c.nev, nullptr);
        // Postcodes go in as text, so "1011" reaches the reader as a string and not as a number.
        worksheet_write_string(sheet, r, 2, c.irsz, nullptr);
        worksheet_write_string(sheet, r, 3, c.cim, nullptr);
        if (c.szuldat.year > 0) {
            // The row is const while the library takes a non-const pointer, hence the copy.
            lxw_datetime d = c.szuldat;
            worksheet_write_datetime(sheet, r, 4, &d, date);
        }
        // Zero would still be written; only a negative limit such as -1 leaves the cell out.
        if (c.hitelkeret >= 0)
            worksheet_write_number(sheet, r, 5, c.hitelkeret, money);
        ++r;
    }
    worksheet_set_column(sheet, 0, 5, 18, nullptr);
    // Closing also frees the workbook, even when it fails, so book must not be used afterwards.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw AppError(fileName + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(result)));
}

} // namespace SampleWorkbook
