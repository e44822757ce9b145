#pragma once

#include <QString>

// The data types of result columns and parameters, as the windows and writers know them.
enum class DataType {
    Unknown,
    String,
    FixedChar,
    WideString,
    Smallint,
    Integer,
    Word,
    Largeint,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Memo,
    FmtMemo,
    Blob,
    Bytes,
};

QString dataTypeName(DataType type);

// The width the data-set layer gives a column of this type when nobody sets one.
int defaultDisplayWidth(DataType type, int size);

bool isTextType(DataType type);    // String, FixedChar, WideString, Memo, FmtMemo
bool isIntegerType(DataType type); // Smallint, Integer, Word, Largeint
bool isBlobType(DataType type);    // Memo, FmtMemo, Blob
