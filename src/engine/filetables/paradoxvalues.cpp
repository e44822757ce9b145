#include "engine/filetables/paradoxvalues.h"

#include "engine/filetables/tablefiles.h"

#include <cstring>

namespace filetables {

int16_t paradoxShort(const char* data) {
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
    if (whole == 0)
        text += '0';
    if (decimals > 0) {
        text += '.';
        text.append(digits + whole, decimals);
    }
    return text;
}

} // namespace filetables
