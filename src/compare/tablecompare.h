#pragma once

#include <QString>
#include <QStringList>

class Field;

// Where a comparison writes: the result script's lines, its messages to the user, the progress of
// the row comparison, and a moment for pending window events.
class CompareSink {
public:
    virtual ~CompareSink() = default;
    virtual void addLines(const QStringList& lines) = 0;
    virtual void message(const QString& text) = 0;
    virtual void progressStart(qint64 maximum) = 0;
    virtual void progressSet(qint64 position) = 0;
    virtual void processEvents() = 0;
};

// Compares a table of the main database (connection mainDb) with the same table of the second
// (secondDb) and writes the script that brings the second up to the main one: header comment,
// structure statements, primary key statements, one INSERT or UPDATE line per differing row, the
// NOT NULL of added columns, end comment. Every statement is one line ending in ";" and runs back
// through the command executor and the script-file runner. Database errors are thrown; the lines
// written so far stay with the sink.
void CompareTable(const QString& table, CompareSink& sink, const QString& mainDb = QStringLiteral("db1"),
                  const QString& secondDb = QStringLiteral("db2"));

// A value as the compare script writes it, and compares it: NULL; exact integers and decimals;
// floats with 15 significant digits; ISO date and time literals; TRUE / FALSE; texts on one line
// through firebirdTextExpression (CHAR without its padding); binary values as x'..' literals.
QString compareValueText(const Field& field, qsizetype row);

// The time stamp of the script's comments: yyyy.mm.dd hh.nn.ss
QString compareTime();
