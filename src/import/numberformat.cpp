/*
 * Shows numbers and dates as a spreadsheet does, from a format code and a value.
 * NumberFormat::parse cuts the code at its semicolons, and each Section reads its piece once into
 * two forms: a token list for dates, and prefix, digit counts and suffix for numbers. formatNumber
 * picks the section by the sign of the value, formatDate uses the first one, and both fall back on
 * formatGeneral where a section cannot show the value. Serials become calendar days in
 * dayOfSerial, which sheetdates::fromSerial and the date formatter share.
 */
#include "import/numberformat.h"

#include <QDate>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 msecPerDay = 86400000;
// 9999-12-31 in the 1900 system; later serials are no date a spreadsheet shows.
constexpr double lastSerial = 2958465.999999;

// The calendar day of a whole serial day number.
bool dayOfSerial(qint64 days, bool date1904, SerialDateTime* out) {
    // Also catches a serial that rounding has pushed past the end: 2958465.999999 shown in whole
    // seconds becomes day 2958466 and is refused. out is not touched in that case.
    if (days < 0 || days > qint64(lastSerial))
        return false;
    QDate date;
    out->exists = true;
    if (date1904) {
        // Here serial 0 is the first of January 1904 itself, and no day has to be skipped.
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that the calendar does not have. QDate cannot
        // hold it, so the parts are set by hand and exists tells callers not to build a QDate from
        // them.
        out->year = 1900;
        out->month = 2;
        out->day = 29;
        out->exists = false;
        return true;
    } else {
        // Serial 1 is 1 January 1900, counted from 31 December 1899. Past the extra day the base
        // moves back by one, so that 61 is 1 March 1900.
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    out->year = date.year();
    out->month = date.month();
    out->day = date.day();
    return true;
}

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Starts with Monday to match QDate::dayOfWeek, which counts from 1 for Monday.
const char* const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Fills up with zeros but never cuts: 7 at width 2 gives "07", 123 at width 2 stays "123".
void appendNumber(QString& out, qint64 value, int width) {
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += QLatin1Char('0');
    out += digits;
}

// The digits of a non-negative number rounded half up to `decimals` places from the 15
// significant digits a spreadsheet keeps (so 2.675 shows as 2.68 there, not as 2.67 the nearest
// binary value would round to).
std::string fixedDigits(double value, int decimals) {
    char buffer[64];
    // One digit before the point and 14 after it make the 15 significant ones: 2.675 becomes
    // "2.67500000000000e+00".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    const char* e = std::strchr(buffer, 'e');
    if (r.ec != std::errc() || !e)
        return "0";
    // Joins the digits around the point, which stands at buffer[1]; the exponent alone now says
    // where it belongs.
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, size_t(e - buffer - 2));
    const int exponent = std::atoi(e + 1);
    // digits[0] is the 10^exponent place; keep the places down to 10^-decimals.
    int wholeDigits = exponent + 1;
    // Below 1 zeros are put in front until there is one whole digit: 0.05 has exponent -2, gets
    // two zeros and reads "005...", that is 0 whole and 05 behind the point.
    if (wholeDigits < 1) {
        digits.insert(0, size_t(1 - wholeDigits), '0');
        wholeDigits = 1;
    }
    const int keep = wholeDigits + decimals;
    // Large values have more places than the 15 digits kept; the rest is filled with zeros.
    if (int(digits.size()) < keep)
        digits.append(size_t(keep - int(digits.size())), '0');
    // Has to look at the first dropped digit before resize removes it. For 2.675 with two decimals
    // keep is 3 and that digit is 5, so 267 becomes 268.
    const bool roundUp = int(digits.size()) > keep && digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        int i = keep - 1;
        // Carries through nines. 9.99 with one decimal keeps "99", both turn to 0 and a 1 goes in
        // front: "100" with two whole digits, that is 10.0.
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++wholeDigits;
        }
    }
    std::string out = digits.substr(0, size_t(wholeDigits));
    if (decimals > 0)
        out += '.' + digits.substr(size_t(wholeDigits));
    return out;
}

