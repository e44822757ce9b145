/*
 * Reads dBase and Paradox table files into memory and writes them back by way of temporary files.
 * Reading takes the whole file, hands the bytes to the reader for its kind and takes over the
 * result when that has succeeded. Writing checks the fields against the rows and the layout, picks
 * the code page and lets the format's writer produce a list of moves from temporary to target
 * names. PreparedFileTable owns those temporary files until commit renames them into place or
 * discard deletes them. FileTableAppender ends in the same commit, but takes its rows in blocks.
 */
#include "engine/filetable.h"

#include "common/durablefile.h"
#include "engine/errormap.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/dbasereader.h"
#include "engine/filetables/dbasewriter.h"
#include "engine/filetables/paradoxreader.h"
#include "engine/filetables/paradoxwriter.h"
#include "engine/filetables/tablefiles.h"
#include "engine/query.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace filetables;

FileTable::FileTable() = default;
FileTable::~FileTable() = default;
// Fields made by createFields hold the address of this object's store, so they do not follow the
// table when it is moved.
FileTable::FileTable(FileTable&&) noexcept = default;
FileTable& FileTable::operator=(FileTable&&) noexcept = default;

void FileTable::close() {
    m_open = false;
    m_layout = {};
    m_fields.clear();
    m_store.clear();
    m_path.clear();
    m_codePage.clear();
    m_checksum = 0;
}

void FileTable::open(const QString& path) {
    load(path, true);
}

void FileTable::readStructure(const QString& path) {
    load(path, false);
}

// Closes first and fills the members after the reader has returned, with m_open set last. An
// exception on the way therefore leaves a closed, empty table, not a mix of the old file and the
// new one.
void FileTable::load(const QString& path, bool withRows) {
    close();
    const QFileInfo info(path);
    if (!info.exists())
        throw engineError(EngineCondition::MissingFileTable, 0,
                          QStringLiteral("Table file %1 does not exist.").arg(nativePath(path)));
    if (!info.isFile())
        throwInvalid(path, QStringLiteral("it is not a file"));
    const TableKind kind = kindOf(path, false);
    const QString absolute = info.absoluteFilePath();
    TableBytes bytes{absolute, readWholeFile(absolute), familyOnDisk(absolute)};
    TableContents contents;
    if (kind == TableKind::DBase)
        readDbase(bytes, withRows, contents);
    else
        readParadox(bytes, withRows, contents);
    // Taken from the bytes read above, not from a second read, so a change made to the file in the
    // meantime cannot slip into the checksum.
    m_checksum = fileTableChecksum(bytes.data);
    m_codePage = std::move(contents.codePage);
    m_fields = std::move(contents.fields);
    m_store = std::move(contents.store);
    m_layout = std::move(contents.layout);
    m_path = absolute;
    m_open = true;
}

// The position in m_fields is also the column number in the store, so both must keep the same
// order.
std::vector<std::unique_ptr<Field>> FileTable::createFields(const qsizetype* currentRow) const {
    std::vector<std::unique_ptr<Field>> fields;
    for (size_t i = 0; i < m_fields.size(); ++i)
        fields.push_back(std::make_unique<Field>(m_fields[i], int(i), &m_store, currentRow));
    return fields;
}

// The fixed seed makes equal bytes give equal numbers on each call. Qt does not promise the same
// hash from one of its versions to the next, so the number is for comparing, not for storing in a
// file.
quint64 fileTableChecksum(QByteArrayView bytes) {
    return quint64(qHash(bytes, 0));
}

PreparedFileTable::~PreparedFileTable() {
    discard();
}

// The source's list is emptied so that its destructor cannot delete temporary files that now
// belong to this object.
PreparedFileTable::PreparedFileTable(PreparedFileTable&& other) noexcept : m_moves(std::move(other.m_moves)) {
    other.m_moves.clear();
}

PreparedFileTable& PreparedFileTable::operator=(PreparedFileTable&& other) noexcept {
    // Without this test, assigning an object to itself would delete its own temporary files in
    // discard.
    if (this != &other) {
        discard();
        m_moves = std::move(other.m_moves);
        other.m_moves.clear();
    }
    return *this;
}

// An empty temp marks a plain removal or a file that commit has already moved; neither leaves
// anything to delete. A second call finds an empty list and does nothing.
void PreparedFileTable::discard() {
    for (const Move& m : m_moves)
        if (!m.temp.isEmpty())
            QFile::remove(m.temp);
    m_moves.clear();
}

