/*
 * Answers questions about a DataType from fixed rules: its name, its default column width and the
 * groups it belongs to. The functions keep no state and do not depend on each other, so a new type
 * has to be considered in each of them separately.
 */
#include "engine/datatype.h"

// The switch has no default, so a compiler that warns about unhandled enum values points out a
// type added later. The return after it serves values outside the enum.
QString dataTypeName(DataType type) {
    switch (type) {
    case DataType::Unknown: return QStringLiteral("Unknown");
    case DataType::String: return QStringLiteral("String");
    case DataType::FixedChar: return QStringLiteral("FixedChar");
    case DataType::WideString: return QStringLiteral("WideString");
    case DataType::Smallint: return QStringLiteral("Smallint");
    case DataType::Integer: return QStringLiteral("Integer");
    case DataType::Word: return QStringLiteral("Word");
    case DataType::Largeint: return QStringLiteral("Largeint");
    case DataType::Boolean: return QStringLiteral("Boolean");
    case DataType::Float: return QStringLiteral("Float");
    case DataType::Currency: return QStringLiteral("Currency");
    case DataType::BCD: return QStringLiteral("BCD");
    case DataType::Date: return QStringLiteral("Date");
    case DataType::Time: return QStringLiteral("Time");
    case DataType::DateTime: return QStringLiteral("DateTime");
    case DataType::Memo: return QStringLiteral("Memo");
    case DataType::FmtMemo: return QStringLiteral("FmtMemo");
    case DataType::Blob: return QStringLiteral("Blob");
    case DataType::Bytes: return QStringLiteral("Bytes");
    }
    return QStringLiteral("Unknown");
}

// The size counts only for String, FixedChar, WideString and Bytes, and is returned unchecked, so
// 0 gives width 0. Other types have a fixed width.
int defaultDisplayWidth(DataType type, int size) {
    switch (type) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
        return size;
    // Room for the sign and the longest value: "-32768" takes 6 characters, and "-2147483648"
    // takes the 11 of Integer below.
    case DataType::Smallint: return 6;
    case DataType::Integer: return 11;
    case DataType::Word: return 5;
    case DataType::Largeint: return 15;
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        return 10;
    case DataType::Boolean: return 5;
    case DataType::Date: return 10;
    case DataType::Time: return 10;
    case DataType::DateTime: return 18;
    case DataType::Memo:
    case DataType::FmtMemo:
    case DataType::Blob:
        return 10;
    case DataType::Bytes: return size;
    case DataType::Unknown: return 10;
    }
    return 10;
}

// The groups overlap: Memo and FmtMemo are both text and blob, while Bytes is in neither.
bool isTextType(DataType type) {
    return type == DataType::String || type == DataType::FixedChar || type == DataType::WideString ||
           type == DataType::Memo || type == DataType::FmtMemo;
}

bool isIntegerType(DataType type) {
    return type == DataType::Smallint || type == DataType::Integer || type == DataType::Word ||
           type == DataType::Largeint;
}

bool isBlobType(DataType type) {
    return type == DataType::Memo || type == DataType::FmtMemo || type == DataType::Blob;
}
