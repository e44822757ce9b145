#pragma once

#include "engine/driver.h"
#include "engine/field.h"
#include "engine/resultstore.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

class Query;

// How a table file lays out its fields and what its header says beyond them, as read. Writing a
// changed table back with its layout gives it its own field types, sizes, names, code page and
// key again instead of the ones a new table would get.
struct FileTableLayout {
    struct Column {
        QByteArray name; // as the file spells it, in its code page
        int type = 0;    // dBase: the type letter; Paradox: the header's field type
        int size = 0;    // dBase: the width; Paradox: the header's size (BCD: the decimals)
        int decimals = 0;
        bool autoIncrement = false; // Paradox autoinc: a new row without a value gets the next number
        // Visual FoxPro autoincrement: the value the next new row gets, and the step after it.
        int64_t nextAutoIncrement = 0;
        int autoIncrementStep = 1;
    };
    // dBase: a record marked deleted, kept as it was (another program may still recall it): its
    // bytes and how many live rows stood before it.
    struct DeletedRecord {
        qsizetype before = 0;
        QByteArray bytes;
    };
    bool paradox = false;
    std::vector<Column> columns;
    int languageByte = 0;      // dBase
    int paradoxCodePage = 0;   // Paradox
    int primaryKeyFields = 0;  // Paradox: the first n fields are the key (a keyed table)
    int lastAutoIncrement = 0; // Paradox: the last value an autoinc field was given
    int sortOrder = 0;         // Paradox
    // dBase: the header as read, descriptors, flags and the database link of a Visual FoxPro
    // table included; written back as it was apart from the date, the counts and the counters.
    QByteArray dbaseHeader;
    std::vector<DeletedRecord> deletedRecords;
    // Why the file cannot be written back without losing something (dBase .dbt memos, Paradox
    // memo and blob fields, index files this program does not keep up to date, encryption);
    // empty when it can.
    QString readOnlyReason;
};

// A dBase (.dbf) or Paradox (.db) table file read whole into memory, for the direct table view.
// The file is only ever opened for reading. The kind of table follows the file's extension.
//
// dBase: C -> String, N with decimals -> exact Float (scaled integer) up to 19 characters wide,
// else double; N without decimals -> Integer up to 9 characters, Largeint up to 20, else
// double; F -> double Float; D -> Date; L -> Boolean; M -> Memo from the table's .dbt (dBase III
// and IV) or .fpt (FoxPro) file. Blank numbers, dates, logicals, texts and memos are null.
// Visual FoxPro: I -> Integer, Y -> exact Currency, B -> double Float, T -> DateTime (to the
// millisecond), V -> String, Q and binary C/V -> Bytes, G/W/P and binary memos -> Blob; nulls
// from _NullFlags, which is no field of the user's. Deleted records are left out of the rows and
// kept in the layout, so that writing back keeps them. dBase IV and 7 extended types are refused
// with an error naming the field.
// Paradox: alpha -> String, short -> Smallint, long and autoinc -> Integer, number -> Float,
// currency -> Currency, BCD -> exact Float, date, time, timestamp, logical, bytes; memos and
// blobs from the record or from the table's .mb file. Every byte of the files is checked before
// it is relied on: no file, however damaged, makes reading crash, hang or read past its end.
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
    // The same checks of the header and the fields as open(), without reading the rows (the
    // store stays empty).
    void readStructure(const QString& path);
    void close();
    bool isOpen() const { return m_open; }

    const QString& path() const { return m_path; }
    // The encoding the texts were decoded from ("windows-1250", "IBM852" ...).
    const QString& codePage() const { return m_codePage; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    const ResultStore& store() const { return m_store; }
    const FileTableLayout& layout() const { return m_layout; }
    qsizetype recordCount() const { return m_store.rowCount(); }
    // fileTableChecksum of the table file's bytes as they were read.
    quint64 checksum() const { return m_checksum; }

    // Field objects over the loaded rows, reading at *currentRow (the caller's cursor, which
    // must outlive them, as must this table).
    std::vector<std::unique_ptr<Field>> createFields(const qsizetype* currentRow) const;

private:
    void load(const QString& path, bool withRows);

    bool m_open = false;
    quint64 m_checksum = 0;
    QString m_path;
    QString m_codePage;
    std::vector<FieldDef> m_fields;
    ResultStore m_store;
    FileTableLayout m_layout;
};