// Runs in three steps: sync the temporary files, rename them, sync the folders. A failure in the
// first step leaves the targets untouched; one during the renames keeps what was already moved,
// and the remaining temporary files go with discard or the destructor.
void PreparedFileTable::commit() {
    // Every new file is on the disk before the first rename: a power loss in between leaves the
    // old table, never an empty or partial new one.
    for (const Move& m : m_moves)
        if (!m.temp.isEmpty())
            if (const QString reason = durable::syncFile(m.temp); !reason.isEmpty())
                throw engineError(EngineCondition::InvalidParameter, 0,
                                  QStringLiteral("Cannot replace %1: %2.").arg(nativePath(m.target), reason));
    // Collected beforehand because the loop clears each finished entry's names, while the folder
    // sync still needs them.
    QStringList targets;
    for (const Move& m : m_moves)
        targets << m.target;
    // The table file first: an index that could not be moved is the smaller harm.
    for (size_t i = 0; i < m_moves.size(); ++i) {
        Move& m = m_moves[i];
        const QByteArray target = QFile::encodeName(m.target);
        // An empty temp asks for the target to be removed, and a target that is not there (ENOENT)
        // already meets that. Otherwise the rename puts the new file in the old one's place.
        const bool ok = m.temp.isEmpty()
                            ? (std::remove(target.constData()) == 0 || errno == ENOENT)
                            : std::rename(QFile::encodeName(m.temp).constData(), target.constData()) == 0;
        if (!ok) {
            // errno is turned into text before the folder sync, whose own system calls could
            // overwrite it.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            // The files already moved stay moved; make that hold too.
            durable::syncFoldersOf(targets);
            throw engineError(EngineCondition::InvalidParameter, 0,
                              QStringLiteral("Cannot replace %1: %2.").arg(nativePath(m.target), reason));
        }
        // Marks the entry as done, so that a later failure does not make discard look for a
        // temporary file that has been renamed.
        m.temp.clear();
        m.target.clear();
    }
    m_moves.clear();
    // The renames themselves reach the disk only with the folder.
    if (const QString reason = durable::syncFoldersOf(targets); !reason.isEmpty())
        throw engineError(EngineCondition::InvalidParameter, 0,
                          durable::describeFailure({durable::Failure::SyncFolder, reason}, targets.first()));
}

PreparedFileTable prepareFileTable(const QString& path, const std::vector<FieldDef>& fields,
                                   const ResultStore& rows, const FileTableWriteOptions& options) {
    const TableKind kind = kindOf(path, true);
    if (fields.empty())
        throwCannotWrite(path, QStringLiteral("the data set has no fields"));
    if (rows.columnCount() != int(fields.size()))
        throwCannotWrite(path, QStringLiteral("the rows do not match the fields"));
    // A layout describes its columns by position, so it needs one for each field and must be of
    // the same format: a layout with five columns is refused for six fields, and one read from a
    // .dbf cannot serve a .db.
    const FileTableLayout* layout = options.layout;
    if (layout &&
        (layout->columns.size() != fields.size() || layout->paradox != (kind == TableKind::Paradox)))
        throwCannotWrite(path, QStringLiteral("the fields do not match the table's own"));
    if (layout && !layout->readOnlyReason.isEmpty())
        throwCannotWrite(path, layout->readOnlyReason);
    // With a layout the code page comes from the old file's header and options.codePage is not
    // looked at.
    const QString codePage = layout ? (layout->paradox ? codePageForParadox(layout->paradoxCodePage)
                                                       : codePageForLdid(uint8_t(layout->languageByte)))
                                    : normalizedCodePage(options.codePage);
    // An absolute path keeps the target independent of a later change of the working directory.
    const QString target = QFileInfo(path).absoluteFilePath();
    const FileMoves moves = kind == TableKind::DBase
                                ? writeDbase(target, fields, rows, codePage, layout)
                                : writeParadoxTable(target, fields, rows, codePage, layout);
    return makePrepared(moves);
}

// The result owns the temporary files from here on: dropping it without commit deletes them.
PreparedFileTable makePrepared(const filetables::FileMoves& moves) {
    PreparedFileTable prepared;
    for (const auto& [temp, to] : moves)
        prepared.m_moves.push_back({temp, to});
    return prepared;
}

// If commit throws, the temporary object is destroyed on the way out and removes the files not yet
// moved.
void writeFileTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                    const FileTableWriteOptions& options) {
    prepareFileTable(path, fields, rows, options).commit();
}

// The constructor sets exactly one of the two; append and commit test dbase and otherwise use
// paradox.
struct FileTableAppender::Writers {
    std::unique_ptr<DbaseAppender> dbase;
    std::unique_ptr<ParadoxAppender> paradox;
};

FileTableAppender::FileTableAppender(const QString& path, const std::vector<FieldDef>& fields,
                                     const FileTableWriteOptions& options)
    : m_path(QFileInfo(path).absoluteFilePath()), m_writers(std::make_unique<Writers>()) {
    // Of the options just the code page is used here; a layout in them has no effect.
    const TableKind kind = kindOf(path, true);
    if (fields.empty())
        throwCannotWrite(path, QStringLiteral("the data set has no fields"));
    const QString codePage = normalizedCodePage(options.codePage);
    if (kind == TableKind::DBase)
        m_writers->dbase = std::make_unique<DbaseAppender>(m_path, fields, codePage, nullptr);
    else
        m_writers->paradox = std::make_unique<ParadoxAppender>(m_path, fields, codePage, nullptr);
}

// Defined here, where Writers is a complete type, because unique_ptr needs that to delete it.
FileTableAppender::~FileTableAppender() = default;

void FileTableAppender::append(const ResultStore& rows) {
    if (m_writers->dbase)
        m_writers->dbase->append(rows);
    else
        m_writers->paradox->append(rows);
}

void FileTableAppender::commit() {
    const FileMoves moves = m_writers->dbase ? m_writers->dbase->finish() : m_writers->paradox->finish();
    PreparedFileTable prepared = makePrepared(moves);
    prepared.commit();
}

void writeFileTable(const QString& path, const Query& query, const FileTableWriteOptions& options) {
    std::vector<FieldDef> fields;
    for (int i = 0; i < query.fieldCount(); ++i)
        fields.push_back(query.field(i)->def());
    writeFileTable(path, fields, query.store(), options);
}
