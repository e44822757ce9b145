/*
 * Decides how columns delivered by Qt's SQL drivers are stored and read, from the field
 * description alone. planMySql and planOdbc each switch on the driver's native type number and
 * consult Qt's value type where that number leaves something open, such as unsigned or binary.
 * Type numbers they do not list go to planByMetaType, which has only the value type to go by. The
 * shared helpers fill in the ColumnPlan, whose store kind and read mark must agree, and no values
 * are converted here.
 */
#include "engine/qtsqlcolumns.h"

#include "engine/decimalcolumn.h"

#include <QSqlField>
#include <algorithm>

namespace qtsql {
namespace {

// Texts longer than this are memos: no grid column or edit box is that wide.
constexpr int longestPlainText = 65535;

// MySQL's own type numbers, as the client library reports them.
namespace mysqltype {
// Compared directly with QSqlField::typeID(), so the values must stay as the client library
// defines them. The surrounding namespace is needed because the same names and numbers recur for
// ODBC with other meanings: 3 is Long here and Decimal there.
enum : int {
    Decimal = 0,
    Tiny = 1,
    Short = 2,
    Long = 3,
    Float = 4,
    Double = 5,
    Null = 6,
    Timestamp = 7,
    LongLong = 8,
    Int24 = 9,
    Date = 10,
    Time = 11,
    DateTime = 12,
    Year = 13,
    NewDate = 14,
    VarChar = 15,
    Bit = 16,
    Timestamp2 = 17,
    DateTime2 = 18,
    Time2 = 19,
    Json = 245,
    NewDecimal = 246,
    Enum = 247,
    Set = 248,
    TinyBlob = 249,
    MediumBlob = 250,
    LongBlob = 251,
    Blob = 252,
    VarString = 253,
    String = 254,
    Geometry = 255,
};
} // namespace mysqltype

// ODBC SQL type numbers.
namespace odbctype {
// Dates and times appear under two sets of numbers, 9 to 11 from ODBC 2 and 91 to 93 from ODBC 3,
// and a driver may report either.
enum : int {
    Char = 1,
    Numeric = 2,
    Decimal = 3,
    Integer = 4,
    SmallInt = 5,
    Float = 6,
    Real = 7,
    Double = 8,
    DateOdbc2 = 9,
    TimeOdbc2 = 10,
    TimestampOdbc2 = 11,
    VarChar = 12,
    TypeDate = 91,
    TypeTime = 92,
    TypeTimestamp = 93,
    LongVarChar = -1,
    Binary = -2,
    VarBinary = -3,
    LongVarBinary = -4,
    BigInt = -5,
    TinyInt = -6,
    Bit = -7,
    WChar = -8,
    WVarChar = -9,
    WLongVarChar = -10,
    Guid = -11,
    SqlServerTime2 = -154,
};
} // namespace odbctype

// Sets the three choices together so that they cannot drift apart. Size, precision and scale are
// left as they are, so the callers fill those in themselves.
void setKind(ColumnPlan& p, DataType type, StoreKind kind, ReadAs read) {
    p.def.dataType = type;
    p.def.storeKind = kind;
    p.read = read;
}

// DECIMAL(precision, scale): kept exactly as a scaled 64-bit integer when it fits. widest: the
// most digits a value can have, when the server leaves open whether the column is unsigned.
void planDecimal(ColumnPlan& p, int precision, int scale, int widest) {
    // Precision and widest differ only when the sign is in doubt; planOdbc passes the same number
    // for both.
    const DecimalColumn d = decimalColumn(precision, scale, widest);
    setKind(p, d.type, d.store, d.scaled ? ReadAs::Scaled : ReadAs::Double);
    // Precision and scale are recorded only for columns kept exactly; for the others the
    // definition's defaults stand.
    if (d.exact) {
        p.def.exact = true;
        p.def.precision = d.precision;
        p.def.scale = d.scale;
    }
}

// The given type applies only to texts of a known, moderate length. A length of 0, a negative one
// (Qt's mark for unknown) or one above the limit makes the column a memo without a size, even when
// FixedChar was asked for.
void planText(ColumnPlan& p, DataType type, int chars) {
    if (chars <= 0 || chars > longestPlainText) {
        setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        return;
    }
    setKind(p, type, StoreKind::Text, ReadAs::Text);
    p.def.size = chars;
}

// The same rule for bytes: without a usable length the column becomes a blob, since a guessed size
// could be too small for its values.
void planBinary(ColumnPlan& p, int bytes) {
    if (bytes <= 0 || bytes > longestPlainText) {
        setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        return;
    }
    setKind(p, DataType::Bytes, StoreKind::Binary, ReadAs::Bytes);
    p.def.size = bytes;
}

// What the value type alone tells, for columns nobody knows better.
void planByMetaType(ColumnPlan& p, const QSqlField& f) {
    switch (f.metaType().id()) {
    case QMetaType::Bool:
        setKind(p, DataType::Boolean, StoreKind::Int16, ReadAs::Bool);
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    // Unsigned short reaches 65,535, beyond Int16, so it shares Int32 with int.
    case QMetaType::UShort:
    case QMetaType::Int:
        setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    // Unsigned int reaches 4,294,967,295, beyond Int32, and long may be 64 bits wide depending on
    // the platform.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case QMetaType::QDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case QMetaType::QTime:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case QMetaType::QDateTime:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case QMetaType::QByteArray:
        // The length 0 makes planBinary choose a blob, whatever length the field reports.
        planBinary(p, 0);
        break;
    default:
        // Strings and every value type not listed above end up here as text; without a known
        // length they become memos.
        planText(p, DataType::String, f.length());
        break;
    }
}

} // namespace

// bytesPerChar serves only the character types, whose length arrives in bytes.
ColumnPlan planMySql(const QSqlField& f, int bytesPerChar) {
    ColumnPlan p;
    // Qt hands out binary columns as byte arrays, which is how VARBINARY is told from VARCHAR and
    // BLOB from TEXT under the same type number.
    const bool binary = f.metaType().id() == QMetaType::QByteArray;
    const int length = f.length(); // display width; bytes for texts
    switch (f.typeID()) {
    case mysqltype::Decimal:
    case mysqltype::NewDecimal: {
        // The width counts the point of decimals and, unless the column is unsigned (which Qt
        // does not tell), a sign.
        const int scale = std::max(f.precision(), 0);
        const int digits = length - (scale > 0 ? 1 : 0);
        // A signed DECIMAL(10,2) has the width 12: digits is 11, the precision 10. An unsigned one
        // has the width 11, giving precision 9 although its values can have 10 digits, and the
        // last argument covers that case.
        planDecimal(p, digits - 1, scale, digits);
        break;
    }
    case mysqltype::Tiny:
    case mysqltype::Year:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case mysqltype::Short:
        // The value type stands in for the UNSIGNED flag: SMALLINT UNSIGNED reaches 65,535 and
        // needs Int32.
        if (f.metaType().id() == QMetaType::UShort)
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case mysqltype::Long:
    case mysqltype::Int24:
        // INT UNSIGNED reaches 4,294,967,295 and needs Int64. MEDIUMINT takes the same path and
        // moves up as well if its value type is unsigned.
        if (f.metaType().id() == QMetaType::UInt)
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        else
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case mysqltype::LongLong:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case mysqltype::Bit:
        if (length <= 1)
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Bits);
        else
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Bits);
        // Bits rounded up to whole bytes, at least one: BIT(12) gives 19 / 8 = 2.
        p.bitBytes = std::max((length + 7) / 8, 1);
        break;
    case mysqltype::Float:
    case mysqltype::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case mysqltype::Date:
    case mysqltype::NewDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case mysqltype::Time:
    case mysqltype::Time2:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case mysqltype::Timestamp:
    case mysqltype::DateTime:
    case mysqltype::Timestamp2:
    case mysqltype::DateTime2:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case mysqltype::VarChar:
    case mysqltype::VarString:
    case mysqltype::String:
    case mysqltype::Enum:
    case mysqltype::Set:
    case mysqltype::Null:
        if (binary)
            planBinary(p, length);
        else
            planText(p, DataType::String, length < 0 ? -1 : std::max(length / std::max(bytesPerChar, 1), 1));
        break;
    case mysqltype::Json:
    case mysqltype::TinyBlob:
    case mysqltype::MediumBlob:
    case mysqltype::LongBlob:
    case mysqltype::Blob:
    case mysqltype::Geometry:
        // The length is ignored here: even a short TINYTEXT becomes a memo and a short TINYBLOB a
        // blob.
        if (binary)
            setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        else
            setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        break;
    default:
        planByMetaType(p, f);
        break;
    }
    return p;
}

