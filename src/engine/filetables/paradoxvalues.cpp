/*
 * Converts single field values between Paradox's byte forms and C++ numbers or decimal text. The
 * integer and double readers undo the turned sign bit. BCD fields go through plain decimal text in
 * both directions: normalizedDecimal brings a text to a fixed number of decimals, putParadoxBcd
 * packs that form into 17 bytes, and paradoxBcdText unpacks them. Callers must give enough bytes
 * for the type, and must test for null first, as these functions do not.
 */
#include "engine/filetables/paradoxvalues.h"

#include "engine/filetables/tablefiles.h"

#include <cstring>

namespace filetables {

int16_t paradoxShort(const char* data) {
    // Bytes 80 01 give 1, 80 00 give 0 and 7F FF give -1.
    return int16_t(be16(data) ^ 0x8000u);
}

int32_t paradoxLong(const char* data) {
    return int32_t(be32(data) ^ 0x80000000u);
}

double paradoxDouble(const char* data) {
    uint64_t bits = be64(data);
    // Positive numbers have the sign bit set, negative ones have every bit turned over.
    bits = (bits & 0x8000000000000000ull) ? bits ^ 0x8000000000000000ull : ~bits;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool paradoxLogical(const char* data) {
    // The top bit is the turned sign bit and is masked out: 0x80 is false, 0x81 is true.
    return (uint8_t(data[0]) & 0x7F) != 0;
}

std::optional<QByteArray> paradoxBcdText(const char* data, int decimals) {
    constexpr int kDigits = 32;
    if (decimals < 0 || decimals > kDigits)
        return std::nullopt;
    // The first byte: the sign (set for positive numbers); negative numbers store each digit
    // as 15 minus the digit.
    const bool negative = (uint8_t(data[0]) & 0x80) == 0;
    char digits[kDigits];
    for (int i = 0; i < kDigits; ++i) {
        // Two digits to a byte, the high half first, after the sign byte.
        const uint8_t byte = uint8_t(data[1 + i / 2]);
        int d = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
        if (negative)
            d = 15 - d;
        if (d > 9)
            return std::nullopt;
        digits[i] = char('0' + d);
    }
    const int whole = kDigits - decimals;
    int first = 0;
    // Leading zeros are skipped but the last whole digit stays: with 2 decimals, digits ending in
    // 1250 give "12.50" and all zeros give "0.00".
    while (first < whole - 1 && digits[first] == '0')
        ++first;
    QByteArray text;
    text.reserve(kDigits + 3);
    bool zero = true;
    for (char d : digits)
        zero = zero && d == '0';
    if (negative && !zero)
        text += '-';
    text.append(digits + first, whole - first);
    // With 32 decimals no digit is left before the point, so a zero is put there.
    if (whole == 0)
        text += '0';
    if (decimals > 0) {
        text += '.';
        text.append(digits + whole, decimals);
    }
    return text;
}

std::optional<QByteArray> normalizedDecimal(std::string_view s, int decimals, int maxDigits) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    QByteArray whole;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (!whole.isEmpty() || s[i] != '0')
            whole += s[i];
    // True when the scan got past the sign, so leading zeros count as digits though they are not
    // kept in whole.
    bool anyDigit = i > size_t(negative || (!s.empty() && s[0] == '+'));
    QByteArray fraction;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            anyDigit = true;
            fraction += s[i];
        }
    }
    if (i != s.size() || !anyDigit || decimals < 0)
        return std::nullopt;
    // Only zeros may be dropped: with 2 decimals "12.500" becomes "12.50", and "12.505" gives
    // none.
    while (fraction.size() > decimals) {
        if (fraction.back() != '0')
            return std::nullopt;
        fraction.chop(1);
    }
    fraction = fraction.leftJustified(decimals, '0');
    if (whole.isEmpty())
        whole = "0";
    // A lone zero before the point does not count as a digit, so a value below 1 may use all
    // maxDigits for its decimals.
    if (whole.size() + decimals > maxDigits && !(whole == "0" && decimals <= maxDigits))
        return std::nullopt;
    const bool zero = whole == "0" && fraction.count('0') == fraction.size();
    QByteArray out = (negative && !zero) ? QByteArray("-") : QByteArray();
    out += whole;
    if (decimals > 0)
        out += '.' + fraction;
    return out;
}

bool putParadoxBcd(const QByteArray& text, int decimals, char* out) {
    constexpr int kDigits = 32;
    const bool negative = text.startsWith('-');
    QByteArray digits = text.mid(negative ? 1 : 0);
    digits.replace(".", "");
    if (digits.size() > kDigits || decimals < 0 || decimals > kDigits)
        return false;
    // The digits are aligned to the right and the point is only implied. "-12.50" becomes 28 zeros
    // and 1250, and its digits 1 and 2 are packed as 14 and 13, the byte 0xED.
    digits = QByteArray(kDigits - digits.size(), '0') + digits;
    // The first byte: the sign bit, 0x40 as Paradox sets it, and the decimals.
    out[0] = char((negative ? 0x00 : 0x80) | 0x40 | decimals);
    for (int i = 0; i < kDigits / 2; ++i) {
        int hi = digits[2 * i] - '0';
        int lo = digits[2 * i + 1] - '0';
        if (negative) {
            hi = 15 - hi;
            lo = 15 - lo;
        }
        out[1 + i] = char((hi << 4) | lo);
    }
    return true;
}

} // namespace filetables
