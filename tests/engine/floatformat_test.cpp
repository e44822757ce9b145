/*
 * Pins down the text that formatFloat and floatToStr produce for a double, mostly as tables of
 * input and expected output. checkFormats runs a table through formatFloat with one locale, so the
 * same rules can be checked with point and comma or with the Hungarian separators. The formatFloat
 * tests go from single placeholders to grouping, rounding, quoted text, sections and exponents,
 * and end with the cases where the format is not applied. The floatToStr tests cover the general
 * format that formatFloat falls back to.
 */
#include "engine/floatformat.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// "." as decimal point and "," between groups.
QLocale plainLocale() {
    return QLocale::c();
}

// "," as decimal point and a no-break space between groups.
QLocale hungarian() {
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

// Results are compared as UTF-8 bytes, which matters for the no-break space. A failed case prints
// its format and value and the loop goes on with the next.
void checkFormats(const std::vector<FormatCase>& cases, const QLocale& locale) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value, locale).toStdString(), c.expected)
            << "format \"" << c.format << "\", value " << c.value;
    }
}

struct GeneralCase {
    double value;
    const char* expected;
};

} // namespace

// Digits are laid out from the decimal point outwards, and surplus integer digits go before the
// first placeholder: 12345 in "0-00" gives "123-45". A 0 forces a digit while a # shows one only
// if needed, so 0 in "#.##" gives an empty text, and 1234 drops the point too.
TEST(FormatFloat, DigitPlaceholders) {
    checkFormats(
        {
            {"#,##0.00", 1234567.891, "1,234,567.89"},
            {"0.###", 1.5, "1.5"},
            {"0.0##", 1.25, "1.25"},
            {"0.0##", 1.0, "1.0"},
            {"#.##", 0.5, ".5"},
            {"#.##", 1234.0, "1234"},
            {"#.##", 0.0, ""},
            {"000", 7.0, "007"},
            {"#00", 5.0, "05"},
            {"0", 1234.6, "1235"},
            {"0", -1234.6, "-1235"},
            {"0.00", 1234.0, "1234.00"},
            {".00", 12.5, "12.50"},
            {"0.0000000000", 0.1, "0.1000000000"},
            {"00-00", 1234.0, "12-34"},
            {"0-00", 12345.0, "123-45"},
            // Only the first point is the decimal point.
            {"0.0.0", 1.25, "1.2.5"},
        },
        plainLocale());
}

TEST(FormatFloat, Grouping) {
    checkFormats(
        {
            {"#,##0", 0.0, "0"},
            {"#,##0", 999.0, "999"},
            {"#,##0", 1000.0, "1,000"},
            {"#,##0", -1234567.0, "-1,234,567"},
            {"#,##0", 999999.5, "1,000,000"},
            // The comma may stand anywhere; it is not printed where it stands.
            {"0.00,", 1234.5, "1,234.50"},
            {"#,#", 12345678.0, "12,345,678"},
            // Beyond the 17 significant digits of a double the integer part is padded with zeros.
            {"#,##0", 123456789012345678.0, "123,456,789,012,345,680"},
        },
        plainLocale());
}

// Rounding works on the shortest decimal text that stands for the double, not on its binary value.
// 1.005 is stored slightly below 1.005, so binary rounding would give "1.00", while the decimal
// digits 1.005 give "1.01". The same holds for 2.675.
TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheShortestDecimal) {
    checkFormats(
        {
            {"0", 0.5, "1"},
            {"0", -0.5, "-1"},
            {"0", 2.5, "3"},
            {"0.0", 0.05, "0.1"},
            {"0.0", 0.25, "0.3"},
            {"0.00", 1.005, "1.01"},
            {"0.00", 2.675, "2.68"},
            {"0.00", -2.675, "-2.68"},
            {"0.00", 0.999, "1.00"},
            {"0.00", 0.004, "0.00"},
            {"0.00", 1e-300, "0.00"},
            {"#", 0.4, ""},
            // A negative value that shows as zero carries no sign.
            {"0.00", -0.004, "0.00"},
            {"0", -1e-20, "0"},
            {"0", -0.0, "0"},
        },
        plainLocale());
}

// Either quote sign can enclose the other. A semicolon inside quotes does not start a new section,
// and a quote that is not closed takes in the rest of the format.
TEST(FormatFloat, LiteralText) {
    checkFormats(
        {
            {"'$'#,##0.00", 1234.5, "$1,234.50"},
            {"0 \"kg\"", 5.0, "5 kg"},
            {"0%", 5.0, "5%"},
            // Placeholders, comma, point and exponent inside quotes are plain text.
            {"0'#,.E+0'", 1234.0, "1234#,.E+0"},
            {"0\"'\"", 5.0, "5'"},
            {"0' ;x'", 5.0, "5 ;x"},
            {"0 'open", 5.0, "5 open"},
            // An E without a sign is just a letter.
            {"0E", 5.0, "5E"},
            {"e0", 5.0, "e5"},
            // The minus sign goes before everything.
            {"'$'0", -5.0, "-$5"},
        },
        plainLocale());
}

