/*
 * Converts, checks and formats short texts, numbers and names, with no state kept between calls.
 * Numbers are written by plainShortest and read by readDouble, both with "." as the separator; the
 * locale's separator is exchanged only in localPlainShortest and NumberFromText. RoundDecimals
 * works on that decimal text and VariantToText shows its result. Other functions build on each
 * other too: UniqueName on FoldAccents, IntOrMinusOne on IsNumber. Unusable input is answered
 * through the return value, such as 0, -1, an empty text or the input itself, so callers have to
 * know which one applies.
 */
#include "common/altproc.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringView>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// QChar::isDigit would also accept digits of other scripts, which std::from_chars cannot read and
// which do not fit the cast to char in NumberFromText.
bool isAsciiDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Accented letters must fail here, unlike with QChar::isLetter, or FoldAccents would let them
// through.
bool isAsciiLetter(QChar ch) {
    return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
           (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
}

QString decimalSeparator() {
    // Asked for on each call, so a change of the default locale takes effect at once.
    return QLocale().decimalPoint();
}

// The shortest text that reads back as the same double, always without an exponent, with ".".
// Zero of either sign is "0": a "-0" would only puzzle the user.
std::string plainShortest(double value) {
    if (value == 0.0)
        return "0";
    // 1e308 and 5e-324 both need a little over 320 characters in plain form.
    char buf[400];
    // Without a precision to_chars picks the fewest digits that still read back exactly. It writes
    // no closing zero byte, so the length comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// The same with the locale's decimal separator, as the user reads numbers.
QString localPlainShortest(double value) {
    QString text = QString::fromStdString(plainShortest(value));
    text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

// Reads a whole double from ASCII text; false when anything is left over or it does not fit.
bool readDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, out);
    // All three tests are needed: the first catches unreadable or too large numbers, the second
    // leftovers as in "1.2.3", the third the words "inf" and "nan", which from_chars accepts.
    return res.ec == std::errc() && res.ptr == end && std::isfinite(out);
}

// Gives 0 when there is nothing to read or the number exceeds 64 bits. RoundDecimals stays within
// that: a double with a fraction has at most 16 digits before the point, and at most 11 digits
// after it are passed.
unsigned long long readDigits(const std::string& digits) {
    unsigned long long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

int CopyNonBlankLines(const QStringList& source, QStringList& target, bool keepBlank) {
    int copied = 0;
    for (const QString& line : source) {
        if (keepBlank || !line.trimmed().isEmpty()) {
            target.append(line);
            ++copied;
        }
    }
    return copied;
}

int FindInList(const QString& text, const QStringList& list, bool caseSensitive, int startPos, bool exact) {
    const QString wanted = caseSensitive ? text : text.toUpper();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // startPos counts from 1 and mid() from 0, so 3 drops two characters. A line shorter than
        // that becomes empty and then matches only an empty text.
        QString line = startPos > 1 ? list.at(i).mid(startPos - 1) : list.at(i);
        if (!caseSensitive)
            line = line.toUpper();
        if (exact ? line == wanted : line.contains(wanted))
            return static_cast<int>(i);
    }
    return -1;
}

QString VariantToText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        // A 64-bit value holds the whole range of both signed and unsigned 32-bit integers, so one
        // conversion serves all four types.
        return QString::number(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // Rounding also hides the noise of a float widened to double: 0.1f arrives as
        // 0.10000000149 and is shown as 0.1.
        return localPlainShortest(RoundDecimals(3, value.toDouble()));
    default:
        return {};
    }
}

int CountChar(const QString& text, const QString& c) {
    if (c.isEmpty())
        return 0;
    // Only the first character of `c` counts; the rest is ignored.
    return static_cast<int>(text.count(c.at(0)));
}

QString DateDigitsToText(const QString& digits) {
    return digits.mid(0, 4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6, 2);
}

QString DateDigitsToText(const QString& digits, int& year, int& month, int& day) {
    year = digits.mid(0, 4).toInt();
    month = digits.mid(4, 2).toInt();
    day = digits.mid(6, 2).toInt();
    return DateDigitsToText(digits);
}

