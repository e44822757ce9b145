#pragma once

#include "engine/driver.h"
#include "engine/field.h"
#include "engine/resultstore.h"

#include <QString>
#include <memory>
#include <vector>

class Query;

// A dBase (.dbf) or Paradox (.db) table file read whole into memory, for the direct table view.
// The file is only ever opened for reading. The kind of table follows the file's extension.
//
// dBase: C -> String, N with decimals -> exact Float (scaled integer) up to 19 characters wide,
// else double; N without decimals -> Integer up to 9 characters, Largeint up to 20, else
// double; F -> double Float; D -> Date; L -> Boolean. Blank numbers, dates, logicals and texts
// are null. Deleted records are left out. Memo fields and other types are refused with an error
// naming the field, because the memo files are not read.
// Paradox: alpha -> String, short -> Smallint, long and autoinc -> Integer, number -> Float,
// currency -> Currency, BCD -> exact Float, date, time, timestamp, logical, bytes; memos and
// blobs from the record or from the table's .mb file.
// Texts are decoded from the file's code page (dBase: the language driver byte, Windows-1250
// when the byte is 0 or unknown; Paradox: the code page in the header, Windows-1250 when 0).
//
// Every failure throws EngineError: a missing file MissingFileTable, anything that is not a
// sound table file InvalidFile, naming the file.
class FileTable {
public:
    FileTable();
    ~FileTable();
    FileTable(FileTable&&) noexcept;
    FileTable& operator=(FileTable&&) noexcept;

    void open(const QString& path);
    void close();
    bool isOpen() const { return m_open; }

    const QString& path() const { return m_path; }
    // The encoding the texts were decoded from ("windows-1250", "IBM852" ...).
    const QString& codePage() const { return m_codePage; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    const ResultStore& store() const { return m_store; }
    qsizetype recordCount() const { return m_store.rowCount(); }

    // Field objects over the loaded rows, reading at *currentRow (the caller's cursor, which
    // must outlive them, as must this table).
    std::vector<std::unique_ptr<Field>> createFields(const qsizetype* currentRow) const;

private:
    void openDbf(const QString& path);
    void openParadox(const QString& path);

    bool m_open = false;
    QString m_path;
    QString m_codePage;
    std::vector<FieldDef> m_fields;
    ResultStore m_store;
};

struct FileTableWriteOptions {
    // Encoding of the texts written: windows-1250 (default), windows-1252, windows-1251,
    // IBM852, IBM437, IBM850, IBM866. dBase records it in the language driver byte, Paradox in
    // the header's code page.
    QString codePage;
};

// Creates the table file at path (.dbf or .db, by extension) with the structure of fields and
// copies every row of rows into it, replacing an existing file. The table is written to a
// temporary file in the same folder that replaces the target only when everything succeeded.
// Type mapping, dBase: texts -> C(size, at most 254; size 0 takes the longest value),
// Smallint -> N(6), Integer -> N(11), Word -> N(5), Largeint -> N(20), exact numbers ->
// N(precision + 2, scale), other floats -> N(20, decimals the values need, at most 15), Date -> D,
// Boolean -> L. Paradox: texts -> alpha (at most 255), Smallint/Word -> short, Integer -> long,
// Largeint -> BCD, exact numbers -> BCD, Float -> number, Currency -> currency, Date, Time,
// DateTime -> timestamp, Boolean -> logical. Other types (memos, blobs; times for dBase) throw.
// A value the field cannot hold (a text longer than the field in the code page, a character
// the code page lacks, a number too wide) throws EngineError naming the row (from 1) and field;
// nothing is ever cut or replaced.
void writeFileTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                    const FileTableWriteOptions& options = {});
// The same for an open query's rows.
void writeFileTable(const QString& path, const Query& query, const FileTableWriteOptions& options = {});
