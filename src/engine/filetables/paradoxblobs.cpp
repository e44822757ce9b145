/*
 * Fetches memo and blob values from a file held in memory, testing the numbers the file gives
 * against its size before copying a value out. paradoxBlobRef() splits a record's field into its
 * leader, pointer and length, and the latter two are what read() takes. read() chooses by the
 * pointer's low byte between a block with one value and a shared block. A failed test ends in
 * bad(), which throws, so no partial value is returned.
 */
#include "engine/filetables/paradoxblobs.h"

#include "engine/errormap.h"

namespace filetables {

namespace {
constexpr qint64 kChunk = 4096;
constexpr uint8_t kSingleBlock = 2;
constexpr uint8_t kSharedBlock = 3;
constexpr int kSharedIndex = 12;   // where the index of a shared block starts
constexpr int kSharedEntries = 64; // 5 bytes each: place and length in 16-byte units, ...
} // namespace

ParadoxBlobRef paradoxBlobRef(const char* data, int width) {
    // The field's last 10 bytes are the pointer (4), the length (4) and 2 bytes not read here. A
    // field 20 wide has a leader of 10 bytes, its pointer at 10 and its length at 14. The width
    // must be at least 10, which paradoxWidth() ensures for these types.
    ParadoxBlobRef ref;
    ref.leader = data;
    ref.leaderSize = width - 10;
    ref.pointer = le32(data + width - 10);
    ref.length = le32(data + width - 6);
    return ref;
}

QByteArray ParadoxBlobFile::read(uint32_t pointer, uint32_t length) const {
    // Blocks start at multiples of 256, which frees the low byte for the index: 0x1203 means value
    // 3 of the block at 0x1200.
    const qint64 start = qint64(pointer & 0xFFFFFF00u);
    const int index = int(pointer & 0xFF);
    if (start == 0 || start + 9 > m_data.size())
        bad(QStringLiteral("a value at %1 is beyond its end (%2 bytes)").arg(start).arg(m_data.size()));
    return index == 0xFF ? readSingle(start, length) : readShared(start, index, length);
}

QByteArray ParadoxBlobFile::readSingle(qint64 start, uint32_t length) const {
    const char* block = m_data.constData() + start;
    if (uint8_t(block[0]) != kSingleBlock)
        bad(QStringLiteral("the block at %1 does not hold a value").arg(start));
    const qint64 chunks = le16(block + 1);
    const uint32_t stored = le32(block + 3);
    if (stored != length)
        bad(QStringLiteral("the value at %1 is %2 bytes long, its table says %3")
                .arg(start)
                .arg(stored)
                .arg(length));
    // The file may end with the value, before the end of its last chunk.
    if (chunks < 1 || 9 + qint64(length) > chunks * kChunk || start + 9 + qint64(length) > m_data.size())
        bad(QStringLiteral("the value at %1 runs past its block or the file").arg(start));
    return QByteArray(block + 9, qsizetype(length));
}

QByteArray ParadoxBlobFile::readShared(qint64 start, int index, uint32_t length) const {
    if (start + kSharedIndex + 5 * kSharedEntries > m_data.size())
        bad(QStringLiteral("the block at %1 is cut short").arg(start));
    const char* block = m_data.constData() + start;
    if (uint8_t(block[0]) != kSharedBlock)
        bad(QStringLiteral("the block at %1 does not hold small values").arg(start));
    if (index >= kSharedEntries)
        bad(QStringLiteral("value %1 of the block at %2 does not exist").arg(index).arg(start));
    const char* entry = block + kSharedIndex + 5 * index;
    // The index ends at 12 + 5 * 64 = 332, so the lowest place that passes the test below is 21,
    // which is byte 336.
    const qint64 place = qint64(uint8_t(entry[0])) * 16;
    const qint64 room = qint64(uint8_t(entry[1])) * 16;
    if (room == 0 || place < kSharedIndex + 5 * kSharedEntries || qint64(length) > room ||
        place + room > kChunk || start + place + qint64(length) > m_data.size())
        bad(QStringLiteral("value %1 of the block at %2 is not where its index says").arg(index).arg(start));
    return QByteArray(block + place, qsizetype(length));
}

void ParadoxBlobFile::bad(const QString& reason) const {
    throw engineError(EngineCondition::InvalidFile, 0,
                      QStringLiteral("%1 is not a valid memo file: %2.").arg(nativePath(m_path), reason));
}

} // namespace filetables
