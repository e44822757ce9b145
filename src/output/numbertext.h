#pragma once

#include <QString>
#include <cstdint>

// Number texts written into a caller's character buffer instead of a string per value: the text
// export and the command line write millions of them. Each writes ASCII with '.' as the decimal
// point into `out` (at least numberTextCapacity characters) and returns the end of what it wrote.
constexpr int numberTextCapacity = 48;
constexpr int maxNumberTextScale = 24;

// floatToStr's text: 15 significant digits, no trailing zeros, scientific ("1.5E-7", "1E15") when
// the exponent is below -4 or at least 15; "NAN", "INF", "-INF".
char* floatText(char* out, double value);

// An exact number held as an integer scaled by 10^scale (scale at most maxNumberTextScale).
// trimZeros drops the zeros after the
// point that a float would not show, and the point with them ("12.50" -> "12.5", "3.00" -> "3").
char* scaledText(char* out, int64_t scaled, int scale, bool trimZeros);

// The shortest text that reads back as the same double, as Field::decimalTextAt writes it
// ("0.1", "-1.17549e-38", "1e+20"): every digit that tells the value apart, and no more.
char* roundTripText(char* out, double value);

// Appends ASCII text, writing decimalPoint for '.'.
void appendNumberText(QString& line, const char* begin, const char* end, QChar decimalPoint);
