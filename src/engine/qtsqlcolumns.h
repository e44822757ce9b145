#pragma once

#include "engine/driver.h"

class QSqlField;

// How a Qt SQL result column is kept: its field definition and how its values are read.
namespace qtsql {

enum class ReadAs { Int, Bits, Scaled, Double, Date, Time, DateTime, Text, Bytes, Bool };

struct ColumnPlan {
    FieldDef def;
    ReadAs read = ReadAs::Text;
    int bitBytes = 0; // BIT(n) columns: bytes of the raw value
};

// From QMYSQL's metadata, in MySQL's own type numbers; bytesPerChar: of the result character set.
ColumnPlan planMySql(const QSqlField& f, int bytesPerChar);
// From QODBC's metadata, in ODBC's type numbers.
ColumnPlan planOdbc(const QSqlField& f);

} // namespace qtsql
