#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One cell of a worksheet as the file holds it.
struct SheetCell {
    enum class Kind { Empty, Text, Number, Boolean, Date, Error };
    Kind kind = Kind::Empty;
    QString text;       // what a spreadsheet program shows: the formatted number or date, the text,
                        // TRUE/FALSE, the error code (#N/A); empty for an empty cell
    double number = 0;  // Number and Boolean (0/1); for Date the serial day number as stored
    QDateTime dateTime; // Date only: the calendar date and time of day, no time zone (Qt::UTC)
};

// Streams the rows of one worksheet at a time; never holds a whole sheet in memory.
class SheetReader {
public:
    virtual ~SheetReader() = default;

    virtual QStringList sheetNames() const = 0;

    // Positions the reader before the first row of the sheet (0-based index).
    virtual bool openSheet(int index, QString* error) = 0;

    // The next row that holds at least one cell. rowNumber is the sheet's own 1-based row number
    // (rows without cells are skipped, so numbers may jump); cells[0] is column A, missing cells
    // are Empty, trailing Empty cells are left off. Returns false at the end of the sheet (error
    // left empty) or on a damaged file (error says why).
    virtual bool nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) = 0;

    // How far the open sheet has been read, 0..1 (for progress bars).
    virtual double progress() const = 0;
};

// Opens an .xlsx/.xlsm or .xls file by its content (not its extension). On failure returns
// nullptr and an error that names the file and the reason.
std::unique_ptr<SheetReader> openSheetReader(const QString& path, QString* error);