// "1.234500e+07" -> mantissa digits without trailing zeros and the exponent.
QString scientificGeneral(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5);
    std::string_view text(buffer, size_t(r.ptr - buffer));
    const size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    // 2.00000 shrinks to 2, and the bare point goes too. The exponent keeps the sign and the two
    // or more digits that to_chars writes.
    if (mantissa.find('.') != std::string_view::npos) {
        while (mantissa.back() == '0')
            mantissa.remove_suffix(1);
        if (mantissa.back() == '.')
            mantissa.remove_suffix(1);
    }
    QString out = QString::fromLatin1(mantissa.data(), qsizetype(mantissa.size()));
    out += QLatin1Char('E');
    out += QLatin1String(text.data() + e + 1, qsizetype(text.size() - e - 1));
    return out;
}

// Counts from the first digit that is not zero and skips points and group commas: "0.00120" gives
// 3. A result of 0 means that the text shows nothing but zeros.
int significantDigits(std::string_view digits) {
    int count = 0;
    bool leading = true;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            leading = false;
        if (!leading)
            ++count;
    }
    return count;
}

// Without a point the zeros are part of the number, so "100" is left alone, while "1.50" becomes
// "1.5" and "2.00" becomes "2".
void stripZeros(std::string& digits) {
    if (digits.find('.') == std::string::npos)
        return;
    while (digits.back() == '0')
        digits.pop_back();
    if (digits.back() == '.')
        digits.pop_back();
}

// The elapsed parts count the whole time since serial 0; Hour, Minute and Second start again with
// each day, hour and minute.
enum class Part {
    Literal,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    FracSecond,
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds
};

// Of the three only "0" raises the least number of digits in parse; "#" and "?" are handled alike.
bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?');
}

} // namespace

namespace sheetdates {

bool fromSerial(double serial, bool date1904, SerialDateTime* out) {
    if (!std::isfinite(serial) || serial < 0 || serial > lastSerial)
        return false;
    // Rounded to whole milliseconds before day and time are split, so a fraction a hair below
    // midnight moves to the next day. Serial 1.5 gives 129600000, that is day 1 and 43200000 ms.
    const qint64 total = qint64(std::llround(serial * double(msecPerDay)));
    if (!dayOfSerial(total / msecPerDay, date1904, out))
        return false;
    out->msecOfDay = total % msecPerDay;
    return true;
}

// Invalid for a serial out of range and for serial 60, whose day no QDate can hold. UTC is used
// because a local zone may skip an hour that the sheet contains.
QDateTime toDateTime(double serial, bool date1904) {
    SerialDateTime parts;
    if (!fromSerial(serial, date1904, &parts) || !parts.exists)
        return {};
    return QDateTime(QDate(parts.year, parts.month, parts.day),
                     QTime::fromMSecsSinceStartOfDay(int(parts.msecOfDay)), Qt::UTC);
}

// The reverse of fromSerial, with the same change of base: 28 February 1900 gives 59 and 1 March
// gives 61, so no real date yields 60.
double toSerial(const QDateTime& dateTime, bool date1904) {
    const QDate date = dateTime.date();
    qint64 days;
    if (date1904)
        days = QDate(1904, 1, 1).daysTo(date);
    else if (date < QDate(1900, 3, 1))
        days = QDate(1899, 12, 31).daysTo(date);
    else
        days = QDate(1899, 12, 30).daysTo(date);
    return double(days) + double(dateTime.time().msecsSinceStartOfDay()) / double(msecPerDay);
}

} // namespace sheetdates

// Holds both forms side by side, because it is known only after the whole piece is read whether it
// describes a date or a number.
struct NumberFormat::Section {
    struct Token {
        Part part;
        // How often the letter was repeated, or the digits of a second's fraction; text is filled
        // for literals only.
        int count;
        QString text;
    };
    bool content = false; // anything at all: an empty section shows nothing
    bool general = false;
    bool date = false;
    bool fraction = false;
    std::vector<Token> tokens; // the date form
    // The number form: prefix, digits, suffix.
    QString prefix, suffix;
    // Set at the first placeholder or decimal point; from then on literals belong to the suffix.
    bool digits = false;
    // The zeros in the code set the least number of digits before and behind the point; decMax
    // also counts "#" and "?". "0.0#" gives 1, 1 and 2.
    int intMin = 0, decMin = 0, decMax = 0;
    bool point = false, grouping = false;
    // Counters, since both can repeat: each "%" multiplies by 100, each trailing comma divides by
    // 1000.
    int percent = 0, scale = 0;
    bool scientific = false, expPlus = true;
    int expDigits = 0;
    // The widest fraction in the section, which sets the unit that dateTime rounds to.
    int fracSecondDigits = 0;
    bool twelveHour = false;