// A checksum of a table file's bytes: another program that changed the file in place changed it,
// whatever size and modification time the file was given back.
quint64 fileTableChecksum(QByteArrayView bytes);

struct FileTableWriteOptions {
    // Encoding of the texts written: windows-1250 (default), windows-1252, windows-1251,
    // IBM852, IBM437, IBM850, IBM866. dBase records it in the language driver byte, Paradox in
    // the header's code page.
    QString codePage;
    // Write with the layout of the table file read before (its field count must match) instead
    // of one made up from the fields; the code page is then the layout's. A keyed Paradox table
    // gets its records in key order and a new primary index (.px); a repeated key throws
    // DuplicateKey. A dBase table keeps its header (field types, widths and flags, code page,
    // autoincrement counters, a Visual FoxPro table's database link), its deleted records, and
    // the blocks of its FoxPro memo file (.fpt), to which changed memos are added.
    const FileTableLayout* layout = nullptr;
};

// A table written completely into temporary files next to its target (the table and, for a
// keyed Paradox table, its primary index). commit() moves them over the target files; a
// prepared table dropped without commit removes them, leaving the target as it was. Writing
// several tables as one change prepares them all before committing any.
class PreparedFileTable {
public:
    PreparedFileTable() = default;
    ~PreparedFileTable();
    PreparedFileTable(PreparedFileTable&& other) noexcept;
    PreparedFileTable& operator=(PreparedFileTable&& other) noexcept;
    PreparedFileTable(const PreparedFileTable&) = delete;
    PreparedFileTable& operator=(const PreparedFileTable&) = delete;

    void commit();
    void discard();

private:
    friend PreparedFileTable makePrepared(const std::vector<std::pair<QString, QString>>& moves);
    struct Move {
        QString temp; // empty: remove the target (a file the new table leaves without meaning)
        QString target;
    };
    std::vector<Move> m_moves;
};

PreparedFileTable prepareFileTable(const QString& path, const std::vector<FieldDef>& fields,
                                   const ResultStore& rows, const FileTableWriteOptions& options = {});
// Finished temporary files (an empty one: remove the target) as a table to commit.
PreparedFileTable makePrepared(const std::vector<std::pair<QString, QString>>& moves);

// Creates the table file at path (.dbf or .db, by extension) with the structure of fields and
// copies every row of rows into it, replacing an existing file. The table is written to a
// temporary file in the same folder that replaces the target only when everything succeeded.
// Type mapping, dBase: texts -> C(size, at most 254; size 0 takes the longest value),
// Smallint -> N(6), Integer -> N(11), Word -> N(5), Largeint -> N(20), exact numbers ->
// N(precision + 2, scale), other floats -> N(20, decimals the values need, at most 15), Date -> D,
// Boolean -> L, DateTime -> C(24) "yyyy-mm-dd hh:mm:ss.ffff", Time -> C(13) "hh:mm:ss.ffff".
// Nulls are blank fields (dBase) or all-zero bytes (Paradox), which both read back as null.
// Paradox: texts -> alpha (at most 255), Smallint/Word -> short, Integer -> long,
// Largeint -> BCD, exact numbers -> BCD, Float -> number, Currency -> currency, Date, Time,
// DateTime -> timestamp, Boolean -> logical. Other types (memos, blobs) throw.
// A value the field cannot hold (a text longer than the field in the code page, a character
// the code page lacks, a number too wide) throws EngineError naming the row (from 1) and field;
// nothing is ever cut or replaced.
void writeFileTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                    const FileTableWriteOptions& options = {});
// The same for an open query's rows.
void writeFileTable(const QString& path, const Query& query, const FileTableWriteOptions& options = {});

// A new table file (.dbf or .db) written as writeFileTable writes it, one block of rows after the
// other, so that a result read in chunks is never held whole. The first block decides what the
// rows decide in writeFileTable: text fields without a size get the width of its longest value,
// dBase floating-point fields the decimals its values need (a later value that needs more is
// refused, naming its row). commit() puts the table in place; without it the target stays.
class FileTableAppender {
public:
    FileTableAppender(const QString& path, const std::vector<FieldDef>& fields,
                      const FileTableWriteOptions& options = {});
    ~FileTableAppender();
    FileTableAppender(const FileTableAppender&) = delete;
    FileTableAppender& operator=(const FileTableAppender&) = delete;

    void append(const ResultStore& rows);
    void commit();

private:
    struct Writers;
    QString m_path;
    std::unique_ptr<Writers> m_writers;
};
