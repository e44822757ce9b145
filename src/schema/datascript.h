#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Field;
class Query;

// Data scripts: the rows of a result set as "Insert Into" statements that run back into a
// Firebird database, one statement per row, with the row's null fields left out.

// No line of a data script grows past this many characters by a field name or a value; longer
// lines break before the name or value, and the new line starts with its separating ",".
constexpr int dataScriptLineLimit = 1023;

// The script text of a field's value at a row (the field must not be null there):
//   integers                 exact digits: 9223372036854775807
//   NUMERIC / DECIMAL        exact decimal text with ".": -12.50
//   floating point           text that reads back as the same number, with ".": 1.5, 1E15,
//                            -2.5E-7, or where the engine would round the digits
//                            CAST(1351079888211149 AS DOUBLE PRECISION) / 4503599627370496
//                            (exactDoubleText); a FLOAT as the same float: 0.1
//   binary (BLOB, OCTETS)    x'00FF..' (pieces joined into a BLOB past literalPieceChars bytes)
//   dates, times, timestamps ISO literals: '2024-01-31', '13:45:00', '13:45:00.1230',
//                            '2024-01-31 13:45:00.1230' (fractions of a second, in the engine's
//                            1/10000 s, only when not zero; a timestamp always has its time)
//   everything else          the text form in quotes, "'" doubled: 'O''Neil', 'True'; a text
//                            with line breaks or other control characters, "/*", "*/" or "--"
//                            becomes a one-line expression that keeps it whole:
//                            'a;' || ASCII_CHAR(10) || '/' || '* b'; a text longer than one
//                            Firebird literal is joined from pieces (longTextExpression)
QString dataScriptValue(const Field& field, qsizetype row);

// The table name a query's statement reads from: the name after the first "FROM " of a line, or
// at the start of the line after a line that is just "FROM", up to a blank, "," or ";", in
// capitals; a quoted name ("a b") as written between its quotes. The component name when no line
// gives one.
QString dataScriptTableName(const QStringList& sqlLines, const QString& componentName);

// The lines of the statement that inserts the values into the named fields (both lists in the
// same order), broken at dataScriptLineLimit.
QStringList insertStatementLines(const QString& tableName, const QStringList& fieldNames,
                                 const QStringList& values);

// Writes the rows of the result set as a data script. A closed result set is run and streamed in
// chunks (constant memory whatever its size, and closed again afterwards); an open one is written
// from its first row to its last without moving its current row. Nothing happens when it has no
// rows: no dialog, no file touched. An empty file name asks through the save dialog (cancelled:
// nothing written); an empty table name is taken from the statement (dataScriptTableName).
// On a Firebird connection names are quoted where they need it (sqlName) and the table's COMPUTED
// BY columns are left out; other engines get names and texts as they are.
// withDelete writes "Delete From <table>;" first; append adds to an existing file instead of
// replacing it. The file is in the configured text encoding; errors throw AppError and leave a
// replaced file as it was. headLines (comment lines) go first, when the file is written at all.
void WriteInsertScript(Query& resultSet, const QString& fileName, const QString& tableName, bool withDelete,
                       bool append, const QStringList& headLines = {});
