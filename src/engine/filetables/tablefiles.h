#pragma once

// What the readers and writers of table files share: error texts that name the file, the
// file's family (memo files, indexes), little-endian numbers and plain decimal text.

#include "engine/driver.h"
#include "engine/field.h"
#include "engine/filetable.h"
#include "engine/resultstore.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace filetables {

QString nativePath(const QString& path);

[[noreturn]] void throwInvalid(const QString& path, const QString& reason);
[[noreturn]] void throwValue(const QString& path, qsizetype row, const QString& field, const QString& reason);
[[noreturn]] void throwStructure(const QString& path, const QString& field, const QString& reason);
// A table the file cannot be (a field too wide, too many rows for the format): the job's fault.
[[noreturn]] void throwCannotWrite(const QString& path, const QString& reason);
// The system refused a write (a full disk, a read-only folder): the file's fault, not the job's,
// so it is a FileError, which the command line tells from a refused value.
[[noreturn]] void throwWriteFailed(const QString& path, const QString& reason);

enum class TableKind { DBase, Paradox };
// The kind of table by the file's extension; throws for any other extension.
TableKind kindOf(const QString& path, bool forWriting);

// The file of a table's family with the extension ext: the one that is there in whatever letter
// case, else one with the table file's own case.
QString familyFile(const QString& tablePath, const QString& ext);

// A file of a table's family as a reader gets it: its bytes, or none when it is missing.
struct FamilyFile {
    QString path;
    std::optional<QByteArray> data;
};

// A table file's bytes as read, and how to get the other files of its family (memo files).
// Readers work on bytes only, so that they can be given any bytes at all.
struct TableBytes {
    QString path; // for messages
    QByteArray data;
    std::function<FamilyFile(const QString& ext)> family;
};

// The whole file, or throws InvalidFile naming it.
QByteArray readWholeFile(const QString& path);
// The family lookup that reads the files next to path from disk.
std::function<FamilyFile(const QString&)> familyOnDisk(const QString& tablePath);

// What a reader makes of a table file.
struct TableContents {
    QString codePage;
    std::vector<FieldDef> fields;
    ResultStore store;
    FileTableLayout layout;
};

inline uint16_t le16(const char* p) {
    return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
}
inline uint32_t le32(const char* p) {
    return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
}
inline uint16_t be16(const char* p) {
    return uint16_t((uint8_t(p[0]) << 8) | uint8_t(p[1]));
}
inline uint32_t be32(const char* p) {
    return (uint32_t(be16(p)) << 16) | be16(p + 2);
}
inline uint64_t be64(const char* p) {
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}

// Plain decimal text ("-12.5", "7", ".25") as an integer scaled by 10^scale. False for anything
// else, for digits beyond the scale that are not zero, and for values beyond int64.
bool parseScaled(std::string_view s, int scale, int64_t& out);
// Without leading and trailing blanks and NULs.
std::string_view trimmed(std::string_view s);
bool allOf(std::string_view s, char c);
bool allZero(const char* data, int size);

struct FileCloser {
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
FilePtr openFile(const QString& path, const char* mode);

} // namespace filetables
