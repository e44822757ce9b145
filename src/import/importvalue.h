#pragma once

#include "import/sheetreader.h"

#include <QString>
#include <QVariant>

class Field;

// The one normalised text of a cell that the import checks, lists and stores: texts trimmed,
// numbers in plain decimal with "." and every digit they hold (never the cell's formatting, so a
// code shown as "1 011" reads 1011), dates as yyyy.mm.dd (with the time when it is not
// midnight), booleans and error codes as shown.
QString ImportValueText(const SheetCell& cell);

// The value bound for a column of the target table: by the column's own type, from the cell when
// there is one (numbers stay numbers, exact numerics exact, date cells dates) or else from the
// value text. An empty text is NULL. Throws ConvertError when the value cannot be held by the
// column (a word in a number column, a fraction in an integer column, a text too long).
QVariant ImportBindValue(const Field& column, const SheetCell* cell, const QString& text);
