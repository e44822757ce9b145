#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Field;

// The most characters a spreadsheet cell holds.
constexpr int maxCellTextLength = 32767;

// The writers' cell lives in a namespace of its own: the worksheet reader (import/sheetreader.h)
// has a different SheetCell, and two classes of one name in one program break the inline
// functions (vector growth, copies) that both would instantiate.
namespace workbook {

// One cell as a workbook writer takes it. Texts come as UTF-8: straight from the result store
// where the value is text already, else from `owned`.
struct SheetCell {
    enum class Kind { Empty, Text, Number, Boolean, Date, Time, DateTime };
    Kind kind = Kind::Empty;
    double number = 0; // numbers, booleans (0/1) and date serials
    std::string_view utf8;
    std::string owned;

    void setText(const QString& text);
};

} // namespace workbook
using workbook::SheetCell;

// The cell of a field's value at a row (0-based):
//   null                          no cell
//   texts, memos                  text cells, whole; longer than a cell holds: AppError naming the
//                                 row (from 1) and the field
//   binary values                 the text "(BLOB)"
//   integers, exact numbers       numbers while a spreadsheet number keeps all their digits
//                                 (15 significant digits), else text cells with the exact digits
//   floating point                numbers, unrounded
//   booleans                      boolean cells
//   dates, times, timestamps      date cells; dates before 1900-03-01, which have no serial
//                                 number, as "yyyy.mm.dd" (and " hh:mm:ss") text
void fillSheetCell(SheetCell& cell, const Field& field, qsizetype row);

// The date serial number of spreadsheets (days since 1899-12-30) of a Julian day, valid from
// 1900-03-01 on; false before.
bool dateSerial(qint64 julianDay, double& serial);

// A workbook being written: sheets one after the other, rows in order within a sheet.
class WorkbookWriter {
public:
    enum class Format { Xls, Xlsx, Xlsm };
    virtual ~WorkbookWriter() = default;

    virtual qint64 maxRows() const = 0;
    virtual int maxColumns() const = 0;
    // Starts a new sheet after the others; the name must be valid (validSheetName).
    virtual void addSheet(const QString& name) = 0;
    // Width in characters of a column of the current sheet.
    virtual void setColumnWidth(int column, double width) = 0;
    // Writes a row (0-based) of the current sheet; rows come in ascending order.
    virtual void writeRow(qint64 row, const std::vector<SheetCell>& cells) = 0;
    // Finishes the file. Throws AppError when it cannot be written whole.
    virtual void save() = 0;
};

// A writer of the format at path (the file is created by save()). Messages name shownName (the
// file the user asked for, when path is a temporary file for it), else path.
std::unique_ptr<WorkbookWriter> createWorkbookWriter(WorkbookWriter::Format format, const QString& path,
                                                     const QString& shownName = QString());

// The workbook format of an export extension (".XLS", ".XLSX", ".XLSM"); false for others.
bool workbookFormatOf(const QString& extension, WorkbookWriter::Format& format);

// A sheet name spreadsheets accept: none of []:*?/\ (each becomes "_"), no leading or trailing
// apostrophe, not empty, at most 31 - reserve characters, and different from every name in
// taken without regard to letter case (a "~n" ending makes it so).
QString validSheetName(const QString& wanted, const QStringList& taken, int reserve = 0);

// The room a sheet name keeps for the "_n" ending of its overflow sheets.
constexpr int sheetSuffixRoom = 4;
