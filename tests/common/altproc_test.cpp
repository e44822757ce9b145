/*
 * Pins down the results of the helper functions for text, numbers, dates, lists, column names and
 * colours. Most tests walk a table of inputs and expected results, and the failure message names
 * the input that went wrong. Tests that depend on the decimal separator first set a default locale
 * through a guard object, which restores the old one when its scope ends. Texts go through a UTF-8
 * helper so that accented letters arrive intact, and many results are compared as std::string to
 * be readable when a check fails.
 */
#include "common/altproc.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Sets the default locale for one test and puts the previous one back afterwards, so the decimal
// separator is known whatever the machine's settings are.
class DefaultLocale {
public:
    // A default-constructed QLocale copies the current default. The initialiser runs before the
    // body, so the old locale is saved before it is replaced.
    explicit DefaultLocale(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // A copy would restore the saved locale a second time, at the end of its own life.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

QLocale hungarian() {
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

// With a parenthesis after the name this is an ordinary function call and not the u8 literal
// prefix.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// The return value counts the lines appended, not the size of the target: 2 here, although the
// target ends with 3. A line of blanks and tabs counts as blank, and passing true copies such
// lines too.
TEST(AltProc, CopyNonBlankLinesAppendsUnchangedLines) {
    const QStringList source{u8("  one "), u8(""), u8(" \t "), u8("two")};

    QStringList target{u8("kept")};
    EXPECT_EQ(CopyNonBlankLines(source, target, false), 2);
    EXPECT_EQ(target, (QStringList{u8("kept"), u8("  one "), u8("two")}));

    QStringList all;
    EXPECT_EQ(CopyNonBlankLines(source, all, true), 4);
    EXPECT_EQ(all, source);
}

// The result is a zero-based line index, or -1 when nothing matches, and the first matching line
// wins.
TEST(AltProc, FindInList) {
    const QStringList lines{u8("ABC"), u8("B"), u8("xyzb"), u8("abc")};
    struct Case {
        const char* text;
        bool caseSensitive;
        // A one-based character position inside each line, not the line to start from. With 2,
        // "ABC" is compared as "BC".
        int start;
        bool exact;
        int expected;
    };
    const std::vector<Case> cases = {
        {"b", false, 1, false, 0},   // contains, case ignored
        {"b", false, 1, true, 1},    // exact, case ignored
        {"b", true, 1, false, 2},    // contains, case kept
        {"b", true, 1, true, -1},    // no line is exactly "b"
        {"abc", true, 1, true, 3},   // case kept skips "ABC"
        {"BC", false, 2, true, 0},   // cut from position 2: "BC"
        {"C", false, 3, true, 0},    // cut from position 3: "C"
        {"A", false, 2, false, -1},  // the cut removes every "A"
        {"", false, 2, true, 1},     // "B" cut from position 2 is empty
        {"ABC", false, 0, true, 0},  // a start below 1 keeps the whole line
        {"q", false, 1, false, -1},  // nowhere
        {"ZB", false, 3, true, 2},   // "xyzb" from position 3, upper-cased
        {"B", false, 99, false, -1}, // cut beyond every line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindInList(u8(c.text), lines, c.caseSensitive, c.start, c.exact), c.expected)
            << "text \"" << c.text << "\" case " << c.caseSensitive << " start " << c.start << " exact "
            << c.exact;
    }
    EXPECT_EQ(FindInList(u8("a"), {}, false, 1, false), -1);
}

// Doubles are rounded to three decimals and trailing zeros are dropped: 2.6755 gives "2.676" and
// -0.0004 gives "0" without a sign. Types the function does not convert, here 64-bit integers,
// booleans and dates, give an empty text instead of an error.
TEST(AltProc, VariantToText) {
    const DefaultLocale c(QLocale::c());
    struct Case {
        QVariant value;
        const char* expected;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // negating that literal would make a wider type and select another QVariant constructor.
    const std::vector<Case> cases = {
        {QVariant(), ""},
        {QVariant(QString()), ""},
        {QVariant(u8(" text ")), " text "},
        {QVariant(short(-12)), "-12"},
        {QVariant(ushort(65535)), "65535"},
        {QVariant(-2147483647 - 1), "-2147483648"},
        {QVariant(4000000000u), "4000000000"},
        {QVariant(2.675), "2.675"},
        {QVariant(2.6755), "2.676"},
        {QVariant(-0.0004), "0"},
        {QVariant(100000.0), "100000"}, // plain, never "1e+05"
        {QVariant(1.5e20), "150000000000000000000"},
        {QVariant(1.1f), "1.1"}, // the float's binary tail is rounded away
        {QVariant(qlonglong(5)), ""},
        {QVariant(true), ""},
        {QVariant(QDate(2024, 1, 2)), ""},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(VariantToText(cs.value).toStdString(), cs.expected) << cs.value.typeName();
    }
}

TEST(AltProc, VariantToTextUsesLocaleSeparator) {
    const DefaultLocale hu(hungarian());
    EXPECT_EQ(VariantToText(QVariant(1234.5)), u8("1234,5"));
}

// Counting is case-sensitive, so "aAa" holds two "a". An empty character to look for gives 0.
TEST(AltProc, CountChar) {
    EXPECT_EQ(CountChar(u8("a,b,,c"), u8(",")), 3);
    EXPECT_EQ(CountChar(u8("aAa"), u8("a")), 2);
    EXPECT_EQ(CountChar(u8("árvíztűrő"), u8("í")), 1);
    EXPECT_EQ(CountChar(u8("abc"), u8("")), 0);
    EXPECT_EQ(CountChar(u8(""), u8("a")), 0);
}

// The text is cut into pieces of 4, 2 and 2 characters joined by dots, with no check that they
// form a date. "2024" has nothing for month and day, which leaves "2024..".
TEST(AltProc, DateDigitsToText) {
    EXPECT_EQ(DateDigitsToText(u8("20240315")), u8("2024.03.15"));
    EXPECT_EQ(DateDigitsToText(u8("2024")), u8("2024.."));

    int year = -1, month = -1, day = -1;
    EXPECT_EQ(DateDigitsToText(u8("19991231"), year, month, day), u8("1999.12.31"));
    EXPECT_EQ(year, 1999);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);

    // The variables still hold 1999, 12 and 31 from the call above, so the zeros prove that an
    // unreadable or absent part is overwritten and not left alone.
    EXPECT_EQ(DateDigitsToText(u8("2024xx"), year, month, day), u8("2024.xx."));
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
}

// Characters that do not belong to a number are dropped and the rest is joined, so "-12a3" gives
// "-123". A positive exponent is applied by scaling: "1.5E3" becomes "1500". Both "2E-5" and "2e-"
// give "0", so the minus after the E decides that result even without digits behind it.
TEST(AltProc, NumberFromText) {
    const DefaultLocale c(QLocale::c());
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"2E-5", "0"},
        {"2e-", "0"},
        {"-12a3", "-123"},
        {"1-2", "12"},
        {"  -1.5  ", "-1.5"},
        {"1,5", "15"}, // not the separator here
        {"1.5E3", "1500"},
        {"1.5e3", "1500"},
        {"1.15E2", "115"}, // scaled exactly, not 114.99999999999999
        {"2.5E+1", "25"},  // the "+" is dropped, its digits are the exponent
        {"1E20", "100000000000000000000"},
        {"1.25E1", "12.5"},
        {"12E", "12"}, // no exponent digits
        {"12Ex", "12"},
        {"E5", ""}, // nothing to scale
        {"-E5", "-"},
        {"1.2.3E1", "1.2.3"}, // not a readable number: left unscaled
        {"1E999", "1"},       // would overflow: left unscaled
        {"0E5", "0"},
        {"-0E5", "0"},
        {"$ 1 234", "1234"},
        {"", ""},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(NumberFromText(u8(cs.text)).toStdString(), cs.expected) << "text \"" << cs.text << "\"";
    }
}

// Point and comma swap roles under this locale: the comma is kept as the separator, while the
// point is dropped as a foreign character, so "1.5" reads as "15".
TEST(AltProc, NumberFromTextWithCommaSeparator) {
    const DefaultLocale hu(hungarian());
    EXPECT_EQ(NumberFromText(u8(" 1,5E3 ")), u8("1500"));
    EXPECT_EQ(NumberFromText(u8("1,25E1")), u8("12,5"));
    EXPECT_EQ(NumberFromText(u8("1.5")), u8("15"));
    EXPECT_EQ(NumberFromText(u8("-3,75")), u8("-3,75"));
}

// Blanks are trimmed before the ending is checked. That is why "a;  " stays at one semicolon, and
// why a text of blanks becomes the ending alone.
TEST(AltProc, EnsureEndsWithAndAddBackslash) {
    struct Case {
        const char* text;
        const char* c;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"C:\\adat ", "\\", "C:\\adat\\"},
        {"C:\\adat\\", "\\", "C:\\adat\\"},
        {"  ", "\\", "\\"},
        {" /usr/lib ", "/", "/usr/lib/"},
        {"a;", ";", "a;"},
        {"a;  ", ";", "a;"},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(EnsureEndsWith(u8(cs.text), u8(cs.c)).toStdString(), cs.expected) << cs.text;
    }
    EXPECT_EQ(AddBackslash(u8("C:\\adat ")), u8("C:\\adat\\"));
    EXPECT_EQ(AddBackslash(u8("C:\\adat\\")), u8("C:\\adat\\"));
}

