#pragma once

#include <QString>
#include <string_view>

// Value forms of data scripts that read back exactly.

// A double as text that Firebird reads back as the very same double, with ".": the shortest
// digits (1.5, 0.001, -12345, 1E15, -2.5E-7) wherever the engine's own reading of a number is
// exact, that is with at most 15 digits and a scale within 10^22; else the exact expression
// CAST(<integer mantissa> AS DOUBLE PRECISION) / 2^k (3.141592653589793 gives
// CAST(884279719003555 AS DOUBLE PRECISION) / 281474976710656), since the engine rounds longer
// texts more than once and refuses scales past 308 (the smallest doubles). NAN, INF and -INF for
// what no literal holds; -0 as -0E0.
QString exactDoubleText(double value);
// The same for a single-precision FLOAT: the shortest text of the float where that reads back
// as the same float (0.1 for 0.1f, not 0.10000000149011612), else the double's form.
QString exactFloatText(float value);

// Firebird takes at most this many characters in one string literal; longer texts and binary
// values are written in pieces of at most this many characters or bytes.
constexpr qsizetype literalPieceChars = 4000;

// Binary bytes as a hexadecimal literal x'00FF..'. For Firebird a value longer than one piece is
// a BLOB built from pieces: CAST(x'..' AS BLOB SUB_TYPE BINARY) || x'..' || ...
QString binaryLiteral(std::string_view bytes, bool firebird);

// A text as a Firebird string expression (firebirdTextExpression), its terms joined in a
// balanced tree of parentheses when there are more than balancedFrom of them, so that a text of
// many line breaks does not nest the engine's evaluation thousands deep.
constexpr qsizetype balancedFrom = 64;
QString firebirdTextValue(const QString& text);

// A text too long for one Firebird literal: CAST(<piece> AS BLOB SUB_TYPE TEXT CHARACTER SET
// UTF8) || <piece> || ..., every piece a one-line expression (firebirdTextValue), each
// piece on a line of its own so that no line grows past a few thousand characters.
QString longTextExpression(const QString& text);