// Sections stand in the order positive, negative, zero. The zero section is chosen by the rounded
// value: 0.004 in "0.00" shows as zero and so gives "nil". A negative section that is filled in
// writes its own sign, so -5 in "(0)" gives "(5)" without a minus.
TEST(FormatFloat, Sections) {
    checkFormats(
        {
            {"0;(0);'zero'", 5.0, "5"},
            {"0;(0);'zero'", -5.0, "(5)"},
            {"0;(0);'zero'", 0.0, "zero"},
            {"0.00;(0.00);'nil'", -0.004, "nil"},
            {"0.00;(0.00);'nil'", 0.004, "nil"},
            // Without a zero section a rounded zero uses the first section, unsigned.
            {"0.00;(0.00)", -0.004, "0.00"},
            {"0;(0);", 0.0, "0"},
            {"0;(0)", 0.0, "0"},
            // An empty negative section means the first one with a minus sign.
            {"0;;'zero'", -5.0, "-5"},
            {"0;;'zero'", 0.0, "zero"},
            {"#,##0.00;;Zero", 0.0, "Zero"},
            {"#,##0.00;(#,##0.00)", -1234.0, "(1,234.00)"},
            // Each section has its own decimals.
            {"0.0;-0.000", -1.23456, "-1.235"},
            {"0.0;-0.000", 1.23456, "1.2"},
            // A section that is empty falls back to the general format.
            {";(0)", 1.5, "1.5"},
            {"';'0", 5.0, ";5"},
        },
        plainLocale());
}

// The integer placeholders set how many digits stand before the point: 12345 in "00.0E+0" is
// "12.3E+3". Rounding may raise the exponent, as 9.96 becomes 10.0 and then "1.0E+01". E+ writes
// the sign of every exponent, E- only a minus. The zeros after it give the least number of
// exponent digits, up to four.
TEST(FormatFloat, Scientific) {
    checkFormats(
        {
            {"0.00E+00", 12345.0, "1.23E+04"},
            {"0.000E+00", -1234.0, "-1.234E+03"},
            {"0.000E+00", 0.5, "5.000E-01"},
            {"0.000E+00", 0.0, "0.000E+00"},
            {"#.###E-0", 1234.0, "1.234E3"},
            {"#.###E-0", 0.5, "5E-1"},
            {"#.###E-0", 0.0, "0E0"},
            {"0.00e+00", 12345.0, "1.23e+04"},
            {"0.00e-00", 1e-5, "1.00e-05"},
            {"00.0E+0", 12345.0, "12.3E+3"},
            {"0.0E+00", 9.96, "1.0E+01"},
            {"0.0E+00", 1.25, "1.3E+00"},
            {"0E+0000", 1.5e100, "2E+0100"},
            {"0E+000000", 1.0, "1E+0000"},
            {"0E+", 12.0, "1E+1"},
            // Scientific formats have no size limit.
            {"0.00E+00", 1e20, "1.00E+20"},
            {"0.00E+00", -1.5e300, "-1.50E+300"},
            {"0.0E+0;(0.0E+0)", -1234.0, "(1.2E+3)"},
            {"'x'0.0E+0' y'", 1234.0, "x1.2E+3 y"},
        },
        plainLocale());
}

// An empty format, or a value of 1e18 and above in size without an exponent in the format, gives
// the general format. The sections are then ignored as well: -1e18 in "0;(0)" has a minus and no
// parentheses.
TEST(FormatFloat, FallsBackToGeneralFormat) {
    checkFormats(
        {
            {"", 0.1 + 0.2, "0.3"},
            {"", -1e20, "-1E20"},
            {"#,##0.00", 1e18, "1E18"},
            {"#,##0.00", -1.5e20, "-1.5E20"},
            {"0;(0)", -1e18, "-1E18"},
        },
        plainLocale());
}

// The format has no effect on these values, whether it is empty, fixed, scientific or has a zero
// section.
TEST(FormatFloat, NonFiniteValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* format : {"", "0.00", "0.00E+00", "0;(0);'zero'"}) {
        EXPECT_EQ(formatFloat(format, nan, plainLocale()), "NAN") << format;
        EXPECT_EQ(formatFloat(format, inf, plainLocale()), "INF") << format;
        EXPECT_EQ(formatFloat(format, -inf, plainLocale()), "-INF") << format;
    }
}

// The decimal separator also changes in scientific formats and in the general format, as "2,5" for
// an empty format shows.
TEST(FormatFloat, UsesLocaleSeparators) {
    checkFormats(
        {
            {"#,##0.00", 1234567.891, "1\u00a0234\u00a0567,89"},
            {"#,##0.00", -0.5, "-0,50"},
            {"#.##", 0.5, ",5"},
            {"0.00E+00", 12345.0, "1,23E+04"},
            {"0.00", 1e18, "1E18"},
            {"", 2.5, "2,5"},
        },
        hungarian());
}

// The value is rounded to 15 significant digits and trailing zeros are dropped, so 0.1 + 0.2,
// which is slightly more than 0.3, reads "0.3". The exponent form starts at 1e15 and, for small
// values, below 0.0001: 0.0001 stays plain while 0.00001 becomes "1E-5". The choice is made after
// rounding, which is why 999999999999999.9 gives "1E15".
TEST(FloatToStr, GeneralFormat) {
    const std::vector<GeneralCase> cases = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {-12.5, "-12.5"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.00001, "1E-5"},
        {0.0001, "0.0001"},
        {-0.000123, "-0.000123"},
        {1.5e-7, "1.5E-7"},
        {-2.5e20, "-2.5E20"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        // Rounding to 15 digits carries into the next power of ten.
        {999999999999999.9, "1E15"},
        {0.99999999999999999, "1"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const GeneralCase& c : cases)
        EXPECT_EQ(floatToStr(c.value, plainLocale()).toStdString(), c.expected) << "value " << c.value;
}

TEST(FloatToStr, UsesLocaleDecimalSeparatorWithoutGrouping) {
    EXPECT_EQ(floatToStr(-12.5, hungarian()), "-12,5");
    // Seven integer digits would show a group separator if one were used.
    EXPECT_EQ(floatToStr(1234567.25, hungarian()), "1234567,25");
    EXPECT_EQ(floatToStr(1.5e-7, hungarian()), "1,5E-7");
}