// Letters work as base 26 without a zero digit. "NY" is 14 * 26 + 24 = 388, with N as the 14th
// letter and Y at offset 24.
TEST(AltProc, ColumnLettersAndIndexRoundTrip) {
    struct Case {
        int index;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {388, "NY"}, {389, "NZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnLetters(c.index).toStdString(), c.name) << c.index;
        EXPECT_EQ(ColumnIndex(u8(c.name)), c.index) << c.name;
    }
    // Covers the whole range that ColumnLetters supports. The ASSERT stops at the first mismatch
    // instead of reporting hundreds.
    for (int i = 0; i <= 389; ++i)
        ASSERT_EQ(ColumnIndex(ColumnLetters(i)), i) << i;

    // 389 is the last index with a name. Indexes outside 0 to 389 give an empty text.
    EXPECT_EQ(ColumnLetters(390), QString());
    EXPECT_EQ(ColumnLetters(-1), QString());
}

// The limit of 389 does not hold in this direction: "zz" gives 26 * 26 + 25 = 701. Case and outer
// blanks are ignored, while three letters, digits, accented letters and an empty name give -1.
TEST(AltProc, ColumnIndexOfOddNames) {
    struct Case {
        const char* name;
        int expected;
    };
    const std::vector<Case> cases = {
        {" ab ", 27}, {"zz", 701}, {"", -1}, {"ABC", -1}, {"1", -1}, {"A1", -1}, {"É", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnIndex(u8(c.name)), c.expected) << "\"" << c.name << "\"";
    }
}

// The version is compared as a number: 12 and up gives 1048576 rows, 8 up to 11 gives 65536, and
// lower ones give 16384. An empty or unreadable version falls back to the smallest limit.
TEST(AltProc, ExcelRowLimit) {
    struct Case {
        const char* version;
        int expected;
    };
    const std::vector<Case> cases = {
        {"16.0", 1048576}, {"12.0", 1048576},   {"11.0", 65536}, {"8.0", 65536}, {"9", 65536},
        {"7.0", 16384},    {" 12.5 ", 1048576}, {"", 16384},     {"abc", 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExcelRowLimit(u8(c.version)), c.expected) << "\"" << c.version << "\"";
    }
}

// The last argument is the total width wanted, not the number of fill characters: "7" padded to 3
// gets two zeros. A negative width changes nothing.
TEST(AltProc, Padding) {
    EXPECT_EQ(PadRight(u8("ab"), QLatin1Char('.'), 5), u8("ab..."));
    EXPECT_EQ(PadLeft(u8("7"), QLatin1Char('0'), 3), u8("007"));
    // Never cut: a text already long enough stays.
    EXPECT_EQ(PadRight(u8("abcdef"), QLatin1Char('.'), 3), u8("abcdef"));
    EXPECT_EQ(PadLeft(u8("abcdef"), QLatin1Char('.'), 6), u8("abcdef"));
    EXPECT_EQ(PadLeft(u8("x"), QLatin1Char('.'), -2), u8("x"));
}

TEST(AltProc, MaxInt) {
    EXPECT_EQ(MaxInt(-3, -7), -3);
    EXPECT_EQ(MaxInt(2, 9), 9);
}

// The result is the one-based position of the last character of the n-th match, or 0 if there is
// none. In "a,b,c,d" the third comma is the sixth character, hence 6. An empty pattern or an n of
// 0 also gives 0.
TEST(AltProc, NthOccurrenceEnd) {
    struct Case {
        const char* pattern;
        QString text;
        int n;
        int expected;
    };
    // The first "ab" ends at position 2, so the search for the next one covers positions 3 to 257.
    // Here the second match sits at 303 and 304, outside that stretch.
    const QString far = u8("ab") + QString(300, QLatin1Char('x')) + u8("ab");
    // The second match takes positions 256 and 257, the last two that are still searched. One more
    // x would push it out.
    const QString near = u8("ab") + QString(253, QLatin1Char('x')) + u8("ab");
    const std::vector<Case> cases = {
        {",", u8("a,b,c,d"), 1, 2},
        {",", u8("a,b,c,d"), 3, 6},
        {",", u8("a,b,c,d"), 4, 0}, // fewer occurrences
        {"ab", u8("xxab"), 1, 4},
        {"aa", u8("aaaa"), 2, 4}, // occurrences do not overlap
        {"aa", u8("aaa"), 2, 0},
        {"ab", far, 1, 2},
        {"ab", far, 2, 0},    // beyond the 255 characters after the first one
        {"ab", near, 2, 257}, // just inside them
        {"ab", QString(400, QLatin1Char('x')) + u8("ab"), 1, 402}, // the first is sought everywhere
        {"", u8("abc"), 1, 0},
        {"a", u8("abc"), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NthOccurrenceEnd(u8(c.pattern), c.text, c.n), c.expected)
            << "pattern \"" << c.pattern << "\" n " << c.n << " length " << c.text.size();
    }
}

// The result is the one-based start of the last match that touches neither end of the text, or 0.
// In "a..b..c" that is 5; in "a..b.." the final match does not count, which leaves 2.
TEST(AltProc, LastOccurrence) {
    struct Case {
        const char* pattern;
        const char* text;
        int expected;
    };
    const std::vector<Case> cases = {
        {".", "report.2024.csv", 12},
        {".", "name.txt", 5},
        {".", "name.", 0},    // a final dot is no separator
        {".", "a.b.", 2},     // skips the final one
        {".", ".profile", 0}, // nor is a leading one
        {".", "noext", 0},
        {"..", "a..b..c", 5},
        {"..", "a..b..", 2},
        {"ab", "ab", 0},
        {"", "abc", 0},
        {"long pattern", "short", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastOccurrence(u8(c.pattern), u8(c.text)), c.expected)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
    }
}

// The character after the first match is returned, and the end wraps to the start. In "ABCB" the
// first B leads to "C"; the last B would have wrapped to "A". A character not in the sequence
// yields its first one, and an empty sequence yields an empty text.
TEST(AltProc, NextInCycle) {
    struct Case {
        char c;
        const char* sequence;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {'I', "IN", "N"},   {'N', "IN", "I"}, {'X', "IN", "I"},
        {'B', "ABCB", "C"}, {'A', "A", "A"},  {'A', "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextInCycle(QLatin1Char(c.c), u8(c.sequence)).toStdString(), c.expected)
            << c.c << " in \"" << c.sequence << "\"";
    }
}

// The date is read before and after the call because midnight may pass in between; either day is
// accepted.
TEST(AltProc, TodayText) {
    const QDate before = QDate::currentDate();
    const QString today = TodayText();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before.toString(u8("yyyy.MM.dd")) || today == after.toString(u8("yyyy.MM.dd")))
        << today.toStdString();
    EXPECT_TRUE(QRegularExpression(u8("^\\d{4}\\.\\d{2}\\.\\d{2}$")).match(today).hasMatch());
}

// Halves are rounded away from zero, judged on the printed decimal digits and not on the binary
// value. 1.005 is stored slightly below 1.005, yet it must give 1.01. Multiplying by 100 and
// rounding would not keep this rule reliably.
TEST(AltProc, RoundDecimals) {
    struct Case {
        int places;
        double value;
        double expected;
    };
    const std::vector<Case> cases = {
        {2, 2.675, 2.68},
        {2, -2.125, -2.13},
        {2, 2.996, 3.0},
        {2, -2.996, -3.0},
        {0, -2.5, -3.0},
        {0, 2.5, 3.0},
        {0, 2.4999, 2.0},
        {2, 7.0, 7.0},
        {3, 1.0005, 1.001},
        {2, 1.005, 1.01},
        {2, 2.6749, 2.67}, // only the digit after the kept ones counts
        {3, 0.1, 0.1},     // fewer digits than places
        {1, 0.95, 1.0},
        {1, -0.05, -0.1},
        {2, -0.001, 0.0},
        {4, 1e-7, 0.0}, // printed as 1e-07, rounded in plain form
        {6, 1.5e-6, 2e-6},
        {10, 0.123456789049, 0.123456789},
        {12, 0.123456789049, 0.123456789}, // at most 10 places
        {-1, 2.5, 3.0},                    // negative places act as 0
        {2, 123456789.125, 123456789.13},
        {2, 1e22, 1e22},
    };
    for (const Case& c : cases) {
        // Compares exactly, without a tolerance, so the result has to be the very double that the
        // expected literal gives.
        EXPECT_EQ(RoundDecimals(c.places, c.value), c.expected) << c.value << " to " << c.places;
    }
    // -0.0 equals 0.0 in a comparison, so the table above cannot tell them apart and the sign bit
    // is checked separately.
    EXPECT_FALSE(std::signbit(RoundDecimals(2, -0.001)));
    // NaN is unequal to itself, so EXPECT_EQ cannot be used here. NaN and infinity must pass
    // through unrounded.
    EXPECT_TRUE(std::isnan(RoundDecimals(2, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundDecimals(2, -std::numeric_limits<double>::infinity()),
              -std::numeric_limits<double>::infinity());
}

// Case matters, so "A" and "a" share nothing. Accented letters are compared as whole characters,
// and an empty text shares nothing.
TEST(AltProc, SharesAnyChar) {
    struct Case {
        const char* a;
        const char* b;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"abc", "xyc", true}, {"abc", "xyz", false}, {"a b", "x y", true}, // inner blanks count
        {" a", "b ", false},                                               // blanks at either end do not
        {" a ", "b a", true}, {"", "abc", false},    {"ő", "őz", true},    {"A", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SharesAnyChar(u8(c.a), u8(c.b)), c.expected) << "\"" << c.a << "\" \"" << c.b << "\"";
    }
}

// Each character yields exactly one character, so the length stays the same. Some pairs are not
// the plain base letter: ľ, ś, Ł and ë become "u", Ć and µ become "a". Characters without an entry
// become "A", as the row with the tab and the euro sign shows.
TEST(AltProc, FoldAccents) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"ÁÉÓÖŐÚÜŰôľśĆŁµëáéíóöőúüű", "AEOOOUUUouuauauaeiooouuu"},
        {"Árvíztűrő tükörfúrógép", "Arvizturo tukorfurogep"},
        {"a.b,c-d/e(f);g\"h:i|j k", "a.b,c-d/e(f);g\"h:i|j k"},
        {"Z09az", "Z09az"},
        {"Í_#@\t€", "AAAAAA"}, // capital Í is not in the row
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldAccents(u8(c.text)).toStdString(), c.expected) << c.text;
    }
}

