/*
 * Converts the values a Qt SQL driver hands over into the form their column has in the result
 * store. appendValue is the way in: it settles nulls first, then the plan's read kind picks the
 * conversion, with the longer ones in helpers. Dates, times, booleans, bit fields and decimals all
 * end as integers. Each conversion appends one entry to the column or throws, which keeps columns
 * level when the caller passes every column once per row. A value without a stored form becomes
 * null or, for integers and decimals, an error from outOfRange.
 */
#include "engine/qtsqlvalues.h"

#include "engine/errormap.h"
#include "engine/temporal.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace qtsql {
namespace {

// "-1234.5" with scale 2 -> -123450, digit by digit: a double would lose the last digits.
// Digits beyond the scale are rounded half away from zero. False when the text is no plain
// decimal number (overflow false) or the value does not fit (overflow true).
bool parseScaled(const QString& text, int scale, int64_t& out, bool& overflow) {
    overflow = false;
    const QString s = text.trimmed();
    auto digitAt = [&](qsizetype k) {
        return k < s.size() && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9') ? s[k].unicode() - '0'
                                                                                    : -1;
    };
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // The magnitude is built unsigned. A negative number may go one further, as int64_t runs from
    // -9223372036854775808 to 9223372036854775807.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    auto push = [&](int digit) {
        // Tested before multiplying, so that nothing wraps. For a positive number and digit 8 the
        // bound is 922337203685477579, so a magnitude of 922337203685477580 is refused; with digit
        // 7 the bound is one higher and it passes.
        if (magnitude > (limit - uint64_t(digit)) / 10) {
            overflow = true;
            return false;
        }
        magnitude = magnitude * 10 + uint64_t(digit);
        return true;
    };
    bool anyDigit = false;
    for (; digitAt(i) >= 0; ++i) {
        anyDigit = true;
        if (!push(digitAt(i)))
            return false;
    }
    int fraction = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        for (++i; digitAt(i) >= 0; ++i) {
            anyDigit = true;
            if (fraction < scale) {
                if (!push(digitAt(i)))
                    return false;
            } else if (fraction == scale) {
                // Only the first digit past the scale decides: at scale 2, "1.005" gives 101 and
                // "1.0049" gives 100. Later digits are still read, so that the text is checked to
                // its end.
                roundUp = digitAt(i) >= 5;
            }
            ++fraction;
        }
    }
    // "5." and ".5" pass, but "." has no digit and "1e5" leaves characters over. Overflow stays
    // false here, which sends appendScaled on to its double path.
    if (!anyDigit || i != s.size())
        return false;
    // Missing decimal places are filled with zeros: "7" at scale 2 gives 700.
    for (; fraction < scale; ++fraction)
        if (!push(0))
            return false;
    // Rounding raises the magnitude, so it goes away from zero for both signs: "-0.5" at scale 0
    // gives -1. At the limit there is no room left for it.
    if (roundUp) {
        if (magnitude == limit) {
            overflow = true;
            return false;
        }
        ++magnitude;
    }
    // Negated while unsigned, because the magnitude of the lowest int64_t does not fit a positive
    // int64_t.
    out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// MySQL TIME text: "[-]h:mm:ss[.ffffff]", hours up to 838. Only times of day fit a time column.
std::optional<int32_t> parseTimeOfDay(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-?)(\\d{1,3}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d+))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || !m.captured(1).isEmpty())
        return std::nullopt;
    const qint64 h = m.captured(2).toLongLong();
    const qint64 mi = m.captured(3).toLongLong();
    const qint64 s = m.captured(4).toLongLong();
    // The pattern lets three-digit hours through, so "100:00:00" matches and is turned away here.
    if (h >= 24 || mi >= 60 || s >= 60)
        return std::nullopt;
    // The fraction is cut or padded to four digits: ".5" adds 5000 ticks and ".123456" adds 1234.
    // Cutting, unlike rounding, cannot carry into the next second.
    QString frac = m.captured(5).left(4);
    while (frac.size() < 4)
        frac += QLatin1Char('0');
    return int32_t(((h * 60 + mi) * 60 + s) * temporal::ticksPerSecond + frac.toLongLong());
}

[[noreturn]] void outOfRange(const FieldDef& def, const QVariant& v) {
    throw engineError(EngineCondition::ServerSqlError, 0,
                      QStringLiteral("The value %1 of column %2 is out of the range the program can hold")
                          .arg(v.toString(), def.name));
}