    // Recorded in both forms, as a later character may still turn the section into a date.
    void literal(const QString& text) {
        tokens.push_back({Part::Literal, 0, text});
        (digits ? suffix : prefix) += text;
    }
    void parse(QStringView code);
    void resolveMinutes();
    QString number(double value, bool minus) const;
    QString dateTime(double serial, bool date1904) const;
};

// Reads the code from left to right without ever failing: what it does not know becomes a literal,
// and an open quote or bracket runs to the end. Each branch has to move i forward. "#,##0.00" ends
// with grouping on, one whole digit at least and exactly two decimals.
void NumberFormat::Section::parse(QStringView s) {
    content = !s.isEmpty();
    const qsizetype n = s.size();
    bool decimals = false, exponent = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        const char16_t lower = c.toLower().unicode();
        if (c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            literal(s.mid(i + 1, stop - i - 1).toString());
            i = stop + 1;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // "_" asks for a gap as wide as the next character and becomes one space; "*" asks for
            // a fill and shows nothing. Both take the next character with them.
            if (c == QLatin1Char('\\') && i + 1 < n)
                literal(QString(s[i + 1]));
            else if (c == QLatin1Char('_'))
                literal(QStringLiteral(" "));
            i += 2;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            const QString inner = s.mid(i + 1, stop - i - 1).toString().toLower();
            // One letter repeated, as in "[h]" or "[mm]", is an elapsed time. Other brackets, such
            // as the colour in "[Red]", are dropped unless they start with "$".
            const bool elapsed = !inner.isEmpty() && (inner.count(inner[0]) == inner.size()) &&
                                 (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                                  inner[0] == QLatin1Char('s'));
            if (elapsed) {
                date = true;
                const Part part = inner[0] == QLatin1Char('h')   ? Part::ElapsedHours
                                  : inner[0] == QLatin1Char('m') ? Part::ElapsedMinutes
                                                                 : Part::ElapsedSeconds;
                tokens.push_back({part, int(inner.size()), {}});
            } else if (inner.startsWith(QLatin1Char('$'))) {
                const qsizetype dash = inner.indexOf(QLatin1Char('-'));
                // Takes the currency sign between "$" and "-": for "[$kr-414]" the dash is at 3 in
                // inner, which leaves the two characters "kr". It reads from s because inner is in
                // lower case.
                literal(s.mid(i + 2, (dash < 0 ? inner.size() : dash) - 1).toString());
            }
            i = stop + 1;
        } else if (s.mid(i).startsWith(QLatin1String("general"), Qt::CaseInsensitive)) {
            general = true;
            i += 7;
        } else if (s.mid(i).startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                   s.mid(i).startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            const bool full = s.mid(i).startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive);
            tokens.push_back({Part::AmPm, full ? 2 : 1, {}});
            // Read only when a date is shown, so it also changes hours that stand before the
            // marker.
            twelveHour = true;
            date = true;
            i += full ? 5 : 3;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            // A run of one letter is one token, its length being the count: "yyyy" is a Year of 4.
            // An "m" is a Month for now; resolveMinutes decides later.
            qsizetype j = i;
            while (j < n && s[j].toLower().unicode() == lower)
                ++j;
            const Part part = lower == u'y'   ? Part::Year
                              : lower == u'm' ? Part::Month
                              : lower == u'd' ? Part::Day
                              : lower == u'h' ? Part::Hour
                                              : Part::Second;
            tokens.push_back({part, int(j - i), {}});
            date = true;
            i = j;
        } else if (c == QLatin1Char('.') && date && i + 1 < n && s[i + 1] == QLatin1Char('0')) {
            // Only after a date part does ".0" mean a fraction of a second, which is why this is
            // tested before the plain point. More than three zeros are read but count as three.
            qsizetype j = i + 1;
            while (j < n && s[j] == QLatin1Char('0'))
                ++j;
            fracSecondDigits = std::max(fracSecondDigits, int(std::min<qsizetype>(j - i - 1, 3)));
            tokens.push_back({Part::FracSecond, int(std::min<qsizetype>(j - i - 1, 3)), {}});
            i = j;
        } else if (isPlaceholder(c)) {
            // In "# ?/?" the blank is dropped at the first "?", then "/" becomes the suffix, and
            // the second "?" finds it there and marks a fraction.
            if (!suffix.isEmpty() && digits) {
                // A literal between digit groups ("# ?/?", "000-0000"): only fractions matter
                // enough to fall back to General; other inner literals are left out.
                fraction = fraction || suffix.contains(QLatin1Char('/'));
                suffix.clear();
            }
            digits = true;
            const bool zero = c == QLatin1Char('0');
            // Behind the "E" placeholders set the width of the exponent. The limits of 30 decimals
            // and 64 whole digits bound the length of the result whatever the code asks for.
            if (exponent)
                ++expDigits;
            else if (decimals && decMax < 30) {
                ++decMax;
                decMin += zero ? 1 : 0;
            } else if (!decimals && zero && intMin < 64)
                ++intMin;
            ++i;
        } else if (c == QLatin1Char('.')) {
            // Kept as a token as well, so that a date such as "d.m.yy" shows its points. For a
            // number only the first point starts the decimals.
            tokens.push_back({Part::Literal, 0, QStringLiteral(".")});
            if (!decimals && !exponent && !date) {
                decimals = point = true;
                if (!digits)
                    digits = true; // "#.00" shows ".50": the number starts here
            } else if (digits) {
                suffix += c;
            } else {
                prefix += c;
            }
            ++i;
        } else if (c == QLatin1Char(',') && digits && !decimals) {
            // Between placeholders a comma asks for groups; behind the last one it scales, so
            // "0,," shows millions.
            if (i + 1 < n && isPlaceholder(s[i + 1]))
                grouping = true;
            else
                ++scale;
            ++i;
        } else if (lower == u'e' && digits && i + 1 < n &&
                   (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            // With "E-" only a negative exponent shows its sign; "E+" shows both.
            scientific = exponent = true;
            expPlus = s[i + 1] == QLatin1Char('+');
            i += 2;
        } else if (c == QLatin1Char('%')) {
            ++percent;
            literal(QStringLiteral("%"));
            ++i;
        } else if (c == QLatin1Char('@')) {
            // Stands for the text of a cell, which is not formatted here, so it adds nothing.
            ++i;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    // Has to wait for the complete list, since a minute may be known only by the token after it.
    resolveMinutes();
}

// "m" is a month unless it follows an hour or comes before a second.
void NumberFormat::Section::resolveMinutes() {
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Three or more letters ask for a month name, which no minute has.
        if (tokens[i].part != Part::Month || tokens[i].count > 2)
            continue;
        bool minute = false;
        // Only the nearest part on each side counts, literals skipped. In "yyyy-mm-dd hh:mm" the
        // first "mm" stands between year and day and stays a month; the second follows an hour and
        // becomes a minute.
        for (size_t j = i; j-- > 0;)
            if (tokens[j].part != Part::Literal) {
                minute = tokens[j].part == Part::Hour || tokens[j].part == Part::ElapsedHours;
                break;
            }
        for (size_t j = i + 1; !minute && j < tokens.size(); ++j)
            if (tokens[j].part != Part::Literal) {
                minute = tokens[j].part == Part::Second || tokens[j].part == Part::ElapsedSeconds;
                break;
            }
        if (minute)
            tokens[i].part = Part::Minute;
    }
}

