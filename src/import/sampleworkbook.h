#pragma once

#include <QString>

// The sample workbook that comes with the demo database: customers for its "UGYFEL / UGYFEL"
// import definitions, with a number, a date, accents, an empty cell, a customer already in the
// demo (updated) and a postcode the demo does not know (listed as an error).
namespace SampleWorkbook {

// Where the demo keeps it: next to the demo database in the data folder.
QString path();

// Writes the workbook (XLSX). Throws AppError naming the file when it cannot.
void write(const QString& fileName);

} // namespace SampleWorkbook
