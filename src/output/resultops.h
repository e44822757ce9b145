#pragma once

#include <QString>

class Query;

// The row Locate moves to: the first row whose text in the field begins with the longest
// possible prefix of text, without regard to letter case; -1 when not even the first character
// matches. One pass over the rows.
qsizetype locatePrefixRow(const Query& q, int field, const QString& text);

// The INSERT statements of every row of the result, as the data script writer writes them.
QString insertScriptText(const Query& q, const QString& tableName);

// A memo or binary value as it is shown in the memo page: text as it is, binary values as text
// when they are valid UTF-8, else as a hex dump of their first 64 KB with their size.
QString memoDisplayText(const Query& q, int field, qsizetype row);
