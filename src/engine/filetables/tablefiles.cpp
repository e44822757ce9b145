/*
 * Holds the helpers shared by the table file readers and writers: errors that name the file, the
 * lookup of a table's companion files, whole-file reading and strict decimal parsing. A reader
 * gets its companion files through the function from familyOnDisk, which finds the name with
 * familyFile and the bytes with readWholeFile. Failures are thrown, except in parseScaled, which
 * returns false, and openFile, which returns an empty pointer.
 */
#include "engine/filetables/tablefiles.h"

#include "engine/errormap.h"
#include "engine/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace filetables {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void throwInvalid(const QString& path, const QString& reason) {
    throw engineError(EngineCondition::InvalidFile, 0,
                      QStringLiteral("%1 is not a valid table file: %2.").arg(nativePath(path), reason));
}

void throwValue(const QString& path, qsizetype row, const QString& field, const QString& reason) {
    // Rows are counted from zero inside the program and from one in the message.
    throw engineError(EngineCondition::RequiredValue, 0,
                      QStringLiteral("Cannot write row %1, field %2 into %3: %4.")
                          .arg(row + 1)
                          .arg(field, nativePath(path), reason));
}

void throwStructure(const QString& path, const QString& field, const QString& reason) {
    throw engineError(EngineCondition::InvalidParameter, 0,
                      QStringLiteral("Cannot create %1: field %2 %3.").arg(nativePath(path), field, reason));
}

void throwCannotWrite(const QString& path, const QString& reason) {
    throw engineError(EngineCondition::InvalidParameter, 0,
                      QStringLiteral("Cannot write %1: %2.").arg(nativePath(path), reason));
}

void throwWriteFailed(const QString& path, const QString& reason) {
    throw FileError(QStringLiteral("Cannot write %1: %2.").arg(nativePath(path), reason));
}

TableKind kindOf(const QString& path, bool forWriting) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dbf"))
        return TableKind::DBase;
    if (suffix == QLatin1String("db"))
        return TableKind::Paradox;
    const QString msg =
        QStringLiteral("%1 is not a dBase (.dbf) or Paradox (.db) table file.").arg(nativePath(path));
    throw engineError(forWriting ? EngineCondition::InvalidParameter : EngineCondition::InvalidFile, 0, msg);
}

QString familyFile(const QString& tablePath, const QString& ext) {
    const QFileInfo info(tablePath);
    const QDir dir = info.absoluteDir();
    // QDir's name filter ignores letter case, so ORDERS.MB is found for the extension mb. The
    // exact comparison of the base name then turns away orders.mb, which would belong to another
    // table.
    for (const QString& name : dir.entryList({info.completeBaseName() + QLatin1Char('.') + ext}, QDir::Files))
        if (QFileInfo(name).completeBaseName() == info.completeBaseName())
            return dir.filePath(name);
    // The new name follows the table's own suffix: ORDERS.DB with mb gives ORDERS.MB. A mixed-case
    // suffix such as Db counts as lower case.
    const bool upper = info.suffix() == info.suffix().toUpper();
    return dir.filePath(info.completeBaseName() + QLatin1Char('.') + (upper ? ext.toUpper() : ext.toLower()));
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwInvalid(path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    if (size > std::numeric_limits<qsizetype>::max() / 2)
        throwInvalid(path, QStringLiteral("it is too large"));
    QByteArray data = file.readAll();
    // A read error midway yields fewer bytes than the size, and a truncated table must not reach a
    // reader.
    if (data.size() != size)
        throwInvalid(path, QStringLiteral("it cannot be read whole (%1)").arg(file.errorString()));
    return data;
}

std::function<FamilyFile(const QString&)> familyOnDisk(const QString& tablePath) {
    // The path is captured by value, as the function may outlive the caller's string.
    return [tablePath](const QString& ext) {
        FamilyFile f;
        f.path = familyFile(tablePath, ext);
        // A missing file leaves data unset, which differs from a file that is there but empty.
        if (QFileInfo(f.path).isFile())
            f.data = readWholeFile(f.path);
        return f;
    };
}

// Collects the digits as one integer and counts the decimals taken. With scale 2, "-12.5" gives
// 125 after one decimal, is padded to 1250 and ends as -1250. out is written only on success.
bool parseScaled(std::string_view s, int scale, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    __int128 v = 0;
    int digits = 0;
    // Checked after each step, so the 128-bit value never gets near its own limit. The sign is
    // applied later, so the lowest int64 value is refused.
    const auto tooWide = [&] { return v > std::numeric_limits<int64_t>::max(); };
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        v = v * 10 + (s[i] - '0');
        if (tooWide())
            return false;
    }
    int frac = 0;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
            // With scale 1, "1.500" gives 15, while "1.55" is refused rather than rounded.
            if (frac < scale) {
                v = v * 10 + (s[i] - '0');
                ++frac;
                if (tooWide())
                    return false;
            } else if (s[i] != '0') {
                return false;
            }
        }
    }
    // Refuses trailing characters, and text without a digit such as "-" or ".".
    if (i != s.size() || digits == 0)
        return false;
    for (; frac < scale; ++frac) {
        v *= 10;
        if (tooWide())
            return false;
    }
    if (negative)
        v = -v;
    out = int64_t(v);
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// True for empty text.
bool allOf(std::string_view s, char c) {
    for (char x : s)
        if (x != c)
            return false;
    return true;
}

bool allZero(const char* data, int size) {
    for (int i = 0; i < size; ++i)
        if (data[i])
            return false;
    return true;
}

FilePtr openFile(const QString& path, const char* mode) {
    return FilePtr(std::fopen(QFile::encodeName(path).constData(), mode));
}

} // namespace filetables