void appendInt(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v) {
    // Checked first, because toLongLong would turn a large unsigned value into a negative one
    // without reporting failure.
    if (v.metaType().id() == QMetaType::ULongLong &&
        v.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max()))
        outOfRange(plan.def, v);
    bool ok = false;
    const qlonglong x = v.toLongLong(&ok);
    if (!ok)
        outOfRange(plan.def, v);
    store.appendInt(col, x);
}

void appendBits(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v) {
    const int id = v.metaType().id();
    if (id == QMetaType::ULongLong || id == QMetaType::LongLong || id == QMetaType::UInt ||
        id == QMetaType::Int) {
        // The bit pattern is kept, so a 64-bit field with its top bit set is stored as a negative
        // integer.
        store.appendInt(col, int64_t(v.toULongLong()));
        return;
    }
    // Some Qt versions hand the raw bytes over as text; they survive unless they were no UTF-8.
    QByteArray raw;
    if (id == QMetaType::QByteArray) {
        raw = v.toByteArray();
    } else {
        const QString s = v.toString();
        if (s.contains(QChar::ReplacementCharacter)) {
            store.appendNull(col);
            return;
        }
        raw = s.toUtf8();
    }
    // Text that does not encode back to the column's byte count is not the original bits, so null
    // is stored instead of a wrong number.
    if (raw.size() != plan.bitBytes && id != QMetaType::QByteArray) {
        store.appendNull(col);
        return;
    }
    // The first byte is the most significant: the bytes 01 02 give 258.
    uint64_t x = 0;
    for (const char b : raw)
        x = (x << 8) | uint8_t(b);
    store.appendInt(col, int64_t(x));
}

void appendScaled(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v) {
    int64_t x = 0;
    bool overflow = false;
    if (parseScaled(v.toString(), plan.def.scale, x, overflow)) {
        store.appendInt(col, x);
        return;
    }
    if (overflow)
        outOfRange(plan.def, v);
    // Not plain decimal text (a driver gave a double): round it to the scale.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        outOfRange(plan.def, v);
    double scaled = d;
    for (int k = 0; k < plan.def.scale; ++k)
        scaled *= 10;
    // Written as a negated "less than" so that NaN fails as well. The bound lies just under the
    // int64_t limit of about 9.223e18, so llround has a result that fits.
    if (!(std::abs(scaled) < 9.2e18))
        outOfRange(plan.def, v);
    store.appendInt(col, std::llround(scaled));
}

void appendTime(ResultStore& store, int col, const QVariant& v) {
    if (v.metaType().id() == QMetaType::QTime) {
        const QTime t = v.toTime();
        if (t.isValid())
            store.appendInt(col, temporal::fromTime(t));
        else
            store.appendNull(col);
        return;
    }
    // A MySQL duration outside a day has no time-of-day value.
    const auto ticks = parseTimeOfDay(v.toString());
    if (ticks)
        store.appendInt(col, *ticks);
    else
        store.appendNull(col);
}

} // namespace

void appendValue(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v) {
    // Has to come before the switch: the conversions below would turn a null into 0, false or an
    // empty text.
    if (!v.isValid() || v.isNull()) {
        store.appendNull(col);
        return;
    }
    switch (plan.read) {
    case ReadAs::Int:
        appendInt(store, col, plan, v);
        break;
    case ReadAs::Bool:
        store.appendInt(col, v.toBool() ? 1 : 0);
        break;
    case ReadAs::Bits:
        appendBits(store, col, plan, v);
        break;
    case ReadAs::Scaled:
        appendScaled(store, col, plan, v);
        break;
    case ReadAs::Double:
        store.appendDouble(col, v.toDouble());
        break;
    case ReadAs::Date: {
        const QDate d = v.toDate();
        if (d.isValid())
            store.appendInt(col, temporal::fromDate(d));
        else
            store.appendNull(col); // MySQL's zero date
        break;
    }
    case ReadAs::Time:
        appendTime(store, col, v);
        break;
    case ReadAs::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid() && dt.date().isValid())
            store.appendInt(col, temporal::fromDateTime(dt.date(), dt.time()));
        else
            store.appendNull(col); // MySQL's zero timestamp
        break;
    }
    case ReadAs::Text: {
        // Bytes are stored as they came, without a detour through QString; other types are written
        // out as text and encoded as UTF-8.
        const QByteArray b =
            v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        store.appendBytes(col, b.constData(), size_t(b.size()));
        break;
    }
    case ReadAs::Bytes: {
        const QByteArray b = v.toByteArray();
        store.appendBytes(col, b.constData(), size_t(b.size()));
        break;
    }
    }
}

} // namespace qtsql
