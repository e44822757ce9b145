#pragma once

// Paradox keeps numbers big-endian with the sign bit turned over, so that their bytes sort as
// the numbers do; all-zero bytes are null. These read them from a record.

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace filetables {

int16_t paradoxShort(const char* data);
int32_t paradoxLong(const char* data);
double paradoxDouble(const char* data);
bool paradoxLogical(const char* data);

// A BCD field's 17 bytes as plain decimal text with decimals digits after the point ("-12.50",
// "0"); none when a digit is not one. Up to 32 significant digits.
std::optional<QByteArray> paradoxBcdText(const char* data, int decimals);

} // namespace filetables
