// What every part of the Firebird client-library driver needs: the engine's error as ours, the
// variable descriptors, the character widths of its character sets.
#pragma once

#include "engine/engineerror.h"

#include <cstddef>
#include <cstdint>
#include <ibase.h>
#include <memory>

namespace firebirdbasics {

// Julian day number of the Firebird date 0 (1858-11-17).
constexpr int32_t firebirdDateEpoch = 2400001;
constexpr short charsetOctets = 1;
constexpr short charsetUnicodeFss = 3;
constexpr short charsetUtf8 = 4;

// The status vector's messages, one line each, with its SQL code.
EngineError errorFromStatus(const ISC_STATUS* status);

struct SqldaDeleter {
    void operator()(XSQLDA* d) const;
};
using SqldaPtr = std::unique_ptr<XSQLDA, SqldaDeleter>;

// A descriptor with room for n variables (at least one).
SqldaPtr allocSqlda(int n);

// The widest character of a character set, in bytes.
int bytesPerChar(short charset);

// Cuts UTF-8 text to at most n characters.
size_t utf8Prefix(const char* s, size_t bytes, int n);

} // namespace firebirdbasics
