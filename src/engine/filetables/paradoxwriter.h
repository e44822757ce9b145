#pragma once

#include "engine/filetable.h"
#include "engine/filetables/replacefiles.h"

#include <memory>

namespace filetables {

// A new Paradox table written a block of rows at a time into temporary files for path; the first
// block fixes the structure (see writeFileTable). finish() hands over the finished files.
class ParadoxAppender {
public:
    ParadoxAppender(const QString& path, const std::vector<FieldDef>& fields, const QString& codePage,
                    const FileTableLayout* layout);
    ~ParadoxAppender();
    // The rows in their order, or in the given order of their row numbers.
    void append(const ResultStore& rows, const std::vector<qsizetype>* order = nullptr);
    FileMoves finish();

private:
    struct Open;
    void start(const ResultStore& rows);

    QString m_path;
    std::vector<FieldDef> m_fields;
    QString m_codePage;
    const FileTableLayout* m_layout;
    int m_keyFields = 0;
    qint64 m_rows = 0;
    std::unique_ptr<Open> m_open;
};

// Writes rows as a Paradox table (and, keyed, its primary index) into temporary files for path
// (see writeFileTable).
FileMoves writeParadoxTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                            const QString& codePage, const FileTableLayout* layout);

} // namespace filetables
