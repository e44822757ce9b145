/*
 * Builds the new memo file as one growing byte array and hands it back whole, without touching the
 * disk. The constructor settles the block size that all later arithmetic rests on, offer() fills a
 * pool of old blocks keyed by their content, and store() draws on that pool before it appends
 * anything. An offer therefore has to come before the store() that should profit from it. finish()
 * comes last, because it pads the data and writes the block count into the header.
 */
#include "engine/filetables/foxmemo.h"

#include "engine/filetables/tablefiles.h"

#include <limits>

namespace filetables {
namespace {

constexpr int kHeaderSize = 512;

void putBe32(char* p, uint32_t v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

} // namespace

FoxMemoFile::FoxMemoFile(const QString& path, const QByteArray* old) : m_path(path) {
    // Old bytes shorter than a header count as no old file: they are dropped and the default block
    // size stays.
    if (old && old->size() >= kHeaderSize) {
        const int size = (uint8_t((*old)[6]) << 8) | uint8_t((*old)[7]);
        if (size < 1)
            throwCannotWrite(path, QStringLiteral("its memo block size %1 is impossible").arg(size));
        m_blockSize = size;
        // New memos go behind every byte of the file: the header's next free block is not
        // trusted beyond what the file holds, nor to leave alone what lies behind it.
        m_data = *old;
    } else {
        m_data = QByteArray(kHeaderSize, '\0');
        m_data[6] = char(m_blockSize >> 8);
        m_data[7] = char(m_blockSize & 0xFF);
    }
    // The header fills the first blocks.
    if (m_data.size() < kHeaderSize)
        m_data.append(QByteArray(kHeaderSize - m_data.size(), '\0'));
}

void FoxMemoFile::offer(const QByteArray& bytes, uint32_t block) {
    m_offered[bytes].push_back(block);
}

uint32_t FoxMemoFile::store(const QByteArray& bytes, uint32_t type) {
    const auto offered = m_offered.find(bytes);
    if (offered != m_offered.end() && !offered->empty()) {
        const uint32_t block = offered->back();
        offered->pop_back();
        return block;
    }
    // A memo starts on a block boundary; the outer modulo gives 0 when the data already ends on
    // one. With 64-byte blocks and 522 bytes, the padding is 54 and the block number 576 / 64 = 9.
    const qint64 padding = (m_blockSize - m_data.size() % m_blockSize) % m_blockSize;
    const qint64 block = (m_data.size() + padding) / m_blockSize;
    // Checked before the first append, so a throw leaves the data as it was.
    if (block > std::numeric_limits<uint32_t>::max() ||
        m_data.size() + padding + 8 + bytes.size() > std::numeric_limits<qsizetype>::max() / 2)
        throwCannotWrite(m_path,
                         QStringLiteral("the memo file would grow beyond what its block numbers reach"));
    m_data.append(QByteArray(padding, '\0'));
    char head[8];
    putBe32(head, type);
    putBe32(head + 4, uint32_t(bytes.size()));
    m_data.append(head, 8);
    m_data.append(bytes);
    return uint32_t(block);
}

const QByteArray& FoxMemoFile::finish() {
    // Filling up the last block makes the division below exact, so the number names the first
    // block behind all memos.
    const qint64 padding = (m_blockSize - m_data.size() % m_blockSize) % m_blockSize;
    m_data.append(QByteArray(padding, '\0'));
    const qint64 nextFree = m_data.size() / m_blockSize;
    if (nextFree > std::numeric_limits<uint32_t>::max())
        throwCannotWrite(m_path,
                         QStringLiteral("the memo file would grow beyond what its block numbers reach"));
    putBe32(m_data.data(), uint32_t(nextFree));
    return m_data;
}

} // namespace filetables
