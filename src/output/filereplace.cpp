#include "output/filereplace.h"

#include "common/durablefile.h"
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
    // rename() replaces the target in one step: there is never a moment without a file; the
    // syncs around it keep a power loss from leaving an empty one.
    // A temporary file gets owner-only rights; the export keeps the rights of the file it
    // replaces, or gets those of an ordinary file.
    const QFile::Permissions rights =
        QFile::exists(m_target) ? QFile::permissions(m_target)
                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(m_temp, rights);
    const durable::Outcome outcome = durable::replaceFile(m_temp, m_target);
    if (outcome.replaced())
        m_committed = true;
    if (!outcome.ok())
        throw AppError(durable::describeFailure(outcome, m_target));
}
