#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

// How dates and times are kept in result stores and passed between drivers:
//   date      int32  Julian day number
//   time      int32  ticks of 1/10000 second since midnight
//   datetime  int64  Julian day * ticksPerDay + ticks
namespace temporal {
constexpr int64_t ticksPerSecond = 10000;
constexpr int64_t ticksPerDay = 86400 * ticksPerSecond;

inline int32_t fromDate(const QDate& d) { return static_cast<int32_t>(d.toJulianDay()); }
inline QDate toDate(int32_t jd) { return QDate::fromJulianDay(jd); }

inline int32_t fromTime(const QTime& t) { return t.msecsSinceStartOfDay() * 10; }
inline QTime toTime(int32_t ticks) { return QTime::fromMSecsSinceStartOfDay(ticks / 10); }

inline int64_t fromDateTime(const QDate& d, const QTime& t) {
    return int64_t(fromDate(d)) * ticksPerDay + fromTime(t);
}
inline int64_t fromDateTime(const QDateTime& dt) { return fromDateTime(dt.date(), dt.time()); }
inline QDate datePart(int64_t v) { return toDate(static_cast<int32_t>(v / ticksPerDay)); }
inline int32_t timeTicks(int64_t v) { return static_cast<int32_t>(v % ticksPerDay); }
// Timestamps carry no zone; UTC keeps a wall-clock time that falls into a DST gap intact.
inline QDateTime toDateTime(int64_t v) { return QDateTime(datePart(v), toTime(timeTicks(v)), Qt::UTC); }
} // namespace temporal
