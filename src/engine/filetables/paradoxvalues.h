#pragma once

// Paradox keeps numbers big-endian with the sign bit turned over, so that their bytes sort as
// the numbers do; all-zero bytes are null. These read them from a record.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string_view>

namespace filetables {

int16_t paradoxShort(const char* data);
int32_t paradoxLong(const char* data);
double paradoxDouble(const char* data);
bool paradoxLogical(const char* data);

// A BCD field's 17 bytes as plain decimal text with decimals digits after the point ("-12.50",
// "0"); none when a digit is not one. Up to 32 significant digits.
std::optional<QByteArray> paradoxBcdText(const char* data, int decimals);

// Plain decimal text ("-12.5", "7", ".25", "+3.") as text with exactly decimals digits after
// the point and no leading zeros ("-12.50"); none for anything else, for digits beyond decimals
// that are not zero, and for more than maxDigits digits in all.
std::optional<QByteArray> normalizedDecimal(std::string_view text, int decimals, int maxDigits);

// Writes plain decimal text with decimals digits after the point (as normalizedDecimal makes
// it) into a BCD field's 17 bytes; false when it has more than 32 digits.
bool putParadoxBcd(const QByteArray& text, int decimals, char* out);

} // namespace filetables
