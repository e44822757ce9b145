#pragma once

#include "engine/filetable.h"
#include "engine/filetables/dbasevalues.h"
#include "engine/filetables/replacefiles.h"
#include "engine/filetables/tablefiles.h"

#include <memory>

class QTextCodec;

namespace filetables {

// A new dBase III table written a block of rows at a time into a temporary file for path; the
// first block fixes the structure (see writeFileTable). finish() hands over the finished file.
class DbaseAppender {
public:
    DbaseAppender(const QString& path, const std::vector<FieldDef>& fields, const QString& codePage,
                  const FileTableLayout* layout);
    ~DbaseAppender();
    void append(const ResultStore& rows);
    FileMoves finish();

private:
    void start(const ResultStore& rows);
    void put(const char* data, size_t size);

    QString m_path;
    std::vector<FieldDef> m_fields;
    QString m_codePage;
    const FileTableLayout* m_layout;
    QTextCodec* m_codec;
    DbfValueWriter m_values;
    std::vector<DbfTarget> m_targets;
    int m_recordLength = 0;
    std::unique_ptr<TempTable> m_temp;
    FilePtr m_out;
    QByteArray m_record;
    qint64 m_rows = 0;
};

// Writes rows as a dBase III table into a temporary file for path (see writeFileTable).
FileMoves writeDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                     const QString& codePage, const FileTableLayout* layout);

} // namespace filetables
