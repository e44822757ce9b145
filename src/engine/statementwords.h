#pragma once

#include "engine/driver.h"

#include <QString>
#include <optional>

// The words a statement starts with, as the drivers read them to know what a statement is.

// Skips blanks and comments from i on; '#' starts a comment only with hashComments (MySQL).
qsizetype skipSqlTrivia(const QString& sql, qsizetype i, bool hashComments);
// The letters and underscores from i on, in upper case; i moves past them.
QString sqlWordAt(const QString& sql, qsizetype& i);
// The first word of a statement, past blanks, comments and opening brackets
// ("(SELECT ...) UNION (SELECT ...)"); *end, when given, is where the word ends.
QString firstSqlWord(const QString& sql, bool hashComments, qsizetype* end = nullptr);
// The type of a statement that changes rows, from its first word (REPLACE inserts).
std::optional<StatementType> rowChangeType(const QString& word);