// The name is the prefix, the text with its blanks and tabs removed and accents folded, an
// underscore and 15 digits: six for the date, six for the time and three for milliseconds.
TEST(AltProc, UniqueName) {
    const QString name = UniqueName(u8(" Új tábla\tneve "), u8("tmp_"));
    const QRegularExpression shape(u8("^tmp_Ujtablaneve_(\\d{15})$"));
    const auto match = shape.match(name);
    // An ASSERT, because the captured stamp below has no meaning without a match.
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    // The stamp is the current date and time down to the millisecond.
    const QString stamp = match.captured(1);
    EXPECT_TRUE(stamp.startsWith(QDate::currentDate().toString(u8("yyMMdd")))) << stamp.toStdString();
}

// Words are matched whole and with their case; anything else is returned unchanged. The recognised
// key is spelled "wiev", so "view" comes back as it went in, and correcting the spelling would
// change the result for both.
TEST(AltProc, ActionWord) {
    struct Case {
        const char* action;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"browse", "böngész"},     {"insert", "új tétel"},
        {"insertrow", "új tétel"}, {"update", "módosítás"},
        {"modify", "változtatás"}, {"wiev", "megnéz"},
        {"view", "view"},          {"Browse", "Browse"},
        {"inser", "inser"},        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionWord(u8(c.action)).toStdString(), c.expected) << c.action;
    }
}

