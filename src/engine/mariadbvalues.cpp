/*
 * Plans how each column of a MariaDB result is stored and converts its values to match. planColumn
 * turns the field's metadata into a ColumnPlan, and that same plan must go with every value of the
 * column, since its read mark selects the conversion and its store kind must suit what is
 * appended. Values of the text protocol pass through appendText; those of the binary protocol use
 * appendTime, appendInterval, appendUnsigned and floatAsDouble, which aim at the same stored form.
 * Zero dates become nulls, while numbers that cannot be parsed in full raise an error through
 * outOfRange. No state is kept between calls.
 */
#include "engine/mariadbvalues.h"

#include "engine/decimalcolumn.h"
#include "engine/errormap.h"
#include "engine/temporal.h"

#include <QDate>
#include <charconv>
#include <cstring>
#include <limits>

namespace mariadb {
namespace {

// Texts longer than this are memos: no grid column or edit box is that wide.
constexpr int longestPlainText = 65535;
// The character set number of columns that hold bytes. Text and binary columns share their type
// codes, so this number is what tells VARCHAR from VARBINARY and TEXT from BLOB.
constexpr unsigned binaryCharset = 63;

void setKind(ColumnPlan& p, DataType type, StoreKind kind, ReadAs read) {
    p.def.dataType = type;
    p.def.storeKind = kind;
    p.read = read;
}

// DECIMAL(precision, scale), as every MySQL-family driver keeps it.
void planDecimal(ColumnPlan& p, int precision, int scale) {
    // Any 18 digits fit a signed 64-bit integer, whose maximum is about 9.22e18; 19 digits may
    // not.
    if (precision > 18) {
        // No integer holds the digits and a double would round them: the exact decimal text.
        setKind(p, DataType::Float, StoreKind::Text, ReadAs::Text);
        p.def.precision = precision;
        p.def.scale = std::max(scale, 0);
        p.def.size = precision + 2; // sign and point
        return;
    }
    // The third argument is the most digits a value can have. It equals the precision here because
    // planColumn knows from the UNSIGNED flag whether the width includes a sign.
    const DecimalColumn d = decimalColumn(precision, scale, precision);
    setKind(p, d.type, d.store, d.scaled ? ReadAs::Scaled : ReadAs::Double);
    if (d.exact) {
        p.def.exact = true;
        p.def.precision = d.precision;
        // appendText hands this scale to parseScaled, so it decides by which power of ten the
        // stored integers are multiplied.
        p.def.scale = d.scale;
    }
}

void planText(ColumnPlan& p, bool binary, unsigned long bytes, int bytesPerChar) {
    if (binary) {
        // A length of 0 gives no usable width, so it is treated like an overlong one and the
        // column becomes a blob without a size.
        if (bytes == 0 || bytes > longestPlainText) {
            setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        } else {
            setKind(p, DataType::Bytes, StoreKind::Binary, ReadAs::Bytes);
            p.def.size = int(bytes);
        }
        return;
    }
    // The server reports the width in bytes: VARCHAR(50) at 4 bytes per character arrives as 200
    // and gets the size 50. The inner max prevents a division by zero.
    const unsigned long chars = bytes / unsigned(std::max(bytesPerChar, 1));
    if (chars > longestPlainText) {
        setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Bytes);
        return;
    }
    setKind(p, DataType::String, StoreKind::Text, ReadAs::Bytes);
    // A text column of width 0 still gets a size of 1.
    p.def.size = int(std::max<unsigned long>(chars, 1));
}

// Fractions of a second finer than the store's ticks (1/10,000 s): DATETIME(6), TIME(5).
bool finerThanTicks(const MYSQL_FIELD& f) {
    constexpr unsigned notFixed = 31; // the server's mark for "no fixed number of decimals"
    // True for 5 and 6 decimals. Four decimals fit the ticks exactly, and the mark 31 is excluded
    // so that such a column remains a real DateTime.
    return f.decimals > 4 && f.decimals < notFixed;
}

// A date or time with microseconds: the store's ticks would cut them, so the column keeps the
// server's text ("2024-02-29 23:59:59.123456"), shown and written back as it is.
void planTemporalText(ColumnPlan& p, int chars) {
    setKind(p, DataType::String, StoreKind::Text, ReadAs::Text);
    p.def.size = chars;
}

// Fixed-width decimal digits at s[0..n): false when one is no digit.
bool digits(const char* s, int n, int& out) {
    // The caller must have checked that n characters are readable. The result is written only on
    // success, so a failed call leaves out untouched.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // A character below '0' wraps round to a huge unsigned number, so the single comparison
        // rejects characters on both sides of the digits.
        const unsigned d = unsigned(s[i]) - '0';
        if (d > 9)
            return false;
        v = v * 10 + int(d);
    }
    out = v;
    return true;
}