// value must not be negative; the sign comes in minus, because a section of its own for negative
// numbers draws it in its own way. An empty section gives an empty text, so "0;;" hides negatives
// and zeros.
QString NumberFormat::Section::number(double value, bool minus) const {
    if (!content)
        return {};
    if (general || fraction || !digits) {
        // A section of pure text, such as a quoted dash, shows that text without the number. One
        // with neither text nor digits, such as "@", shows the General form.
        if (general || fraction || (prefix.isEmpty() && suffix.isEmpty()))
            return prefix + formatGeneral(minus ? -value : value) + suffix;
        return (minus ? QStringLiteral("-") : QString()) + prefix + suffix;
    }
    // Scaled before rounding, so 0.125 under "0%" is rounded as 12.5 and shows 13%.
    for (int i = 0; i < percent; ++i)
        value *= 100;
    for (int i = 0; i < scale; ++i)
        value /= 1000;
    int exponent = 0;
    // Zero has no logarithm and keeps exponent 0. 1234 under "0.00E+00" gets exponent 3 and
    // mantissa 1.234, shown as 1.23E+03.
    if (scientific && value != 0) {
        exponent = int(std::floor(std::log10(value)));
        value /= std::pow(10.0, exponent);
        const std::string check = fixedDigits(value, decMax);
        if (check.size() >= 2 && check[0] == '1' && check[1] == '0') { // 9.99 rounded up to 10.0
            value /= 10;
            ++exponent;
        }
    }
    std::string digitsText = fixedDigits(value, decMax);
    const size_t dot = digitsText.find('.');
    std::string whole = digitsText.substr(0, dot);
    std::string decimalsText = dot == std::string::npos ? std::string() : digitsText.substr(dot + 1);
    // fixedDigits fills up to decMax; zeros that come from "#" are taken off again, so 1.5 under
    // "0.0#" shows 1.5, not 1.50.
    while (int(decimalsText.size()) > decMin && !decimalsText.empty() && decimalsText.back() == '0')
        decimalsText.pop_back();
    // Without a "0" before the point a lone zero is not shown: 0.5 under "#.00" is ".50".
    if (whole == "0" && intMin == 0)
        whole.clear();
    while (int(whole.size()) < intMin)
        whole.insert(whole.begin(), '0');
    // Goes from right to left so that an inserted comma does not move the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567.
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(size_t(i), 1, ',');
    // Decided on the rounded digits: -0.001 under "0.00" shows 0.00 without a minus.
    const bool zero = significantDigits(whole + decimalsText) == 0;
    QString out;
    if (minus && !zero)
        out += QLatin1Char('-');
    out += prefix;
    out += QLatin1String(whole.data(), qsizetype(whole.size()));
    // The point stays even when no decimals are left: 5 under "0.#" shows "5.".
    if (point) {
        out += QLatin1Char('.');
        out += QLatin1String(decimalsText.data(), qsizetype(decimalsText.size()));
    }
    if (scientific) {
        out += QLatin1Char('E');
        if (exponent < 0)
            out += QLatin1Char('-');
        else if (expPlus)
            out += QLatin1Char('+');
        appendNumber(out, std::abs(exponent), expDigits);
    }
    out += suffix;
    return out;
}

