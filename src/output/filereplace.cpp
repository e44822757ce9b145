#include "output/filereplace.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

FileReplacement::FileReplacement(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(m_target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw AppError(QStringLiteral("Cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(m_target), temp.errorString()));
    m_temp = temp.fileName();
    temp.close();
}

FileReplacement::~FileReplacement() {
    if (!m_committed && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

void FileReplacement::commit() {
    // rename() replaces the target in one step: there is never a moment without a file.
    // A temporary file gets owner-only rights; the export keeps the rights of the file it
    // replaces, or gets those of an ordinary file.
    const QFile::Permissions rights =
        QFile::exists(m_target) ? QFile::permissions(m_target)
                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(m_temp, rights);
    const QByteArray from = QFile::encodeName(m_temp);
    const QByteArray to = QFile::encodeName(m_target);
    if (std::rename(from.constData(), to.constData()) != 0)
        throw AppError(
            QStringLiteral("Cannot write %1: %2")
                .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(std::strerror(errno))));
    m_committed = true;
}
