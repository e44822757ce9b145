#pragma once

// Writing a table without ever leaving its target half written: every file goes to a temporary
// file next to its target first, and is moved over the target only when all were written.

#include <QString>
#include <utility>
#include <vector>

namespace filetables {

// A temporary file next to the target, removed again unless released as finished.
class TempTable {
public:
    TempTable(const QString& target, const QString& extension);
    ~TempTable();
    TempTable(const TempTable&) = delete;
    TempTable& operator=(const TempTable&) = delete;

    const QString& path() const { return m_path; }
    // The finished file, to be moved over the target; no longer removed by this object.
    std::pair<QString, QString> release();

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};

// Finished temporary file -> target (an empty temporary file: remove the target).
using FileMoves = std::vector<std::pair<QString, QString>>;

} // namespace filetables
