#pragma once

#include <QString>

class Query;

// The fixed-width listing of an open data set, as the listing viewer shows and prints it: the
// title and an empty line when there is a title, the heading line and an empty line, then one
// line per row. Each column is its field's display width wide plus one blank; labels are cut to
// that width, values never (a long value shifts the rest of its line). Texts stand on the left,
// everything else on the right. Values print in their text form: numbers with a display format
// in it, other floating-point numbers rounded to 3 decimals, integers of any size, dates, times,
// booleans; binary values as "(BLOB)". Line breaks inside a value become blanks. A closed data
// set gives an empty text.
QString listingText(const Query& dataSet, const QString& title);