// Lengths count characters here and not bytes, so unlike planMySql this needs no division by a
// character width.
ColumnPlan planOdbc(const QSqlField& f) {
    ColumnPlan p;
    const int length = f.length(); // characters for texts, digits for numbers
    const int id = f.metaType().id();
    switch (f.typeID()) {
    case odbctype::Numeric:
    case odbctype::Decimal:
        // ODBC reports the number of digits itself, without sign or point, so precision and widest
        // are the same.
        planDecimal(p, length, f.precision(), length);
        break;
    case odbctype::TinyInt:
        setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::Bit:
        // A yes/no column only if the driver delivers real booleans; otherwise the bit is kept as
        // a small number.
        if (id == QMetaType::Bool)
            setKind(p, DataType::Boolean, StoreKind::Int16, ReadAs::Bool);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::SmallInt:
        if (id == QMetaType::UShort)
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        else
            setKind(p, DataType::Smallint, StoreKind::Int16, ReadAs::Int);
        break;
    case odbctype::Integer:
        // The value type reveals an unsigned column, whose upper half would not fit Int32.
        if (id == QMetaType::UInt)
            setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        else
            setKind(p, DataType::Integer, StoreKind::Int32, ReadAs::Int);
        break;
    case odbctype::BigInt:
        setKind(p, DataType::Largeint, StoreKind::Int64, ReadAs::Int);
        break;
    case odbctype::Float:
    case odbctype::Real:
    case odbctype::Double:
        setKind(p, DataType::Float, StoreKind::Double, ReadAs::Double);
        break;
    case odbctype::DateOdbc2:
    case odbctype::TypeDate:
        setKind(p, DataType::Date, StoreKind::Int32, ReadAs::Date);
        break;
    case odbctype::TimeOdbc2:
    case odbctype::TypeTime:
    case odbctype::SqlServerTime2:
        setKind(p, DataType::Time, StoreKind::Int32, ReadAs::Time);
        break;
    case odbctype::TimestampOdbc2:
    case odbctype::TypeTimestamp:
        setKind(p, DataType::DateTime, StoreKind::Int64, ReadAs::DateTime);
        break;
    case odbctype::Char:
    case odbctype::WChar:
        // Fixed-width columns keep a type of their own, apart from the variable ones below, unless
        // planText turns them into memos for their length.
        planText(p, DataType::FixedChar, length);
        break;
    case odbctype::VarChar:
    case odbctype::WVarChar:
        planText(p, DataType::String, length);
        break;
    case odbctype::Guid:
        // A GUID's text has 32 hexadecimal digits and 4 hyphens, so the size is fixed and the
        // reported length is not used.
        planText(p, DataType::String, 36);
        break;
    case odbctype::LongVarChar:
    case odbctype::WLongVarChar:
        // The long types are memos whatever length the driver reports, so a small figure there
        // cannot limit the column.
        setKind(p, DataType::Memo, StoreKind::LongText, ReadAs::Text);
        break;
    case odbctype::Binary:
    case odbctype::VarBinary:
        planBinary(p, length);
        break;
    case odbctype::LongVarBinary:
        setKind(p, DataType::Blob, StoreKind::Binary, ReadAs::Bytes);
        break;
    default:
        // Driver-specific type numbers outside the list are judged by the value type Qt assigned
        // to them.
        planByMetaType(p, f);
        break;
    }
    return p;
}

} // namespace qtsql
