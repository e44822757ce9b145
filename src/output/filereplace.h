#pragma once

#include <QString>

// A file written under a temporary name in the target's folder and moved over the target only
// when it is complete, so a failed export leaves the old file as it was. Without commit() the
// temporary file is removed.
class FileReplacement {
public:
    // Throws AppError naming the folder when no file can be created there.
    explicit FileReplacement(const QString& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const QString& tempPath() const { return m_temp; }
    const QString& target() const { return m_target; }
    // Moves the temporary file over the target. Throws AppError when that fails.
    void commit();

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};
