/*
 * Reserves a unique name for a temporary file in the target's own folder and removes that file
 * again unless release() was called. Nothing is moved here: release() returns the pair of paths
 * for the caller to move.
 */
#include "engine/filetables/replacefiles.h"

#include "engine/errormap.h"
#include "engine/fileerror.h"
#include "engine/filetables/tablefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace filetables {

TempTable::TempTable(const QString& target, const QString& extension) : m_target(target) {
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        throw FileError(
            QStringLiteral("Cannot create %1: the folder does not exist.").arg(nativePath(target)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For example, target /d/orders.db, extension db and random number 0x1a2b give
        // /d/~orders-00001a2b.db.
        const QString candidate = QStringLiteral("%1/~%2-%3.%4")
                                      .arg(dir, info.completeBaseName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                      .arg(extension);
        if (!QFileInfo::exists(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw FileError(QStringLiteral("Cannot write %1: no temporary file name is free in its folder.")
                        .arg(nativePath(target)));
}

TempTable::~TempTable() {
    // After release() the file belongs to the caller, so an exception before that point leaves no
    // temporary file behind.
    if (!m_committed && !m_path.isEmpty())
        QFile::remove(m_path);
}

std::pair<QString, QString> TempTable::release() {
    m_committed = true;
    return {m_path, m_target};
}

} // namespace filetables