QString NumberFormat::Section::dateTime(double serial, bool date1904) const {
    // Round to what the format shows, so 23:59:59.7 shows as the next day's 00:00:00.
    qint64 unitsPerSecond = 1;
    for (int i = 0; i < fracSecondDigits; ++i)
        unitsPerSecond *= 10;
    const qint64 unitsPerDay = 86400 * unitsPerSecond;
    if (!std::isfinite(serial) || serial < 0 || serial > lastSerial)
        return formatGeneral(serial);
    // Day and clock time both come from this one rounded count of units since serial 0, so a carry
    // past midnight reaches the date as well.
    const qint64 total = qint64(std::llround(serial * double(unitsPerDay)));
    SerialDateTime day;
    if (!dayOfSerial(total / unitsPerDay, date1904, &day))
        return formatGeneral(serial);
    const qint64 units = total % unitsPerDay;
    const qint64 seconds = units / unitsPerSecond;
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);
    QString out;
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal:
            out += t.text;
            break;
        case Part::Year:
            // One or two letters give two digits, so 1905 shows as 05; longer runs give the full
            // year.
            t.count <= 2 ? appendNumber(out, day.year % 100, 2) : appendNumber(out, day.year, 4);
            break;
        case Part::Month:
            // For March: "m" gives 3, "mm" 03, "mmm" Mar, "mmmm" March, and five or more letters
            // just M.
            if (t.count <= 2)
                appendNumber(out, day.month, t.count);
            else if (t.count == 3)
                out += QLatin1String(monthNames[day.month - 1], 3);
            else if (t.count == 4)
                out += QLatin1String(monthNames[day.month - 1]);
            else
                out += QLatin1Char(monthNames[day.month - 1][0]);
            break;
        case Part::Day:
            if (t.count <= 2) {
                appendNumber(out, day.day, t.count);
            } else {
                // The day that never was falls on a Wednesday by the spreadsheets' own count.
                const int weekday = day.exists ? QDate(day.year, day.month, day.day).dayOfWeek() : 3;
                out += t.count == 3 ? QLatin1String(dayNames[weekday - 1], 3)
                                    : QLatin1String(dayNames[weekday - 1]);
            }
            break;
        case Part::Hour:
            // On the twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1.
            appendNumber(out, twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.count, 2));
            break;
        case Part::Minute:
            appendNumber(out, minute, std::min(t.count, 2));
            break;
        case Part::Second:
            appendNumber(out, second, std::min(t.count, 2));
            break;
        case Part::FracSecond: {
            out += QLatin1Char('.');
            // Padded to the widest fraction of the section before it is cut to this token's own
            // digits; 5 thousandths become "005", of which two digits show 00.
            const qint64 fraction = units % unitsPerSecond;
            QString f;
            appendNumber(f, fraction, fracSecondDigits);
            out += f.left(t.count);
            break;
        }
        case Part::AmPm:
            out += QLatin1String(hour < 12 ? (t.count == 2 ? "AM" : "A") : (t.count == 2 ? "PM" : "P"));
            break;
        case Part::ElapsedHours:
            // Uses total, not the units of the day, so the hours run on past 24: serial 1.5 under
            // "[h]:mm" shows 36:00.
            appendNumber(out, (total / unitsPerSecond) / 3600, t.count);
            break;
        case Part::ElapsedMinutes:
            appendNumber(out, (total / unitsPerSecond) / 60, t.count);
            break;
        case Part::ElapsedSeconds:
            appendNumber(out, total / unitsPerSecond, t.count);
            break;
        }
    }
    return out;
}

