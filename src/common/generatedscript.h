#pragma once

#include <QString>
#include <QStringList>

// Scripts the program generates (structure, check, compare) are saved whatever names and texts
// they hold. Both are kept with the text-file module, whose encodings they use.

// True when the encoding (empty: the default) can hold every character of the lines.
bool encodingHolds(const QStringList& lines, const QString& encoding = {});

// Writes the script in the encoding asked for (empty: the default) when it holds the whole text,
// else in UTF-8 without a byte-order mark, which our reader recognises and isql reads with
// -ch UTF8: a name or comment in another alphabet never stops a script from being saved. Returns
// true when it fell back to UTF-8, for the caller to say so.
bool writeGeneratedScript(const QString& path, const QStringList& lines, const QString& encoding = {});
