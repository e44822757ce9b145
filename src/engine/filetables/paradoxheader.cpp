/*
 * Turns the raw bytes of a Paradox table into a checked ParadoxHeader. The steps run in a fixed
 * order, each relying on the limits the earlier ones have tested: readFixedPart() takes the sizes,
 * version and key, readFields() lays out the columns, and readChain() follows the data blocks.
 * Decryption sits before readChain() because the links and record counts it reads lie inside the
 * encrypted blocks. A number that does not fit throws, so a returned header has passed all of
 * these tests.
 */
#include "engine/filetables/paradoxheader.h"

#include "engine/filetables/paradoxcrypt.h"

#include <QSet>

namespace filetables {

bool isParadoxBlob(int type) {
    return type == pxMemo || type == pxBlob || type == pxFmtMemo || type == pxOle || type == pxGraphic;
}

// The result 0 doubles as the refusal, which readFields() turns into an error. For most types the
// size in the header must equal the fixed width; only alpha, bytes and the blob types choose their
// own.
int paradoxWidth(int type, int size) {
    switch (type) {
    case pxAlpha:
    case pxBytes:
        return size >= 1 && size <= 255 ? size : 0;
    case pxShort:
        return size == 2 ? 2 : 0;
    case pxDate:
    case pxLong:
    case pxTime:
    case pxAutoInc:
        return size == 4 ? 4 : 0;
    case pxCurrency:
    case pxNumber:
    case pxTimestamp:
        return size == 8 ? 8 : 0;
    case pxLogical:
        return size == 1 ? 1 : 0;
    case pxBcd:
        return size <= 32 ? 17 : 0; // the header gives the digits after the point
    case pxMemo:
    case pxBlob:
    case pxFmtMemo:
    case pxOle:
    case pxGraphic:
        // The last 10 bytes hold the pointer part, so a size of 10 leaves no room for a leader and
        // 255 leaves 245 bytes.
        return size >= 10 && size <= 255 ? size : 0;
    default:
        return 0;
    }
}

namespace {

constexpr int kFixedHeader = 0x58;
constexpr uint32_t kNoEncryption = 0xFF00FF00; // what older tables hold where the key would be

void readFixedPart(const TableBytes& table, ParadoxHeader& h) {
    const QByteArray& data = table.data;
    // This covers the offsets read below up to 0x4D. Those at 0x5C and 0x6A lie further on and are
    // read only after the header length is known to reach 0x78.
    if (data.size() < kFixedHeader)
        throwInvalid(table.path, QStringLiteral("it is too short for a Paradox header"));
    const char* p = data.constData();
    h.recordSize = le16(p);
    h.headerSize = le16(p + 2);
    h.fileType = uint8_t(p[4]);
    const int maxTableSize = uint8_t(p[5]);
    h.records = le32(p + 6);
    h.fileBlocks = le16(p + 0x0C);
    h.firstBlock = le16(p + 0x0E);
    h.primaryKeyFields = le16(p + 0x23);
    h.sortOrder = uint8_t(p[0x29]);
    h.versionId = uint8_t(p[0x39]);
    h.autoIncrement = le32(p + 0x49);
    if (h.fileType != 0 && h.fileType != 2) // keyed and unkeyed tables; the rest are index files
        throwInvalid(table.path, QStringLiteral("it is not a Paradox table"));
    if (h.versionId < 3 || h.versionId > 12)
        throwInvalid(table.path, QStringLiteral("its Paradox version mark %1 is unknown").arg(h.versionId));
    if (maxTableSize < 1 || maxTableSize > 32)
        throwInvalid(table.path, QStringLiteral("its block size %1 KB is impossible").arg(maxTableSize));
    h.blockSize = maxTableSize * 1024;
    if (h.headerSize < kFixedHeader || h.headerSize > data.size())
        throwInvalid(table.path,
                     QStringLiteral("its header length %1 does not fit the file").arg(h.headerSize));
    const uint32_t key1 = le32(p + 0x25);
    // From version 5 on the key is read at 0x5C; older tables have it at 0x25, where one special
    // value stands for none. Either way 0 means unencrypted afterwards. The code page of an older
    // table stays 0.
    if (h.versionId >= 5) {
        if (h.headerSize < 0x78)
            throwInvalid(table.path,
                         QStringLiteral("its header length %1 does not fit its version").arg(h.headerSize));
        h.codePage = le16(p + 0x6A);
        h.encryption = le32(p + 0x5C);
    } else {
        h.encryption = key1 == kNoEncryption ? 0 : key1;
    }
}

void readFields(const TableBytes& table, ParadoxHeader& h) {
    const char* p = table.data.constData();
    const int numFields = le16(p + 0x21);
    if (numFields < 1 || numFields > 255)
        throwInvalid(table.path, QStringLiteral("its field count %1 is impossible").arg(numFields));
    if (h.primaryKeyFields > numFields)
        throwInvalid(table.path, QStringLiteral("its key of %1 fields is more than its %2 fields")
                                     .arg(h.primaryKeyFields)
                                     .arg(numFields));
    // In front of the names lie 2 bytes per field (type and size), 4 bytes, 4 more per field and
    // the table name. For 3 fields in version 7 the names start at 120 + 6 + 4 + 12 + 79 = 221.
    const int infoStart = h.versionId >= 5 ? 0x78 : 0x58;
    const int tableNameLength = h.versionId >= 12 ? 261 : 79;
    const int namesStart = infoStart + numFields * 2 + 4 + numFields * 4 + tableNameLength;
    // Each name takes at least its closing zero, hence one byte per field. The test also keeps the
    // type and size pairs read in the loop inside the header.
    if (namesStart + numFields > h.headerSize)
        throwInvalid(table.path,
                     QStringLiteral("its %1 field descriptions do not fit its header").arg(numFields));
    int offset = 0;
    int pos = namesStart;
    for (int i = 0; i < numFields; ++i) {
        ParadoxColumn c;
        c.type = uint8_t(p[infoStart + 2 * i]);
        c.size = uint8_t(p[infoStart + 2 * i + 1]);
        c.width = paradoxWidth(c.type, c.size);
        if (c.width == 0)
            throwInvalid(table.path,
                         QStringLiteral("field %1 has the unknown type 0x%2 or the impossible size %3")
                             .arg(i + 1)
                             .arg(c.type, 2, 16, QLatin1Char('0'))
                             .arg(c.size));
        // The names follow each other, each closed by a zero byte, so the end of one gives the
        // start of the next. A zero found behind the header does not count.
        const int end = int(table.data.indexOf('\0', pos));
        if (end < 0 || end >= h.headerSize)
            throwInvalid(table.path, QStringLiteral("the name of field %1 runs past the header").arg(i + 1));
        c.name = QByteArray(p + pos, end - pos);
        pos = end + 1;
        c.offset = offset;
        offset += c.width;
        h.columns.push_back(c);
    }
    // Widths of 10, 4 and 8 give the offsets 0, 10 and 14 and must meet a record size of 22. A
    // size of zero is refused because readChain() divides by it.
    if (h.recordSize != offset || h.recordSize == 0)
        throwInvalid(table.path, QStringLiteral("its record size %1 does not match its fields (%2 bytes)")
                                     .arg(h.recordSize)
                                     .arg(offset));
    // A block starts with 6 bytes of its own; the rest must hold at least one record.
    if (h.recordSize > h.blockSize - 6)
        throwInvalid(table.path, QStringLiteral("its records do not fit its blocks"));
}

// Walks the data blocks from the first one and counts their records. Paradox counts a last
// block that the file holds only in part (the file ends where its last record does).
void readChain(const TableBytes& table, ParadoxHeader& h) {
    const qint64 fileSize = h.data.size();
    // Rounded up, so that a block cut short counts: a file of 7000 bytes with a header of 2048 and
    // blocks of 4096 has 4952 bytes of data and thus 2 blocks.
    const qint64 blocksInFile = (fileSize - h.headerSize + h.blockSize - 1) / h.blockSize;
    if (h.fileBlocks > blocksInFile)
        throwInvalid(
            table.path,
            QStringLiteral("its header claims %1 blocks of %2 bytes, more than the file's %3 bytes hold")
                .arg(h.fileBlocks)
                .arg(h.blockSize)
                .arg(fileSize));
    quint64 counted = 0;
    QSet<int> seen;
    // A table without records is not walked and keeps an empty chain. Otherwise the seen set ends
    // the walk with an error when a link leads back, so the loop cannot run for more turns than
    // there are blocks.
    for (int block = h.records > 0 ? h.firstBlock : 0; block != 0;) {
        if (block < 1 || block > h.fileBlocks || seen.contains(block))
            throwInvalid(table.path,
                         QStringLiteral("its chain of data blocks is broken at block %1").arg(block));
        seen.insert(block);
        const qint64 start = qint64(h.headerSize) + qint64(block - 1) * h.blockSize;
        if (start + 6 > fileSize)
            throwInvalid(table.path, QStringLiteral("block %1 lies beyond the end of the file").arg(block));
        const char* bh = h.data.constData() + start;
        const int next = le16(bh);
        // The number is signed and gives where the last record starts, counted from the first.
        // With records of 22 bytes, 44 means three records, 0 means one and -22 an empty block.
        const int addDataSize = int16_t(le16(bh + 4));
        if (addDataSize < -h.recordSize || (addDataSize + h.recordSize) % h.recordSize != 0 ||
            addDataSize + h.recordSize > h.blockSize - 6)
            throwInvalid(table.path,
                         QStringLiteral("block %1 claims an impossible amount of data").arg(block));
        const int records = (addDataSize + h.recordSize) / h.recordSize;
        // The last block may be cut short, but not within the records it claims.
        if (start + 6 + qint64(records) * h.recordSize > fileSize)
            throwInvalid(table.path,
                         QStringLiteral("the records of block %1 run past the end of the file").arg(block));
        counted += quint64(records);
        h.chain.push_back({block, records});
        block = next;
    }
    if (counted != h.records)
        throwInvalid(table.path, QStringLiteral("its header claims %1 records, its data blocks hold %2")
                                     .arg(h.records)
                                     .arg(counted));
}

} // namespace

ParadoxHeader readParadoxHeader(const TableBytes& table) {
    ParadoxHeader h;
    readFixedPart(table, h);
    readFields(table, h);
    h.data = h.encryption != 0 ? decryptParadoxBlocks(table.data, h.headerSize, h.blockSize, h.encryption)
                               : table.data;
    readChain(table, h);
    return h;
}

} // namespace filetables
