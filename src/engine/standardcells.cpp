/*
 * Converts single values between SQLite and the cells of a table row. toCell takes a value given
 * by SQL: it settles nulls, texts and bytes itself and hands the rest to a helper per kind of
 * field, whose empty result it turns into the error message. resultCell goes the other way, and
 * declaredType names the type under which SQLite compares what resultCell delivers. No state is
 * shared, but formats are: temporalCell reads back the date and time texts resultCell writes.
 */
#include "engine/standardcells.h"

#include "engine/filetables/paradoxvalues.h"
#include "engine/filetables/tablefiles.h"
#include "engine/temporal.h"

#include <QDateTime>
#include <cmath>

namespace standardsql {
namespace {

// Any number but 0 is true, and it is read as a double so that 0.5 is not cut to 0. Texts must be
// one of the six spellings, in either case; the text '1' is refused.
std::optional<Cell> booleanCell(int type, sqlite3_value* v, const QString& text) {
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return Cell{int64_t(sqlite3_value_double(v) != 0)};
    const QString t = text.toUpper();
    if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y"))
        return Cell{int64_t(1)};
    if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N"))
        return Cell{int64_t(0)};
    return std::nullopt;
}

// Dates and times come as their ISO text.
std::optional<Cell> temporalCell(DataType dataType, int type, const QString& text) {
    if (type != SQLITE_TEXT)
        return std::nullopt;
    if (dataType == DataType::Date) {
        // Only the date part counts: '2024-05-01 10:30:00' is kept as 2024-05-01.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? std::optional<Cell>(Cell{int64_t(temporal::fromDate(d))}) : std::nullopt;
    }
    if (dataType == DataType::Time) {
        QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QTime::fromString(text, Qt::ISODate);
        return t.isValid() ? std::optional<Cell>(Cell{int64_t(temporal::fromTime(t))}) : std::nullopt;
    }
    QString iso = text;
    if (iso.size() > 10 && iso[10] == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A bare date of ten characters means midnight of that day; an impossible one such as
    // '2024-02-30' stays invalid and is refused.
    if (!dt.isValid() && iso.size() == 10)
        dt = QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
    return dt.isValid() ? std::optional<Cell>(Cell{temporal::fromDateTime(dt.date(), dt.time())})
                        : std::nullopt;
}

// Decimals wider than an integer holds are kept as their exact text.
std::optional<Cell> wideDecimalCell(const FieldDef& f, int type, sqlite3_value* v, const QString& text) {
    QByteArray given = text.toUtf8();
    // Fixed notation keeps an exponent out of the text: at scale 2 the double 12.5 becomes
    // '12.50'.
    if (type == SQLITE_FLOAT)
        given = QByteArray::number(sqlite3_value_double(v), 'f', qBound(0, f.scale, 32));
    const auto exact =
        filetables::normalizedDecimal(std::string_view(given.constData(), size_t(given.size())), f.scale,
                                      f.precision > 0 ? f.precision : 32);
    if (type == SQLITE_BLOB || !exact)
        return std::nullopt;
    return Cell{exact->toStdString()};
}

// An exact decimal kept as an integer scaled by 10^scale.
std::optional<Cell> scaledCell(const FieldDef& f, int type, bool isInt, int64_t i, double d,
                               const QString& text) {
    const int64_t p = pow10(f.scale);
    if (isInt) {
        // Divides the limit instead of multiplying the value, because a signed overflow is
        // undefined. At scale 2 the integer 12 becomes 1200, and anything above 92233720368547758
        // is refused.
        if (i > INT64_MAX / p || i < INT64_MIN / p)
            return std::nullopt;
        return Cell{i * p};
    }
    // Text is taken digit by digit: a double cannot carry every value of a wide field.
    if (type == SQLITE_TEXT) {
        // Only texts that are no 64-bit integer get here, '12.34' for instance; numberCell has
        // already turned '12' into an integer.
        int64_t exact = 0;
        const QByteArray digits = text.toLatin1();
        if (!filetables::parseScaled(std::string_view(digits.constData(), size_t(digits.size())), f.scale,
                                     exact))
            return std::nullopt;
        return Cell{exact};
    }
    // Rounding absorbs the error of binary fractions: 0.29 at scale 2 gives 28.999999999999996 and
    // is kept as 29. The limit stays just under the int64 range so that the cast below is defined.
    // 12.345 at scale 2 ends about half a unit off its rounded value and is refused.
    const double scaled = std::round(d * double(p));
    if (std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    // More decimals than the field keeps would be cut off.
    if (std::fabs(scaled - d * double(p)) > 1e-9 * std::max(1.0, std::fabs(scaled)))
        return std::nullopt;
    return Cell{int64_t(scaled)};
}

// Numbers. Texts that read as numbers are taken as the numbers they spell.
std::optional<Cell> numberCell(const FieldDef& f, int type, sqlite3_value* v, const QString& text) {
    // The number ends up in i when isInt is set and in d otherwise. Whole numbers stay integers
    // where they can, since a double carries them all exactly only up to 2^53.
    double d = 0;
    bool isInt = type == SQLITE_INTEGER;
    int64_t i = sqlite3_value_int64(v);
    if (type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else if (type == SQLITE_TEXT) {
        bool ok = false;
        i = text.toLongLong(&ok);
        isInt = ok;
        if (!ok) {
            d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return std::nullopt;
        }
    } else if (type == SQLITE_BLOB) {
        return std::nullopt;
    }
    if (!isInt && !std::isfinite(d))
        return std::nullopt;
    if (f.storeKind == StoreKind::Double)
        return Cell{isInt ? double(i) : d};
    if (f.exact)
        return scaledCell(f, type, isInt, i, d, text);
    // A whole double such as 3.0 is accepted as 3, while 3.5 is refused instead of being cut. The
    // size test comes before the cast, which is undefined outside the int64 range.
    if (!isInt) {
        if (d != std::floor(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        i = int64_t(d);
    }
    // The store keeps the field's own width: a wider number would come back as another one.
    if ((f.storeKind == StoreKind::Int32 && (i < INT32_MIN || i > INT32_MAX)) ||
        (f.storeKind == StoreKind::Int16 && (i < INT16_MIN || i > INT16_MAX)))
        return std::nullopt;
    return Cell{i};
}

} // namespace

// An empty Cell is a null, while an empty optional is a refusal with *why set; callers must keep
// the two apart. why is written without a check, so it must point to a string.
std::optional<Cell> toCell(const FieldDef& f, sqlite3_value* v, QString* why) {
    // The type is read first because SQLite leaves it undefined once a value has been converted,
    // as sqlite3_value_text does to a number.
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        if (f.required) {
            *why = QStringLiteral("Field %1 needs a value").arg(f.name);
            return std::nullopt;
        }
        return Cell{};
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
            .trimmed();
    std::optional<Cell> cell;
    switch (f.dataType) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo: {
        // Takes the bytes anew instead of the trimmed text, so that blanks at the ends are kept.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Cell{std::string(p, size_t(sqlite3_value_bytes(v)))};
    }
    case DataType::Blob:
    case DataType::Bytes: {
        // SQLite returns a null pointer for a blob of no bytes, hence the empty text in its place.
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return Cell{std::string(p ? p : "", size_t(sqlite3_value_bytes(v)))};
    }
    case DataType::Boolean:
        cell = booleanCell(type, v, text);
        break;
    case DataType::Date:
    case DataType::Time:
    case DataType::DateTime:
        cell = temporalCell(f.dataType, type, text);
        break;
    default:
        cell = isBytesKind(f.storeKind) ? wideDecimalCell(f, type, v, text) : numberCell(f, type, v, text);
        break;
    }
    if (!cell)
        *why = QStringLiteral("'%1' is not a valid value for field %2").arg(text, f.name);
    return cell;
}

void resultCell(sqlite3_context* ctx, const FieldDef& f, const Cell& c) {
    if (std::holds_alternative<std::monostate>(c)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto* s = std::get_if<std::string>(&c)) {
        if (isWideDecimal(f)) {
            // As a number, so that it compares and sorts as one, while a double holds it exactly.
            int digits = 0;
            for (char ch : *s)
                digits += ch >= '1' && ch <= '9' ? 1 : 0;
            if (s->size() <= 16 && digits <= 15) {
                sqlite3_result_double(ctx, QByteArray::fromStdString(*s).toDouble());
                return;
            }
        }
        if (f.storeKind == StoreKind::Binary)
            sqlite3_result_blob64(ctx, s->data(), s->size(), SQLITE_TRANSIENT);
        else
            sqlite3_result_text64(ctx, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    if (const auto* d = std::get_if<double>(&c)) {
        sqlite3_result_double(ctx, *d);
        return;
    }
    const int64_t i = std::get<int64_t>(c);
    QByteArray text;
    switch (f.dataType) {
    case DataType::Date:
        text = temporal::toDate(int32_t(i)).toString(Qt::ISODate).toUtf8();
        break;
    case DataType::Time:
        // Two-digit hours and a fixed fraction make the texts sort in the order of time:
        // '09:05:00.000' comes before '10:00:00.000'.
        text = temporal::toTime(int32_t(i)).toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        break;
    case DataType::DateTime:
        text = temporal::toDateTime(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        break;
    default:
        // Scaled decimals go to SQL as doubles so that they compare and sort as numbers.
        if (scaledDecimal(f))
            sqlite3_result_double(ctx, double(i) / double(pow10(f.scale)));
        else
            sqlite3_result_int64(ctx, i);
        return;
    }
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The declared type gives SQLite the column's affinity: texts compare as texts, numbers as
// numbers, dates as their ISO text.
QString declaredType(const FieldDef& f) {
    switch (f.dataType) {
    case DataType::String:
        return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(f.size).arg(QLatin1String(collationName));
    case DataType::FixedChar:
        return QStringLiteral("CHAR(%1) COLLATE %2").arg(f.size).arg(QLatin1String(collationName));
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo:
        return QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(collationName));
    case DataType::Smallint:
    case DataType::Word:
        return QStringLiteral("SMALLINT");
    case DataType::Integer:
        return QStringLiteral("INTEGER");
    case DataType::Largeint:
        return QStringLiteral("BIGINT");
    case DataType::Boolean:
        return QStringLiteral("BOOLEAN");
    // SQLite's naming rules give DATE, TIME and TIMESTAMP numeric affinity. An ISO text does not
    // read as a number, so it stays a text and compares as one.
    case DataType::Date:
        return QStringLiteral("DATE");
    case DataType::Time:
        return QStringLiteral("TIME");
    case DataType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case DataType::Blob:
    case DataType::Bytes:
        return QStringLiteral("BLOB");
    default:
        break;
    }
    // A wide decimal keeps NUMERIC even at scale 0, while another exact field without decimals is
    // a BIGINT.
    if (f.exact || isWideDecimal(f))
        return f.scale > 0 || isWideDecimal(f)
                   ? QStringLiteral("NUMERIC(%1,%2)").arg(f.precision).arg(f.scale)
                   : QStringLiteral("BIGINT");
    return QStringLiteral("DOUBLE");
}

} // namespace standardsql
