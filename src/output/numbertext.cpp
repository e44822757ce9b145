/*
 * Turns numbers into ASCII in a caller's buffer, without allocating a string for each. floatText
 * and scaledText lay out the digits themselves from what std::to_chars gives, while roundTripText
 * passes its text on as it is. The writers return the end of their text and add no terminating
 * zero, so the caller has to keep both pointers; appendNumberText takes that pair and puts in the
 * wanted decimal point.
 */
#include "output/numbertext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
char* copyText(char* out, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

char* zeros(char* out, int n) {
    for (int i = 0; i < n; ++i)
        *out++ = '0';
    return out;
}
} // namespace

char* floatText(char* out, double value) {
    if (std::isnan(value))
        return copyText(out, "NAN");
    if (std::isinf(value))
        return copyText(out, value > 0 ? "INF" : "-INF");
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return copyText(out, "0");

    // The shortest digits that read back as the same double, then rounded half away from zero to
    // 15 of them on those digits (not on the binary value).
    char sci[40];
    const char* sciEnd = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific).ptr;
    char digits[24];
    int n = 0;
    const char* p = sci;
    for (; p < sciEnd && *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    int exponent10 = 0;
    ++p; // past 'e'
    // std::from_chars reads a '-' but stops at a '+'.
    if (*p == '+')
        ++p;
    std::from_chars(p, sciEnd, exponent10);
    int pointPos = exponent10 + 1; // digits before the decimal point
    while (n > 0 && digits[n - 1] == '0')
        --n;
    // 0.1 + 0.2 has the 17 digits 30000000000000004; the 16th is 0, so 15 stay, and dropping the
    // zeros leaves "0.3".
    if (n > 15) {
        const bool up = digits[15] >= '5';
        n = 15;
        if (up) {
            int i = n - 1;
            // The carry runs left through the nines. If all 15 are nines, one digit 1 remains and
            // the point moves: 9.999999999999998 becomes "10".
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                n = 1;
                ++pointPos;
            }
        }
        while (n > 0 && digits[n - 1] == '0')
            --n;
    }

    if (value < 0)
        *out++ = '-';
    // Taken after rounding, since a carry can change the form: 999999999999999.9 becomes "1E15".
    const int exponent = pointPos - 1;
    if (exponent < -4 || exponent >= 15) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, size_t(n - 1));
            out += n - 1;
        }
        *out++ = 'E';
        return std::to_chars(out, out + 8, exponent).ptr;
    }
    // 0.00012 has digits 12 and pointPos -3: "0.", three zeros, then "12".
    if (pointPos <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = zeros(out, -pointPos);
        std::memcpy(out, digits, size_t(n));
        return out + n;
    }
    // 1200 has digits 12 and pointPos 4, so two zeros fill up to the point.
    if (pointPos >= n) {
        std::memcpy(out, digits, size_t(n));
        return zeros(out + n, pointPos - n);
    }
    std::memcpy(out, digits, size_t(pointPos));
    out += pointPos;
    *out++ = '.';
    std::memcpy(out, digits + pointPos, size_t(n - pointPos));
    return out + (n - pointPos);
}

char* scaledText(char* out, int64_t scaled, int scale, bool trimZeros) {
    // The unsigned magnitude, so that INT64_MIN does not overflow.
    const bool negative = scaled < 0;
    // Subtracting in unsigned arithmetic wraps by definition, which negating the signed minimum
    // would not.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    char digits[48];
    int n = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    char* const start = out;
    if (negative)
        *out++ = '-';
    if (scale <= 0) {
        std::memcpy(out, digits, size_t(n));
        return out + n;
    }
    if (n <= scale) {
        // At least one digit before the point: 5 at scale 2 is "0.05".
        const int pad = scale - n + 1;
        // The two ranges can overlap, hence memmove. 5 at scale 3 is padded by 3 to "0005" and
        // comes out as "0.005".
        std::memmove(digits + pad, digits, size_t(n));
        std::memset(digits, '0', size_t(pad));
        n += pad;
    }
    const int whole = n - scale;
    std::memcpy(out, digits, size_t(whole));
    out += whole;
    *out++ = '.';
    std::memcpy(out, digits + whole, size_t(scale));
    out += scale;
    if (!trimZeros)
        return out;
    // Stops at the point at the latest, so zeros of the whole part stay: 1000 at scale 2 is
    // "10.00", then "10".
    while (out[-1] == '0')
        --out;
    if (out[-1] == '.')
        --out;
    if (out - start == 2 && start[0] == '-' && start[1] == '0')
        return copyText(start, "0");
    return out;
}

char* roundTripText(char* out, double value) {
    // std::to_chars would write "-0" for negative zero.
    if (value == 0.0)
        return copyText(out, "0"); // also for -0.0
    return std::to_chars(out, out + numberTextCapacity, value).ptr;
}

void appendNumberText(QString& line, const char* begin, const char* end, QChar decimalPoint) {
    const qsizetype at = line.size();
    // Grows the string once and fills it in place, rather than appending character by character.
    line.resize(at + (end - begin));
    QChar* d = line.data() + at;
    for (const char* p = begin; p < end; ++p)
        *d++ = *p == '.' ? decimalPoint : QLatin1Char(*p);
}