// ".ffffff" at s (len bytes left) as ticks; the store keeps 1/10000 s, finer digits are cut.
int64_t fractionTicks(const char* s, size_t len) {
    if (len < 2 || s[0] != '.')
        return 0;
    int64_t ticks = 0;
    int used = 0;
    for (size_t i = 1; i < len && used < 4; ++i, ++used) {
        const unsigned d = unsigned(s[i]) - '0';
        if (d > 9)
            break;
        ticks = ticks * 10 + d;
    }
    // Pads a short fraction to four digits: ".5" gives 5 and then 5000 ticks, while ".123456" has
    // already stopped at 1234.
    for (; used < 4; ++used)
        ticks *= 10;
    return ticks;
}

// "YYYY-MM-DD": the Julian day, or -1 for MySQL's zero date and invalid dates.
int64_t julianDay(const char* s, size_t len) {
    int y, m, d;
    // The length is tested first because digits reads without a bound. Longer text is accepted,
    // which lets appendText pass a whole DATETIME and have only its first ten characters read.
    if (len < 10 || !digits(s, 4, y) || !digits(s + 5, 2, m) || !digits(s + 8, 2, d))
        return -1;
    const QDate date(y, m, d);
    return date.isValid() ? date.toJulianDay() : -1;
}

// "hh:mm:ss[.f]" of a time of day; -1 for durations outside a day.
int64_t timeTicks(const char* s, size_t len) {
    size_t i = 0;
    if (len > 0 && s[0] == '-')
        return -1;
    int h = 0;
    while (i < len && s[i] >= '0' && s[i] <= '9')
        h = h * 10 + (s[i++] - '0');
    int mi, se;
    // After the hours, ":mm:ss" needs six more characters. This bound is tested before s[i] and
    // s[i + 3] are read, so the order of the conditions matters.
    if (i == 0 || i + 6 > len || s[i] != ':' || s[i + 3] != ':' || !digits(s + i + 1, 2, mi) ||
        !digits(s + i + 4, 2, se))
        return -1;
    if (h >= 24 || mi >= 60 || se >= 60)
        return -1;
    // "01:02:03.5" is 3723 seconds in ticks plus 5000 ticks for the fraction.
    return (int64_t(h) * 3600 + mi * 60 + se) * temporal::ticksPerSecond +
           fractionTicks(s + i + 6, len - i - 6);
}

} // namespace

// Chooses the narrowest store kind that holds the column's whole range, so unsigned types often
// move one kind up. Where neither an integer nor a date kind can hold the values exactly, the
// column keeps text.
ColumnPlan planColumn(const MYSQL_FIELD& f, int bytesPerChar) {
    ColumnPlan p;
    p.def.name = QString::fromUtf8(f.name, int(f.name_length));
    p.def.required = (f.flags & NOT_NULL_FLAG) != 0;
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    const bool binary = f.charsetnr == binaryCharset;
    switch (f.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
        // The display width counts the point of decimals and the sign of signed columns.
        const int scale = int(f.decimals);
        // DECIMAL(10,2) has the width 12 when signed and 11 when unsigned; both come out as
        // precision 10.
        const int precision = int(f.length) - (scale > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        planDecimal(p, precision, scale);
        break;
    }
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
        // Int16 holds TINYINT in both its signed and unsigned form (up to 255) as well as
        // four-digit years, so the flag is not consulted.
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case MYSQL_TYPE_SHORT:
        if (isUnsigned)
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        // MEDIUMINT UNSIGNED ends at 16,777,215 and fits Int32; only INT UNSIGNED, up to
        // 4,294,967,295, needs Int64.
        if (isUnsigned && f.type == MYSQL_TYPE_LONG)
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        else
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case MYSQL_TYPE_LONGLONG:
        if (isUnsigned) {
            // Up to 18,446,744,073,709,551,615: the exact digits, as wide decimals are kept.
            setKind(p, DataType::Float, StoreKind::Text, ReadAs::UInt);
            p.def.precision = 20;
            p.def.size = 20;
        } else {
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        }
        break;
    case MYSQL_TYPE_BIT:
        if (f.length <= 1)
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Bits);
        else
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Bits);
        // Bits rounded up to whole bytes: BIT(10) gives 17 / 8 = 2.
        p.bitBytes = std::max(int(f.length + 7) / 8, 1);
        break;
    case MYSQL_TYPE_FLOAT:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Float);
        break;
    case MYSQL_TYPE_DOUBLE:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2: {
        // An interval from -838:59:59 to 838:59:59, not a time of day: no time kind holds -01:00
        // or 25:00, so the column keeps the server's text ("-838:59:59.000000").
        const int fraction = f.decimals == 0 ? 0 : f.decimals <= 6 ? int(f.decimals) + 1 : 7;
        planTemporalText(p, 10 + fraction);
        // Must follow planTemporalText, which sets the mark to Text.
        p.read = ReadAs::Interval;
        p.fraction = f.decimals <= 6 ? int(f.decimals) : -1;
        break;
    }
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_DATETIME2:
        if (finerThanTicks(f))
            planTemporalText(p, 20 + int(f.decimals));
        else
            setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON:
    case MYSQL_TYPE_GEOMETRY:
        // TEXT columns arrive under the BLOB codes, and the character set separates them. Geometry
        // is binary whatever its character set says.
        if (binary || f.type == MYSQL_TYPE_GEOMETRY)
            setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        else
            setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Bytes);
        break;
    case MYSQL_TYPE_NULL: // "SELECT NULL": a text column that is always null
        planText(p, false, f.length, bytesPerChar);
        break;
    default: // VARCHAR, CHAR, ENUM, SET
        planText(p, binary, f.length, bytesPerChar);
        break;
    }
    return p;
}