QString NumberFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString separator = decimalSeparator();
    const qsizetype ePos = trimmed.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    // A negative exponent means a tiny fraction, which is nothing for our purposes.
    if (ePos >= 0 && ePos + 1 < trimmed.size() && trimmed.at(ePos + 1) == QLatin1Char('-'))
        return QStringLiteral("0");

    const QStringView mantissa = ePos >= 0 ? QStringView(trimmed).left(ePos) : QStringView(trimmed);
    QString kept;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        const QChar ch = mantissa.at(i);
        // The minus sign counts only as the very first character, so "12-3" becomes "123". Several
        // separators are all kept here and make the reading further down fail.
        if (isAsciiDigit(ch) || separator.contains(ch) || (i == 0 && ch == QLatin1Char('-')))
            kept += ch;
    }
    // Without an exponent the kept characters are returned as they are, with no check that they
    // form a number.
    if (ePos < 0)
        return kept;

    // A plus sign is dropped along with everything else that is not a digit, so "1E+3" and "1E3"
    // give the same result.
    std::string exponent;
    for (const QChar ch : QStringView(trimmed).mid(ePos + 1)) {
        if (isAsciiDigit(ch))
            exponent += static_cast<char>(ch.unicode());
    }
    if (exponent.empty())
        return kept;

    // Works on a copy, because `kept` with the locale's separator is still needed as the fallback.
    QString asciiMantissa = kept;
    asciiMantissa.replace(separator, QStringLiteral("."));
    // Reading "mantissa e exponent" in one go scales exactly: 1.15E2 is 115, not 114.99999999999999.
    double scaled = 0.0;
    // With a comma locale "1,5E3" is read as "1.5e3" and gives 1500. "E5" has no mantissa and
    // "1E999" overflows, so these return the kept part: an empty text and "1".
    if (!readDouble(asciiMantissa.toStdString() + 'e' + exponent, scaled))
        return kept;
    return localPlainShortest(scaled);
}

QString AddBackslash(const QString& text) {
    return EnsureEndsWith(text, QStringLiteral("\\"));
}

QString EnsureEndsWith(const QString& text, const QString& c) {
    const QString trimmed = text.trimmed();
    return trimmed.endsWith(c) ? trimmed : trimmed + c;
}

QString ColumnLetters(int index) {
    if (index < 0 || index > 389)
        return {};
    if (index < 26)
        return QString(QChar(u'A' + index));
    // Two-letter names start at 26, where the quotient is already 1 and must give "A", hence the -
    // 1. Index 27 gives 1 and 1, "AB"; 389 gives 14 and 25, "NZ".
    return QString(QChar(u'A' + index / 26 - 1)) + QChar(u'A' + index % 26);
}

int ColumnIndex(const QString& name) {
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty() || upper.size() > 2)
        return -1;
    for (const QChar ch : upper) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return -1;
    }
    if (upper.size() == 1)
        return upper.at(0).unicode() - 65;
    // 1729 is 65 * 26 + 65 - 26: it removes the character codes of both letters and adds the 26
    // one-letter columns. "AA" gives 1755 - 1729 = 26. Names up to "ZZ" (701) are accepted,
    // further than ColumnLetters goes.
    return upper.at(0).unicode() * 26 + upper.at(1).unicode() - 1729;
}

int ExcelRowLimit(const QString& version) {
    bool ok = false;
    // A text without a "." is taken whole, so "12" works like "12.0", while "v12" is unreadable.
    const int major = version.trimmed().section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
    if (!ok)
        return 16384;
    if (major > 11)
        return 1048576;
    if (major >= 8)
        return 65536;
    return 16384;
}

QString PadRight(const QString& text, QChar pad, int length) {
    // A text that is long enough comes back whole; padding never shortens it.
    return text.size() >= length ? text : text + QString(length - text.size(), pad);
}

QString PadLeft(const QString& text, QChar pad, int length) {
    return text.size() >= length ? text : QString(length - text.size(), pad) + text;
}

int MaxInt(int a, int b) {
    return std::max(a, b);
}

int NthOccurrenceEnd(const QString& pattern, const QString& text, int n) {
    if (n < 1 || pattern.isEmpty())
        return 0;
    qsizetype windowStart = 0;
    for (int i = 1; i <= n; ++i) {
        // A later occurrence has to end within the 255 characters, not merely start there.
        const QStringView window =
            i == 1 ? QStringView(text)
                   : QStringView(text).mid(windowStart, std::min<qsizetype>(255, text.size() - windowStart));
        const qsizetype found = window.indexOf(pattern);
        if (found < 0)
            return 0;
        // `found` counts from the start of the window, so it is added to the old start. For the
        // second ";" in "a;b;c" the start goes from 0 to 2 and then to 4, the 1-based place of
        // that character.
        windowStart += found + pattern.size();
    }
    // windowStart is now the 0-based index just past the occurrence, i.e. the 1-based position
    // of its last character.
    return static_cast<int>(windowStart);
}

int LastOccurrence(const QString& pattern, const QString& text) {
    if (pattern.isEmpty())
        return 0;
    const qsizetype lastAllowed = text.size() - pattern.size(); // 1-based
    // Also keeps the start index below from going negative, which lastIndexOf would count from the
    // end of the text.
    if (lastAllowed < 2)
        return 0;
    // The search runs backwards from the last allowed start. In "name." that is index 3, so the
    // final dot at index 4 is not seen; in ".profile" the dot is found at index 0 and rejected by
    // the next line.
    const qsizetype found = text.lastIndexOf(pattern, lastAllowed - 1);
    return found >= 1 ? static_cast<int>(found + 1) : 0;
}

