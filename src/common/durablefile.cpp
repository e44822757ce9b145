#include "common/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace durable {
namespace {

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

int openForSync(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

QString syncFile(const QString& path) {
    // Read-only is enough: fsync flushes the file, not the descriptor, and a file without write
    // rights for us can still be synced.
    const int fd = openForSync(path, O_RDONLY);
    if (fd < 0)
        return systemText(errno);
    const int rc = ::fdatasync(fd);
    const int err = errno;
    ::close(fd);
    return rc == 0 ? QString() : systemText(err);
}

QString syncFolder(const QString& folder) {
    const int fd = openForSync(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return systemText(errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems (certain network and FUSE mounts) cannot sync a folder at all; there is
    // nothing more to be done there, and the file itself is already on the disk.
    if (rc != 0 && err != EINVAL && err != ENOTSUP && err != EROFS)
        return systemText(err);
    return QString();
}

QString syncFoldersOf(const QStringList& paths) {
    QSet<QString> done;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (done.contains(folder))
            continue;
        done.insert(folder);
        const QString reason = syncFolder(folder);
        if (!reason.isEmpty())
            return reason;
    }
    return QString();
}

Outcome replaceFile(const QString& from, const QString& to) {
    QString reason = syncFile(from);
    if (!reason.isEmpty())
        return {Failure::SyncFile, reason};
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return {Failure::Rename, systemText(errno)};
    reason = syncFoldersOf({to});
    if (!reason.isEmpty())
        return {Failure::SyncFolder, reason};
    return {};
}

QString describeFailure(const Outcome& outcome, const QString& target) {
    const QString name = QDir::toNativeSeparators(target);
    if (outcome.failure == Failure::SyncFolder)
        return QStringLiteral(
                   "%1 was written, but its folder could not be saved to disk (%2): the new file may be "
                   "lost if the power fails.")
            .arg(name, outcome.reason);
    return QStringLiteral("Cannot write %1: %2").arg(name, outcome.reason);
}

} // namespace durable
