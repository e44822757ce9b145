#pragma once

// Writing the memos of a FoxPro table (.fpt). The new memo file starts with every byte of the old
// one, so that the old table file still reads right beside it (whichever of the two files is
// replaced first), and memos are added behind them. A memo whose bytes an old block already holds
// takes that block again instead of a new one, each old block at most once: writing a table back
// does not make its memo file grow by the memos that did not change, and no two records ever
// come to share a block (FoxPro overwrites a block in place when a changed memo fits it).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace filetables {

class FoxMemoFile {
public:
    // The memo file's bytes as they are, or none for a new file (blocks of 64 bytes).
    FoxMemoFile(const QString& path, const QByteArray* old);

    int blockSize() const { return m_blockSize; }
    // An old block holding bytes (as its field reads them) that one memo may take again.
    void offer(const QByteArray& bytes, uint32_t block);
    // The block that holds bytes from now on: an offered one, or a new one behind the others.
    // type: 0 picture, 1 text or any other memo. Throws when the file would outgrow its block numbers.
    uint32_t store(const QByteArray& bytes, uint32_t type);
    // The whole file, its header's next free block set.
    const QByteArray& finish();

private:
    QString m_path;
    QByteArray m_data;
    int m_blockSize = 64;
    QHash<QByteArray, std::vector<uint32_t>> m_offered;
};

} // namespace filetables