QString NextInCycle(QChar c, const QString& sequence) {
    if (sequence.isEmpty())
        return {};
    // Only the first occurrence counts, so in a sequence with repeats such as "ABAC" an "A" leads
    // to "B" each time and "C" is never reached.
    const qsizetype at = sequence.indexOf(c);
    if (at < 0 || at + 1 >= sequence.size())
        return QString(sequence.at(0));
    return QString(sequence.at(at + 1));
}

QString TodayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
}

double RoundDecimals(int places, double value) {
    places = std::clamp(places, 0, 10);
    if (!std::isfinite(value))
        return value;
    // Rounding the decimal text instead of the double: 2.675 is stored as 2.67499999..., but it
    // was typed and is shown as 2.675, so the user expects 2.68.
    const std::string text = plainShortest(value);
    const std::size_t dot = text.find('.');
    // No point in the text means a whole number, so there is nothing to round.
    if (dot == std::string::npos)
        return value;

    const bool negative = text.front() == '-';
    const std::size_t intStart = negative ? 1 : 0;
    unsigned long long intPart = readDigits(text.substr(intStart, dot - intStart));
    std::string fraction = text.substr(dot + 1);
    // Cuts or pads as needed: for two places "67512" becomes "675" and "5" becomes "500". Digits
    // further on cannot change the result, since only the next digit decides.
    fraction.resize(static_cast<std::size_t>(places) + 1, '0'); // one digit past the kept ones

    bool carry = false;
    std::string kept;
    if (places == 0) {
        carry = fraction[0] >= '5';
    } else {
        const unsigned long long withNext = readDigits(fraction);
        // For 2.675 and two places withNext is 675, so 67 is raised by its last digit 5 to 68.
        unsigned long long rounded = withNext / 10 + (withNext % 10 >= 5 ? 1 : 0);
        unsigned long long unit = 1;
        for (int i = 0; i < places; ++i)
            unit *= 10;
        // All kept digits were 9 and rolled over: 1.999 at two places gives 99 + 1 = 100, so the
        // fraction becomes 00 and the whole part rises to 2.
        if (rounded == unit) {
            carry = true;
            rounded = 0;
        }
        kept = std::to_string(rounded);
        // Puts back the leading zeros lost in the number: 1.046 at two places gives 5, which must
        // be written "05" to read as 1.05 and not 1.5.
        kept.insert(0, static_cast<std::size_t>(places) - kept.size(), '0');
    }
    if (carry)
        ++intPart;

    // The sign comes from the text because a whole part of 0 cannot carry it, as in -0.4. Since it
    // was set aside before rounding, -2.5 goes to -3 just as 2.5 goes to 3.
    std::string result = (negative ? "-" : "") + std::to_string(intPart);
    if (!kept.empty())
        result += '.' + kept;
    double out = 0.0;
    readDouble(result, out);
    // A small negative value can round to "-0"; this turns it into a plain zero.
    return out == 0.0 ? 0.0 : out;
}

bool SharesAnyChar(const QString& a, const QString& b) {
    // Trimming keeps blanks at the ends from counting as shared, but a blank inside both texts
    // still does.
    const QString inB = b.trimmed();
    for (const QChar ch : a.trimmed()) {
        if (inB.contains(ch))
            return true;
    }
    return false;
}