// Blank text counts as 0, while text that is not a plain integer or does not fit an int gives -1.
// Since -17 is a valid result, a caller cannot tell a typed -1 from a failure.
TEST(AltProc, IntOrMinusOne) {
    struct Case {
        const char* text;
        int expected;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"   ", 0},
        {" 42 ", 42},
        {"-17", -17},
        {"007", 7},
        {"1.5", -1},
        {"1,5", -1},
        {"12a", -1},
        {"+3", -1},
        {"- 3", -1},
        {"-", -1},
        {"99999999999", -1},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntOrMinusOne(u8(c.text)), c.expected) << "\"" << c.text << "\"";
    }
}

// Values hold red in the lowest byte and blue in the highest: "piros" is 0x0000FF and "kék" is
// 0xFF0000. Case and outer blanks are ignored, also for accented letters. Unknown names give 0,
// and a name known with the "cl" prefix need not be known without it, as MAROON and AQUA show.
TEST(AltProc, ColorFromName) {
    struct Case {
        const char* name;
        quint32 expected;
    };
    const std::vector<Case> cases = {
        {" piros ", 0x0000FF},
        {"clRed", 0x0000FF},
        {"zöld", 0x008000},
        {"ZÖLD", 0x008000},
        {"LILA", 0xFF00FF},
        {"olive", 0x008080},
        {"clNavy", 0x800000},
        {"purple", 0x800080},
        {"szürke", 0x808080},
        {"ezüst", 0xC0C0C0},
        {"fehér", 0xFFFFFF},
        {"barna", 0x000080},
        {"clMaroon", 0x000080},
        {"kék", 0xFF0000},
        {"fakózöld", 0x70C788},
        {"FAKÓKÉK", 0xFFEFCF},
        {"fakólila", 0xCFAFFF},
        {"clAqua", 0xFFFF00},
        {"MAROON", 0},
        {"AQUA", 0},
        {"", 0},
        {"nonsense", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorFromName(u8(c.name)), c.expected) << "\"" << c.name << "\"";
    }
}