// Callers rely on this never returning: appendText goes straight on to store the value after its
// check.
void outOfRange(const ColumnPlan& plan, const QString& value) {
    throw engineError(EngineCondition::ServerSqlError, 0,
                      QStringLiteral("The value %1 of column %2 is out of the range the program can hold")
                          .arg(value, plan.def.name));
}

bool parseScaled(const char* s, size_t len, int scale, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // A negative number may reach 9,223,372,036,854,775,808, one more than a positive one.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    auto push = [&](unsigned digit) {
        // Tests before multiplying, so magnitude never passes the limit and the unsigned
        // arithmetic cannot wrap.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    bool any = false;
    for (; i < len && unsigned(s[i] - '0') <= 9; ++i) {
        any = true;
        if (!push(unsigned(s[i] - '0')))
            return false;
    }
    int fraction = 0;
    bool roundUp = false;
    if (i < len && s[i] == '.') {
        for (++i; i < len && unsigned(s[i] - '0') <= 9; ++i, ++fraction) {
            any = true;
            if (fraction < scale) {
                if (!push(unsigned(s[i] - '0')))
                    return false;
            } else if (fraction == scale) {
                // Only the first digit beyond the scale decides the rounding; later ones are
                // merely checked to be digits. With scale 2, "1.995" collects 199, sets roundUp
                // and ends as 200.
                roundUp = s[i] >= '5';
            }
        }
    }
    // Rejects text without a digit, such as "-" or ".", and anything left over after the number.
    if (!any || i != len)
        return false;
    // Fills up missing decimals: "7.5" with scale 2 goes from 75 to 750.
    for (; fraction < scale; ++fraction)
        if (!push(0))
            return false;
    if (roundUp) {
        if (magnitude == limit)
            return false;
        ++magnitude;
    }
    // Negating while still unsigned also yields the lowest 64-bit value, whose magnitude has no
    // positive signed counterpart.
    out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

void appendText(ResultStore& store, int col, const ColumnPlan& plan, const char* data, unsigned long len) {
    const auto bad = [&]() { outOfRange(plan, QString::fromUtf8(data, qsizetype(len))); };
    switch (plan.read) {
    case ReadAs::Int: {
        int64_t x = 0;
        const auto r = std::from_chars(data, data + len, x);
        // The whole text must be consumed; otherwise "12abc" would be stored as 12.
        if (r.ec != std::errc() || r.ptr != data + len)
            bad();
        store.appendInt(col, x);
        return;
    }
    case ReadAs::UInt: {
        uint64_t x = 0;
        // Parsed only as a check of form and range; what is stored is the server's own digits.
        const auto r = std::from_chars(data, data + len, x);
        if (r.ec != std::errc() || r.ptr != data + len)
            bad();
        store.appendBytes(col, data, len);
        return;
    }
    case ReadAs::Bits: {
        uint64_t x = 0;
        // The most significant byte comes first: the bytes 1 and 2 give 258.
        for (unsigned long i = 0; i < len; ++i)
            x = (x << 8) | uint8_t(data[i]);
        store.appendInt(col, int64_t(x));
        return;
    }
    case ReadAs::Scaled: {
        int64_t x = 0;
        if (!parseScaled(data, len, plan.def.scale, x))
            bad();
        store.appendInt(col, x);
        return;
    }
    case ReadAs::Float:
    case ReadAs::Double: {
        double x = 0;
        const auto r = std::from_chars(data, data + len, x);
        if (r.ec != std::errc() || r.ptr != data + len)
            bad();
        store.appendDouble(col, x);
        return;
    }
    case ReadAs::Date: {
        const int64_t jd = julianDay(data, len);
        if (jd < 0)
            store.appendNull(col); // MySQL's zero date
        else
            store.appendInt(col, jd);
        return;
    }
    case ReadAs::DateTime: {
        const int64_t jd = julianDay(data, len);
        // The time starts at offset 11, behind the date and one separator. Text that holds only a
        // date counts as midnight.
        const int64_t t = len > 11 ? timeTicks(data + 11, len - 11) : 0;
        if (jd < 0 || t < 0)
            store.appendNull(col); // MySQL's zero timestamp
        else
            store.appendInt(col, jd * temporal::ticksPerDay + t);
        return;
    }
    case ReadAs::Interval:
    case ReadAs::Bytes:
    case ReadAs::Text:
        store.appendBytes(col, data, len);
        return;
    }
}

void appendInterval(ResultStore& store, int col, const ColumnPlan& plan, const MYSQL_TIME& t) {
    // Forty characters suffice for a sign, up to 20 digits of hours, six for minutes and seconds,
    // and seven for the fraction.
    char text[40];
    char* at = text;
    if (t.neg)
        *at++ = '-';
    // Days are folded into the hours, as the text form has no day part: 34 days and 22 hours give
    // 838.
    const unsigned long hours = static_cast<unsigned long>(t.day) * 24 + t.hour;
    if (hours < 10)
        *at++ = '0';
    at = std::to_chars(at, text + sizeof text, hours).ptr;
    const unsigned parts[2] = {t.minute, t.second};
    for (const unsigned part : parts) {
        *at++ = ':';
        *at++ = char('0' + part / 10 % 10);
        *at++ = char('0' + part % 10);
    }
    // A plan with fraction -1 leaves the count open: six digits if there are microseconds,
    // otherwise none and no point.
    const int digits = plan.fraction >= 0 ? plan.fraction : t.second_part != 0 ? 6 : 0;
    if (digits > 0) {
        *at++ = '.';
        unsigned long micro = t.second_part % 1000000;
        char six[6];
        // Writes all six digits with leading zeros before cutting: 50,000 microseconds become
        // "050000", of which TIME(2) keeps "05".
        for (int i = 5; i >= 0; --i, micro /= 10)
            six[i] = char('0' + micro % 10);
        std::memcpy(at, six, size_t(digits));
        at += digits;
    }
    store.appendBytes(col, text, size_t(at - text));
}

void appendTime(ResultStore& store, int col, const ColumnPlan& plan, const MYSQL_TIME& t) {
    const int64_t ticks =
        (int64_t(t.hour) * 3600 + t.minute * 60 + t.second) * temporal::ticksPerSecond + t.second_part / 100;
    const QDate d(int(t.year), int(t.month), int(t.day));
    if (!d.isValid()) {
        store.appendNull(col);
        return;
    }
    // Every mark other than Date is stored as ticks, so this suits only columns planned as Date or
    // DateTime.
    if (plan.read == ReadAs::Date)
        store.appendInt(col, d.toJulianDay());
    else
        store.appendInt(col, d.toJulianDay() * temporal::ticksPerDay + ticks);
}

void appendUnsigned(ResultStore& store, int col, uint64_t value) {
    // The largest value has 20 digits. The digits are stored as text, the same form appendText
    // gives a UInt column.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    store.appendBytes(col, digits, size_t(r.ptr - digits));
}

double floatAsDouble(float value) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    // Plain widening turns 0.1f into 0.10000000149; going through the shortest text gives 0.1. The
    // widened value stays as the result should the text not parse.
    double d = value;
    std::from_chars(text, r.ptr, d);
    return d;
}

} // namespace mariadb
