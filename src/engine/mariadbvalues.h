#pragma once

// How MariaDB result columns become store columns, and their values store values: each value
// is converted once, from the text protocol's text or the binary protocol's buffers.

#include "engine/driver.h"

#include <mysql.h>

namespace mariadb {

// Text: the server's own text of a value no store kind holds exactly (DECIMAL beyond 18 digits,
// TIME, which is a signed interval up to 838 hours, timestamps with fractions finer than
// 1/10,000 s), so that it is shown and written back unchanged. UInt: BIGINT UNSIGNED as its
// decimal digits (no signed 64-bit integer holds the top half of its range).
// Interval: TIME, kept as the server's text ("-838:59:59.000000").
enum class ReadAs { Int, UInt, Bits, Scaled, Float, Double, Date, DateTime, Interval, Bytes, Text };

struct ColumnPlan {
    FieldDef def;
    ReadAs read = ReadAs::Bytes;
    int bitBytes = 0; // BIT(n): bytes of the raw value
    int fraction = 0; // TIME(n): digits of the fraction the server writes (-1: as many as it has)
};

// bytesPerChar: the widest character of the connection's character set.
ColumnPlan planColumn(const MYSQL_FIELD& f, int bytesPerChar);

// One value of the text protocol (data is not null).
void appendText(ResultStore& store, int col, const ColumnPlan& plan, const char* data, unsigned long len);

// Date and time values of the binary protocol.
void appendTime(ResultStore& store, int col, const ColumnPlan& plan, const MYSQL_TIME& t);

// A TIME value of the binary protocol, written as the server writes it in the text protocol.
void appendInterval(ResultStore& store, int col, const ColumnPlan& plan, const MYSQL_TIME& t);

// A BIGINT UNSIGNED value of the binary protocol.
void appendUnsigned(ResultStore& store, int col, uint64_t value);

// A FLOAT value as the double that its own shortest text stands for (-1.17549e-38, not the
// widened -1.1754900067...e-38), so that it prints as the server shows it.
double floatAsDouble(float value);

// The error for a value the store cannot hold exactly.
[[noreturn]] void outOfRange(const ColumnPlan& plan, const QString& value);

// "-1234.5" with scale 2 -> -123450 (digits beyond the scale rounded half away from zero).
// False when the text is no decimal number or does not fit 64 bits.
bool parseScaled(const char* s, size_t len, int scale, int64_t& out);

} // namespace mariadb