// The number passed is the index of the last item, which equals the number of commas: 2 stands for
// three items.
TEST(AltProc, SplitCommaListFillsTrimmedItems) {
    QStringList items{u8("1"), u8("2"), u8("3")};
    ASSERT_TRUE(SplitCommaList(u8(" a , b , c "), 2, items));
    EXPECT_EQ(items, (QStringList{u8("a"), u8("b"), u8("c")}));

    // Empty items in the middle are items too.
    ASSERT_TRUE(SplitCommaList(u8("a,,c"), 2, items));
    EXPECT_EQ(items, (QStringList{u8("a"), u8(""), u8("c")}));

    // A final comma yields no item: the last slot keeps what it had.
    items = QStringList{u8("1"), u8("2"), u8("3")};
    ASSERT_TRUE(SplitCommaList(u8("a, b ,  "), 2, items));
    EXPECT_EQ(items, (QStringList{u8("a"), u8("b"), u8("3")}));

    // A short list grows to n + 1 slots.
    QStringList grown;
    ASSERT_TRUE(SplitCommaList(u8("x"), 0, grown));
    EXPECT_EQ(grown, QStringList{u8("x")});
    ASSERT_TRUE(SplitCommaList(u8("x,y"), 1, grown));
    EXPECT_EQ(grown, (QStringList{u8("x"), u8("y")}));
}

