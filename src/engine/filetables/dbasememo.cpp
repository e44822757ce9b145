/*
 * Loads a table's memo file and returns single memos by block number. The constructor settles the
 * layout and block size from the table version and the memo header, and read depends on both.
 * Returned memos are copies.
 */
#include "engine/filetables/dbasememo.h"

#include "engine/errormap.h"

#include <cstring>

namespace filetables {

bool isFoxProVersion(uint8_t version) {
    return version == 0xF5 || version == 0x30 || version == 0x31 || version == 0x32;
}

DbaseMemo::DbaseMemo(const TableBytes& table, uint8_t version) {
    m_foxPro = isFoxProVersion(version);
    const QString ext = m_foxPro ? QStringLiteral("fpt") : QStringLiteral("dbt");
    FamilyFile memo = table.family(ext);
    m_path = memo.path;
    if (!memo.data)
        throw engineError(EngineCondition::InvalidFile, 0,
                          QStringLiteral("%1 has memo fields, but its memo file (.%2) is missing.")
                              .arg(nativePath(table.path), ext.toUpper()));
    m_data = std::move(*memo.data);
    // Covers every header byte read below.
    if (m_data.size() < 512)
        bad(QStringLiteral("it is too short for a memo file header"));
    const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData());
    // Big-endian: bytes 00 40 mean 64.
    if (m_foxPro)
        m_blockSize = (p[6] << 8) | p[7];
    else if ((version & 0x08) != 0) // dBase IV
        m_blockSize = le16(m_data.constData() + 20);
    else
        m_blockSize = 512;
    // A zero in a .dbt header means 512; in an .fpt file it stays zero and is refused below, so
    // read never divides by zero.
    if (m_blockSize == 0 && !m_foxPro)
        m_blockSize = 512;
    if (m_blockSize < 1 || m_blockSize > 65536)
        bad(QStringLiteral("its block size %1 is impossible").arg(m_blockSize));
}

QByteArray DbaseMemo::read(qint64 block) const {
    // Block 0 is the header. The division bounds block before it is multiplied, so the product
    // cannot overflow. With 1024 bytes and blocks of 512, block 2 passes the division test but
    // starts at the end and is refused.
    if (block < 1 || block >= m_data.size() / m_blockSize + 1 || block * m_blockSize >= m_data.size())
        bad(QStringLiteral("block %1 is beyond its end").arg(block));
    const qint64 start = block * m_blockSize;
    const char* p = m_data.constData() + start;
    const qint64 left = m_data.size() - start;
    if (m_foxPro) {
        if (left < 8)
            bad(QStringLiteral("the memo in block %1 has no header").arg(block));
        const quint32 length = be32(p + 4);
        if (length > quint64(left - 8))
            bad(QStringLiteral("the memo in block %1 runs past its end").arg(block));
        return QByteArray(p + 8, qsizetype(length));
    }
    // The block's own first bytes decide, not the table version.
    if (left >= 8 && uint8_t(p[0]) == 0xFF && uint8_t(p[1]) == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
        const quint32 length = le32(p + 4); // the 8 header bytes included
        // A five-byte memo stores 13. Testing for less than 8 first keeps the unsigned subtraction
        // from wrapping.
        if (length < 8 || length - 8 > quint64(left - 8))
            bad(QStringLiteral("the memo in block %1 runs past its end").arg(block));
        return QByteArray(p + 8, qsizetype(length - 8));
    }
    // dBase III: the text runs to its end mark.
    const char* end = static_cast<const char*>(std::memchr(p, 0x1A, size_t(left)));
    if (!end)
        bad(QStringLiteral("the memo in block %1 has no end mark").arg(block));
    return QByteArray(p, qsizetype(end - p));
}

void DbaseMemo::bad(const QString& reason) const {
    throw engineError(EngineCondition::InvalidFile, 0,
                      QStringLiteral("%1 is not a valid memo file: %2.").arg(nativePath(m_path), reason));
}

} // namespace filetables
