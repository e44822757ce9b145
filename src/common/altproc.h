#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// Small stateless helpers on texts, numbers and dates. Positions are counted from 1, as the user
// sees them; 0 means "not found". The decimal separator is always the one of the default QLocale.

// Appends to `target` every line of `source` whose trimmed text is not empty (every line when
// `keepBlank` is set), unchanged. Returns how many lines were appended.
int CopyNonBlankLines(const QStringList& source, QStringList& target, bool keepBlank);

// Index of the first line matching `text`, or -1. Each line is looked at from position `startPos`
// on (1 or less keeps the whole line). `exact`: the line part equals the text, otherwise it
// contains it. Without `caseSensitive` both sides are upper-cased first. An empty text is
// contained in every line.
int FindInList(const QString& text, const QStringList& list, bool caseSensitive, int startPos, bool exact);

// Display text of a value: empty for an invalid or null value; strings as they are; 16- and
// 32-bit integers (signed or unsigned) in decimal; float and double rounded to 3 decimals and
// written in plain notation with the locale's decimal separator, no group separators. Every other
// type, 64-bit integers included, gives an empty text.
QString VariantToText(const QVariant& value);

// How many characters of `text` equal the single character `c` (0 when `c` is empty).
int CountChar(const QString& text, const QString& c);

// "yyyymmdd" -> "yyyy.mm.dd" by position; a short text gives short parts ("2024" -> "2024..").
QString DateDigitsToText(const QString& digits);
// The same, also handing back the three parts as numbers (0 for a part that is not a number).
QString DateDigitsToText(const QString& digits, int& year, int& month, int& day);

// A number typed or imported as text ("1,5E3", "-12a3") as plain decimal text ("1500", "-123").
// Before the first E (any case) only digits, the locale's decimal separator and a leading "-" are
// kept. A negative exponent gives "0"; the digits after the E form the exponent. The scaled
// number is written plainly with the locale's separator. When the kept part is not a readable
// number or the result would overflow, the kept characters are returned unscaled.
QString NumberFromText(const QString& text);

// The trimmed text ending in a backslash.
QString AddBackslash(const QString& text);
// The trimmed text with `c` appended unless it already ends with it (an empty text gives `c`).
QString EnsureEndsWith(const QString& text, const QString& c);

// Spreadsheet column name of a 0-based index: 0 "A" .. 25 "Z", 26 "AA" .. 389 "NZ". Outside
// 0..389 the column has no name: empty text.
QString ColumnLetters(int index);
// The reverse for one or two letters (trimmed, any case); -1 for any other length or for a
// character that is not a letter A-Z.
int ColumnIndex(const QString& name);

// Row limit of a spreadsheet application by its version text ("11.0"): the number before the
// first "." above 11 gives 1048576, 8 to 11 gives 65536, lower gives 16384. An unreadable version
// counts as old (16384), the safe choice.
int ExcelRowLimit(const QString& version);

// Pads with `pad` on the right / left until the text has at least `length` characters.
QString PadRight(const QString& text, QChar pad, int length);
QString PadLeft(const QString& text, QChar pad, int length);

int MaxInt(int a, int b);

// Position of the last character of the n-th occurrence of `pattern` in `text`. The first one is
// looked for in the whole text; each later one only within the 255 characters that follow the
// previous occurrence (occurrences do not overlap). 0 when there are fewer than n occurrences,
// when n < 1 or when the pattern is empty.
int NthOccurrenceEnd(const QString& pattern, const QString& text, int n);

// Largest position p with 1 < p <= length(text) - length(pattern) where `pattern` starts; 0 when
// there is none or the pattern is empty. Meant for the last "." of a file name: a dot in front
// (".profile") or at the very end ("name.") is no extension separator.
int LastOccurrence(const QString& pattern, const QString& text);

// The character of `sequence` after the first occurrence of `c`, wrapping to the first one when
// `c` is the last or missing. An empty sequence gives an empty text.
QString NextInCycle(QChar c, const QString& sequence);

// Today's date as "yyyy.mm.dd".
QString TodayText();

// `value` rounded to `places` decimals (clamped to 0..10), half away from zero, judged on the
// shortest decimal text of the value: 2.675 gives 2.68 although the double is slightly below it.
// Whole numbers, infinities and NaN come back unchanged; a result of zero is +0.
double RoundDecimals(int places, double value);

// True when some character of trimmed `a` occurs in trimmed `b`.
bool SharesAnyChar(const QString& a, const QString& b);

// prefix + FoldAccents(text without any whitespace) + "_" + the current time as yymmddhhnnsszzz.
QString UniqueName(const QString& text, const QString& prefix);

// A name-safe copy of `text`: Hungarian and a few other accented letters become plain letters;
// ASCII letters, digits, blank and . , - / ( ) ; " : | stay; any other character becomes "A".
QString FoldAccents(const QString& text);

// The Hungarian word for a form action name ("browse", "insert...", "update", "modify", "wiev");
// the comparison is case-sensitive and any other name is returned unchanged.
QString ActionWord(const QString& action);

// 0 for an empty text, the value of a whole number, -1 otherwise; also -1 for a lone "-" and
// for a number outside the int range.
int IntOrMinusOne(const QString& text);

// Colour value (red in the lowest byte) of an English, Hungarian or "cl"-prefixed colour name,
// trimmed and in any case; 0 (black) for an unknown name.
quint32 ColorFromName(const QString& name);

// Splits a comma list into n + 1 trimmed items. True only when the trimmed text is not empty and
// has exactly n commas; then slot i of `items` gets item i. A final comma yields no item, so the
// last slot is then left as it was. `items` is extended with empty texts when it is shorter than
// n + 1. On false it is not touched.
bool SplitCommaList(const QString& text, int n, QStringList& items);

// Whether the text reads as a number: false when the trimmed text is empty; otherwise one leading
// "-" is dropped and every remaining character must be a digit or, unless `integersOnly`, the
// locale's decimal separator. A lone "-" and several separators pass; the caller converts.
bool IsNumber(const QString& text, bool integersOnly);