// These are defined here because Section is complete only in this source file, and destroying or
// moving the sections needs the full type.
NumberFormat::NumberFormat() = default;
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

// A semicolon inside quotes or behind a backslash does not separate. The index runs one past the
// end so that the end acts as a last semicolon; an empty code thus gives one empty section, which
// shows nothing, unlike a default NumberFormat, which shows General. Whatever follows a fourth
// section is ignored.
NumberFormat NumberFormat::parse(QStringView code) {
    NumberFormat format;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= code.size() && format.m_sections.size() < 4; ++i) {
        if (i < code.size() && code[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (i < code.size() && code[i] == QLatin1Char('\\') && !quoted) {
            ++i;
            continue;
        }
        if (i == code.size() || (code[i] == QLatin1Char(';') && !quoted)) {
            Section section;
            section.parse(code.mid(start, i - start));
            format.m_sections.push_back(std::move(section));
            start = i + 1;
        }
    }
    // The first section alone decides whether the format is a date, as it is the one formatDate
    // uses.
    format.m_date = !format.m_sections.empty() && format.m_sections[0].date;
    return format;
}

// The table is filled at the first call and shared from then on. Ids without a code keep a default
// format, which has no sections and so shows values as General.
const NumberFormat& NumberFormat::builtin(int id) {
    static const std::array<NumberFormat, 59> formats = [] {
        std::array<NumberFormat, 59> all;
        const auto set = [&all](int id, const char* code) {
            all[size_t(id)] = parse(QString::fromLatin1(code));
        };
        const char* const money = "\"$\"#,##0_);(\"$\"#,##0)";
        const char* const moneyRed = "\"$\"#,##0_);[Red](\"$\"#,##0)";
        const char* const cents = "\"$\"#,##0.00_);(\"$\"#,##0.00)";
        const char* const centsRed = "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)";
        set(1, "0");
        set(2, "0.00");
        set(3, "#,##0");
        set(4, "#,##0.00");
        set(5, money);
        set(6, moneyRed);
        set(7, cents);
        set(8, centsRed);
        set(9, "0%");
        set(10, "0.00%");
        set(11, "0.00E+00");
        set(12, "# ?/?");
        set(13, "# ?\?/?\?");
        // The short date and time formats follow the desktop's language in spreadsheets; we show
        // them in the one form every reader understands.
        set(14, "yyyy-mm-dd");
        set(15, "d-mmm-yy");
        set(16, "d-mmm");
        set(17, "mmm-yy");
        set(18, "h:mm AM/PM");
        set(19, "h:mm:ss AM/PM");
        set(20, "h:mm");
        set(21, "h:mm:ss");
        set(22, "yyyy-mm-dd hh:mm");
        for (int id : {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 50, 51, 52, 53, 54, 55, 56, 57, 58})
            set(id, "yyyy-mm-dd");
        set(37, "#,##0 ;(#,##0)");
        set(38, "#,##0 ;[Red](#,##0)");
        set(39, "#,##0.00;(#,##0.00)");
        set(40, "#,##0.00;[Red](#,##0.00)");
        set(41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
        set(42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
        set(43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)");
        set(44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)");
        set(45, "mm:ss");
        set(46, "[h]:mm:ss");
        set(47, "mm:ss.0");
        set(48, "##0.0E+0");
        set(49, "@");
        return all;
    }();
    // An id outside the table gets entry 0, which is left at General.
    return id >= 0 && size_t(id) < formats.size() ? formats[size_t(id)] : formats[0];
}

bool NumberFormat::isDate() const {
    return m_date;
}

// A section chosen by sign gets the value without it: -5 under "0;(0)" shows (5). With a single
// section the minus is put in front instead, so -5 under "0.00" shows -5.00. Date sections are
// passed over here, and a first section that is a date leaves the General form.
QString NumberFormat::formatNumber(double value) const {
    if (m_sections.empty() || !std::isfinite(value))
        return formatGeneral(value);
    const size_t count = m_sections.size();
    if (value < 0 && count >= 2 && !m_sections[1].date)
        return m_sections[1].number(-value, false);
    if (value == 0 && count >= 3 && !m_sections[2].date)
        return m_sections[2].number(0, false);
    if (m_sections[0].date)
        return formatGeneral(value);
    return m_sections[0].number(std::abs(value), value < 0);
}

// A format without date parts shows the serial as a plain number.
QString NumberFormat::formatDate(double serial, bool date1904) const {
    if (!m_date)
        return formatNumber(serial);
    return m_sections[0].dateTime(serial, date1904);
}

QString formatGeneral(double value) {
    // Negative zero compares equal too, so it shows no minus.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    const double magnitude = std::abs(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    char buffer[400];
    // The exponent after rounding to the ten digits the column shows.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 9);
    *r.ptr = '\0';
    // From 1e11 on a number needs more than eleven digits: 123456789012 shows as 1.23457E+11.
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    if (exponent >= 11)
        return sign + scientificGeneral(magnitude);
    // Whole digits and decimals together make ten: 1234.5678912 has exponent 3, gets six decimals
    // and shows 1234.567891. Below 1 nine decimals are left beside the "0.".
    const int decimals = exponent >= 0 ? std::max(0, 10 - (exponent + 1)) : 9;
    r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals);
    std::string fixed(buffer, r.ptr);
    stripZeros(fixed);
    if (fixed.find('.') == std::string::npos ? fixed.size() > 11 : fixed.find('.') > 11)
        return sign + scientificGeneral(magnitude);
    // Small numbers lose digits to their leading zeros, so the form that keeps more of them wins:
    // 0.00001234567 would show five digits as 0.000012346 and six as 1.23457E-05, which is taken.
    // On a tie the plain form stays.
    if (exponent < 0) {
        const QString scientific = scientificGeneral(magnitude);
        if (significantDigits(fixed) <
            significantDigits(scientific.left(scientific.indexOf(QLatin1Char('E'))).toStdString()))
            return sign + scientific;
    }
    return sign + QString::fromLatin1(fixed.data(), qsizetype(fixed.size()));
}