QString UniqueName(const QString& text, const QString& prefix) {
    QString compact;
    compact.reserve(text.size());
    for (const QChar ch : text) {
        // Whitespace goes first because FoldAccents would keep a blank and turn a tab into "A".
        if (!ch.isSpace())
            compact += ch;
    }
    // The prefix is used as given, without folding. Names made from the same text and prefix
    // differ only by the time, which moves in milliseconds.
    return prefix + FoldAccents(compact) + QLatin1Char('_') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

QString FoldAccents(const QString& text) {
    // Position by position: each accented letter and the plain letter that replaces it.
    static constexpr QStringView accented = u"ÁÉÓÖŐÚÜŰôľśĆŁµëáéíóöőúüű";
    // Must stay exactly as long as `accented`, since the index found there is used here directly.
    static constexpr QStringView plain = u"AEOOOUUUouuauauaeiooouuu";
    static constexpr QStringView allowed = u".,-/();\":| ";
    QString out;
    out.reserve(text.size());
    // Each QChar gives one character, so the length is preserved; a character stored as a
    // surrogate pair becomes "AA".
    for (const QChar ch : text) {
        const qsizetype at = accented.indexOf(ch);
        if (at >= 0)
            out += plain.at(at);
        else if (isAsciiDigit(ch) || isAsciiLetter(ch) || allowed.contains(ch))
            out += ch;
        else
            out += QLatin1Char('A');
    }
    return out;
}

// The Hungarian words are themselves the source texts for translation, so they appear as they are
// when no translation is loaded.
QString ActionWord(const QString& action) {
    if (action == u"browse")
        return QCoreApplication::translate("Common", "böngész");
    if (action.left(6) == u"insert")
        return QCoreApplication::translate("Common", "új tétel");
    if (action == u"update")
        return QCoreApplication::translate("Common", "módosítás");
    if (action == u"modify")
        return QCoreApplication::translate("Common", "változtatás");
    if (action == u"wiev")
        return QCoreApplication::translate("Common", "megnéz");
    return action;
}

int IntOrMinusOne(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // Checked before toInt because that would also accept a leading plus; "+5" gives -1 here. The
    // text "-1" gives -1 as well, so a caller cannot tell it from an error.
    if (!IsNumber(trimmed, true))
        return -1;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? value : -1;
}

quint32 ColorFromName(const QString& name) {
    struct Named {
        QStringView name;
        quint32 value;
    };
    // Names must be entered in upper case, as the search key is upper-cased and compared exactly.
    // Black has the same value as the answer for an unknown name.
    static constexpr Named colors[] = {
        {u"", 0x000000},         {u"CLBLACK", 0x000000},  {u"BLACK", 0x000000},     {u"FEKETE", 0x000000},
        {u"CLRED", 0x0000FF},    {u"RED", 0x0000FF},      {u"PIROS", 0x0000FF},     {u"CLGREEN", 0x008000},
        {u"GREEN", 0x008000},    {u"ZÖLD", 0x008000},     {u"CLFUCHSIA", 0xFF00FF}, {u"FUCHSIA", 0xFF00FF},
        {u"LILA", 0xFF00FF},     {u"CLOLIVE", 0x008080},  {u"OLIVE", 0x008080},     {u"CLNAVY", 0x800000},
        {u"NAVY", 0x800000},     {u"CLPURPLE", 0x800080}, {u"PURPLE", 0x800080},    {u"CLGRAY", 0x808080},
        {u"GRAY", 0x808080},     {u"SZÜRKE", 0x808080},   {u"CLSILVER", 0xC0C0C0},  {u"SILVER", 0xC0C0C0},
        {u"EZÜST", 0xC0C0C0},    {u"CLWHITE", 0xFFFFFF},  {u"WHITE", 0xFFFFFF},     {u"FEHÉR", 0xFFFFFF},
        {u"CLMAROON", 0x000080}, {u"BROWN", 0x000080},    {u"BARNA", 0x000080},     {u"CLBLUE", 0xFF0000},
        {u"BLUE", 0xFF0000},     {u"KÉK", 0xFF0000},      {u"FAKÓZÖLD", 0x70C788},  {u"FAKÓKÉK", 0xFFEFCF},
        {u"FAKÓLILA", 0xCFAFFF}, {u"CLAQUA", 0xFFFF00},
    };
    const QString key = name.trimmed().toUpper();
    for (const Named& c : colors) {
        if (c.name == key)
            return c.value;
    }
    return 0;
}

bool SplitCommaList(const QString& text, int n, QStringList& items) {
    const QString trimmed = text.trimmed();
    // Everything is checked before `items` is touched, so a refused text leaves the caller's list
    // intact.
    if (n < 0 || trimmed.isEmpty() || trimmed.count(QLatin1Char(',')) != n)
        return false;
    QStringList parts = trimmed.split(QLatin1Char(','));
    // "a,b," with n = 2 splits into "a", "b" and an empty part. Dropping the last one lets slot 2
    // keep what the caller had put there as a default.
    if (trimmed.endsWith(QLatin1Char(',')))
        parts.removeLast();
    // The list only grows; slots beyond n + 1 stay as they were. There are never more than n + 1
    // parts, so the loop below stays in range.
    while (items.size() < n + 1)
        items.append(QString());
    for (qsizetype i = 0; i < parts.size(); ++i)
        items[i] = parts.at(i).trimmed();
    return true;
}

bool IsNumber(const QString& text, bool integersOnly) {
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return false;
    // Only one sign is removed, so "--5" fails at the second one.
    if (rest.startsWith(QLatin1Char('-')))
        rest = rest.mid(1);
    // An empty separator contains no character, so with integersOnly the loop lets only digits
    // through.
    const QString separator = integersOnly ? QString() : decimalSeparator();
    for (const QChar ch : rest) {
        if (!isAsciiDigit(ch) && !separator.contains(ch))
            return false;
    }
    return true;
}
