#include "common/writecheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString systemReason(int err) {
    if (err == 0)
        return {};
    const QString text = QString::fromLocal8Bit(std::strerror(err));
    const char* name = strerrorname_np(err);
    return name ? QStringLiteral("%1 (%2)").arg(text, QString::fromLatin1(name)) : text;
}

QString writeProblem(const QString& path) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(folderName.constData(), &st) != 0)
        return QStringLiteral("the folder %1 cannot be used: %2").arg(folder, systemReason(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (target.isDir())
        return systemReason(EISDIR);
    // The exports write a new file beside the target and move it over the target, so the
    // folder must take a new file; trying it gives the system's own reason (EACCES, EROFS ...).
    QByteArray probe = folderName + "/.velmor-write-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return systemReason(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}
