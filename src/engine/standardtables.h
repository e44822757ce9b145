#pragma once

#include "engine/driver.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"

#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <variant>
#include <vector>

// The rows of the folder's tables as the STANDARD driver keeps them between reading a table file
// and writing it back, and what the connection, its statements and its virtual tables share.
namespace standardsql {

// One value of a table row, as the result store keeps it: integers (also scaled decimals,
// dates and times), doubles, or bytes (UTF-8 text, binary).
using Cell = std::variant<std::monostate, int64_t, double, std::string>;
using Row = std::vector<Cell>;
using Rows = std::map<int64_t, Row>; // by rowid, in file order

int64_t pow10(int n);
bool scaledDecimal(const FieldDef& f);
// Exact decimals wider than an integer holds, kept as their text (Paradox BCD fields).
bool isWideDecimal(const FieldDef& f);

struct TableData;
class StandardStatement;

// What the connection and its virtual tables share.
struct Link {
    sqlite3* db = nullptr;
    QString folder;
    QHash<QString, std::shared_ptr<TableData>> tables; // by lower-case table name
    QHash<QString, EngineError> unreadable;            // tables left out at connect
    std::optional<EngineError> pending;                // raised inside a callback of SQLite
    std::vector<StandardStatement*> statements;
};

// What identifies the state of a table file: its inode, size and modification time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path);
// The checksum of the file's bytes as they are now; 0 when it cannot be read.
quint64 currentChecksum(const QString& path);

struct TableData {
    QString name;
    QString path;
    FileStamp stamp;      // the file as it was read or last written here
    quint64 checksum = 0; // of its bytes then: a change in place may keep size and time
    bool loaded = false;  // the rows are read
    std::vector<FieldDef> fields;
    FileTableLayout layout; // the file's own structure, written back with the rows
    Rows rows;
    int64_t nextRowid = 1;
    int64_t lastAutoIncrement = 0;
    bool dirty = false;
    // What the transaction changed, oldest first, to put back on rollback: each changed row as
    // it was before (nullopt: it did not exist). Savepoints are positions in it.
    struct Undo {
        int64_t rowid;
        std::optional<Row> before;
    };
    std::vector<Undo> journal;
    std::vector<std::pair<int, size_t>> savepoints; // statement and named savepoints
    std::optional<PreparedFileTable> prepared;      // written, waiting for the commit to move it in place
    // The keys of a keyed table and their rows; rebuilt after the rows were put back.
    std::unordered_map<std::string, int64_t> keys;
    bool keysValid = false;
};

// Notes the row rowid as it is now in the journal, before the transaction changes it.
void remember(TableData& t, int64_t rowid);
// Puts back what the journal holds beyond mark.
void undoTo(TableData& t, size_t mark);
// A row's key (its first n cells) as bytes that are equal exactly when the keys are.
std::string keyOf(const Row& row, int n);
// Reads the table's rows on its first use. Throws EngineError when the file cannot be read or no
// longer has the fields the connection knows.
void ensureRows(TableData& t);
// Takes the key of the row rowid out of the keys (the row is being deleted or changed).
void forgetKey(TableData& t, int64_t rowid);
// Builds the keys of a keyed table unless they are valid.
void ensureKeys(TableData& t);
// Writes the rows into a temporary file beside the table, with the file's own structure.
PreparedFileTable prepareWriteBack(const TableData& t);

} // namespace standardsql
