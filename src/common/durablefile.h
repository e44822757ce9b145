#pragma once

// Replacing a file so that a power loss leaves either the old or the new file, never an empty or
// partial one: the new file's data reaches the disk before the rename, and the folder's entry for
// it after. Without the first sync a journalling file system may commit the rename before the
// data; without the second the rename itself may be lost.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace durable {

// Each returns an empty string on success, otherwise the system's reason.
QString syncFile(const QString& path);
QString syncFolder(const QString& folder);
// The folders of all the paths, each synced once.
QString syncFoldersOf(const QStringList& paths);

// Where replacing a file stopped: before the rename nothing changed; after it the new file is in
// place but may not survive a power loss.
enum class Failure { None, SyncFile, Rename, SyncFolder };

struct Outcome {
    Failure failure = Failure::None;
    QString reason;
    bool ok() const { return failure == Failure::None; }
    bool replaced() const { return failure == Failure::None || failure == Failure::SyncFolder; }
};

// Moves a finished file over the target: sync, rename, sync of the folder.
Outcome replaceFile(const QString& from, const QString& to);

// The message for a failed replace, "Cannot write <target>: <reason>" when the target was left as
// it was, and a note that the new file may not survive a power loss when it was replaced.
QString describeFailure(const Outcome& outcome, const QString& target);

} // namespace durable
