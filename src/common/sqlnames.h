#pragma once

#include <QString>
#include <QStringList>

// Names in generated SQL. A name that is a plain upper-case identifier (a letter, then letters,
// digits, "_" or "$") and not a reserved word is written as it is, so scripts of ordinary
// databases stay as they always were; any other name (lower case, blanks, quotes, ";", "--",
// accents, a reserved word) is written in double quotes with its own double quotes doubled.
// Firebird dialect 3 and most other engines read such a name back exactly.
QString sqlName(const QString& name);

// True when `word` (any case) is a reserved word of Firebird 3 SQL (also those that Firebird
// reserves in all dialects and the common SQL keywords that would change a statement's meaning).
bool isReservedWord(const QString& word);

// A text value as an SQL string literal: in single quotes, its single quotes doubled.
QString sqlStringLiteral(const QString& text);

// A text value as a Firebird string expression that survives any script runner exactly: always on
// one line (line breaks and other control characters except TAB become `ASCII_CHAR(n)` joined with
// `||`), and the pairs "/*", "*/" and "--" are split between two literals so that no tool can take
// them for a comment. A text without such characters is the plain literal of `sqlStringLiteral`.
QString firebirdTextExpression(const QString& text);
// The terms that expression joins with "||", in order.
QStringList firebirdTextTerms(const QString& text);
