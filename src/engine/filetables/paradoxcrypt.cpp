/*
 * Runs pxlib's block cipher over the data blocks of a table, in either direction, and leaves the
 * header bytes as they are. Both public functions share one loop and differ only in the cipher
 * they pass to it. The result is a new array of the same size as the input.
 */
#include "engine/filetables/paradoxcrypt.h"

#include <cstring>
#include <vector>

// pxlib exports its block ciphers without declaring them in its header.
extern "C" {
void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
}

namespace filetables {
namespace {

using BlockCipher = void (*)(unsigned char*, unsigned char*, unsigned long, unsigned long, unsigned long);

QByteArray transformBlocks(const QByteArray& data, int headerSize, int blockSize, uint32_t key,
                           BlockCipher cipher) {
    QByteArray out = data;
    // Sizes that do not describe whole cipher blocks, or a file with nothing behind its header,
    // give the data back unchanged instead of an error.
    if (headerSize < 0 || blockSize < 256 || blockSize % 256 != 0 || headerSize >= out.size())
        return out;
    std::vector<unsigned char> block(static_cast<size_t>(blockSize), 0);
    unsigned long number = 1;
    for (qsizetype start = headerSize; start < out.size(); start += blockSize, ++number) {
        const qsizetype length = qMin<qsizetype>(blockSize, out.size() - start);
        // Clearing keeps the previous block's bytes out of the tail of a short last block. With a
        // header and blocks of 2048 bytes, a file of 5000 bytes ends in a block of 904, and only
        // those 904 are copied back.
        std::fill(block.begin(), block.end(), 0);
        std::memcpy(block.data(), out.constData() + start, size_t(length));
        cipher(block.data(), block.data(), key, (unsigned long)blockSize, number);
        std::memcpy(out.data() + start, block.data(), size_t(length));
    }
    return out;
}

} // namespace

QByteArray decryptParadoxBlocks(const QByteArray& data, int headerSize, int blockSize, uint32_t key) {
    return transformBlocks(data, headerSize, blockSize, key, px_decrypt_db_block);
}

QByteArray encryptParadoxBlocks(const QByteArray& data, int headerSize, int blockSize, uint32_t key) {
    return transformBlocks(data, headerSize, blockSize, key, px_encrypt_db_block);
}

} // namespace filetables