// " a , b , c " has two commas, so both 3 and 1 are refused, and so is a blank text even for 0.
// The list must stay untouched on refusal, which is why it is filled afresh for each case and
// compared afterwards.
TEST(AltProc, SplitCommaListRefusesWrongCounts) {
    struct Case {
        const char* text;
        int n;
    };
    const std::vector<Case> cases = {
        {" a , b , c ", 3}, {" a , b , c ", 1}, {"", 0}, {"   ", 0}, {"a", 1}, {"a,b", -1},
    };
    for (const Case& c : cases) {
        QStringList items{u8("1"), u8("2"), u8("3"), u8("4")};
        EXPECT_FALSE(SplitCommaList(u8(c.text), c.n, items)) << "\"" << c.text << "\" n " << c.n;
        EXPECT_EQ(items, (QStringList{u8("1"), u8("2"), u8("3"), u8("4")})) << "\"" << c.text << "\"";
    }
}

// The check is about permitted characters more than about a readable value: a lone "-" passes, and
// so does "1.2.3" when decimals are allowed. Outer blanks are ignored, but inner blanks, a plus
// sign and an exponent are refused.
TEST(AltProc, IsNumber) {
    struct Case {
        const char* text;
        bool integersOnly;
        bool expected;
    };
    const std::vector<Case> pointCases = {
        {"123", true, true},   {" -45 ", true, true}, {"-", true, true},    {"", true, false},
        {"  ", false, false},  {"1.5", true, false},  {"1.5", false, true}, {"1.2.3", false, true},
        {"1,5", false, false}, {"--1", true, false},  {"+1", true, false},  {"1 2", true, false},
        {"- 1", true, false},  {"1e3", false, false}, {"١٢", true, false}, // only ASCII digits
    };
    {
        // The block ends this guard after the table, so the earlier default is back before the
        // Hungarian one is set below.
        const DefaultLocale c(QLocale::c());
        for (const Case& cs : pointCases) {
            EXPECT_EQ(IsNumber(u8(cs.text), cs.integersOnly), cs.expected)
                << "\"" << cs.text << "\" integers only " << cs.integersOnly;
        }
    }
    const DefaultLocale hu(hungarian());
    EXPECT_TRUE(IsNumber(u8("1,5"), false));
    EXPECT_FALSE(IsNumber(u8("1.5"), false));
    EXPECT_FALSE(IsNumber(u8("1,5"), true));
}
