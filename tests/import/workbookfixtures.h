#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Workbook files the reader tests read, written in the test rather than kept as binaries.

// A zip archive of the named parts, stored or deflated.
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts);

// A legacy .xls through the program's own BIFF writer: sheet "Lista" with a header row, a text
// with accents, a whole number, a fraction, a date and a date-time; sheet "Üres" empty.
void writeSampleXls(const QString& path);

// An OLE2 container with the streams an encrypted .xlsx has.
void writeEncryptedLookingFile(const QString& path);

// A workbook with formulas (numbers, texts, booleans, errors, dates, an empty text, a row of
// formulas only), as LibreOffice saves it in the format given ("xls", "xlsx"), converted from
// the same OpenDocument text in a folder of its own. Empty, with *why set, when LibreOffice
// cannot be run.
QString writeFormulaWorkbook(const QString& folder, const QString& format, QString* why);
