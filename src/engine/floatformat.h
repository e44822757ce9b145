#pragma once

#include <QLocale>
#include <QString>

// The classic float-format rules used for display formats of numeric fields:
//   0  digit placeholder (a digit or 0)        #  digit placeholder (a digit or nothing)
//   .  decimal separator (first one counts)   ,  thousands separators on (anywhere in the format)
//   E+ E- e+ e-  scientific notation, followed by up to four 0 for the exponent digits
//   'xx' "xx"  literal text                  ;  section separator: positive;negative;zero
// The output uses the locale's decimal and group separators. Rounding is half away from zero.
// An empty format gives floatToStr(value).
QString formatFloat(const QString& format, double value, const QLocale& locale = QLocale());

// General format with 15 significant digits, no trailing zeros; scientific when the exponent is
// below -4 or at least 15 (1E15, 1.5E-7). The locale's decimal separator; no group separators.
QString floatToStr(double value, const QLocale& locale = QLocale());
