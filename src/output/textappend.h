#pragma once

#include "engine/field.h"
#include "engine/temporal.h"

#include <QString>
#include <QStringDecoder>
#include <string_view>

// Appends UTF-8 bytes to a string without a string of their own in between (listing and text
// export lines are built from a million values). ASCII and two-byte characters (all accented
// Latin letters) are decoded here; from the first other byte on, Qt's decoder takes over.
inline void appendUtf8(QString& out, std::string_view bytes) {
    const qsizetype at = out.size();
    out.resize(at + qsizetype(bytes.size()));
    QChar* d = out.data() + at;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const unsigned char* p = begin;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *d++ = QChar(char16_t(c));
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *d++ = QChar(char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else {
            break;
        }
    }
    if (p < end) {
        // p stands on a character boundary: a decoder started here reads the rest as one started
        // at the beginning would, except that it must not drop a byte order mark that is not
        // the value's first character.
        QStringDecoder decoder(QStringDecoder::Utf8, p == begin ? QStringDecoder::Flag::Default
                                                                : QStringDecoder::Flag::ConvertInitialBom);
        d = decoder.appendToBuffer(d, QByteArrayView(reinterpret_cast<const char*>(p), end - p));
    }
    out.resize(d - out.constData());
}

inline void appendBlanks(QString& out, qsizetype n) {
    if (n > 0)
        out.resize(out.size() + n, QLatin1Char(' '));
}

// An integer with at least `width` digits (zeros in front), written into the line.
inline void appendDigits(QString& out, qint64 value, int width) {
    char buffer[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(0) - quint64(value) : quint64(value);
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        buffer[n++] = '0';
    if (negative)
        buffer[n++] = '-';
    const qsizetype at = out.size();
    out.resize(at + n);
    QChar* d = out.data() + at;
    while (n > 0)
        *d++ = QLatin1Char(buffer[--n]);
}

// hh:mm:ss of a time of day in ticks.
inline void appendTime(QString& out, qint64 ticks) {
    const qint64 seconds = ticks / temporal::ticksPerSecond;
    appendDigits(out, seconds / 3600, 2);
    out += QLatin1Char(':');
    appendDigits(out, seconds / 60 % 60, 2);
    out += QLatin1Char(':');
    appendDigits(out, seconds % 60, 2);
}

// yyyy.mm.dd of a Julian day.
inline void appendDate(QString& out, qint64 julianDay) {
    int y = 0, m = 0, d = 0;
    temporal::toDate(int32_t(julianDay)).getDate(&y, &m, &d);
    appendDigits(out, y, 4);
    out += QLatin1Char('.');
    appendDigits(out, m, 2);
    out += QLatin1Char('.');
    appendDigits(out, d, 2);
}

// The field's text form (Field::textAt) of integers, dates and times, written straight into the
// line; false (nothing written) for the other kinds.
inline bool appendIntegerOrTemporal(QString& out, const Field& f, qsizetype row) {
    switch (f.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        appendDigits(out, f.intAt(row), 1);
        return true;
    case DataType::Date:
        appendDate(out, f.intAt(row));
        return true;
    case DataType::Time:
        appendTime(out, f.intAt(row));
        return true;
    case DataType::DateTime: {
        const qint64 v = f.intAt(row);
        appendDate(out, v / temporal::ticksPerDay);
        if (v % temporal::ticksPerDay != 0) {
            out += QLatin1Char(' ');
            appendTime(out, v % temporal::ticksPerDay);
        }
        return true;
    }
    default:
        return false;
    }
}
