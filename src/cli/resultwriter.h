#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

class Query;
class Field;

enum class ResultFormat { Text, Csv, Tsv };

// Reads "text", "csv" or "tsv"; false for anything else.
bool parseResultFormat(const QString& name, ResultFormat& format);

// The text a field's value is written as on the command line: numbers exactly with ".", dates and
// times in ISO form, booleans TRUE/FALSE, binary values in hex; "" for NULL (the text format shows
// "<null>").
QString cliValueText(const Field& field, qsizetype row);

// Writes a result set to a stream in one of the formats, row by row in chunks, so memory stays
// flat whatever the result's size. Returns the number of rows written.
class ResultWriter {
public:
    ResultWriter(FILE* out, ResultFormat format);
    qint64 write(Query& query);

private:
    void writeHeader(const Query& query);
    void writeRows(const Query& query);
    void writeDelimitedRows(const Query& query);
    void put(const QString& text);
    void flush();

    FILE* m_out;
    ResultFormat m_format;
    QList<int> m_widths;
    QByteArray m_buffer;
    qint64 m_rows = 0;
};

// CSV field: quoted when it holds a comma, quote, CR or LF (quotes doubled).
QString csvField(const QString& text);
// TSV field: backslash, TAB, CR and LF written as \\, \t, \r, \n.
QString tsvField(const QString& text);
