#pragma once

#include <QByteArray>
#include <cstdint>

namespace filetables {

// The bytes of a Paradox table with its data blocks (blockSize bytes each after headerSize,
// the last one possibly cut short by the file's end) decrypted with the table's key. pxlib's
// block decryption is a fixed transformation of a buffer we size, so it runs on any bytes.
QByteArray decryptParadoxBlocks(const QByteArray& data, int headerSize, int blockSize, uint32_t key);

// The same transformation the other way, for tests and seeds that make encrypted tables.
QByteArray encryptParadoxBlocks(const QByteArray& data, int headerSize, int blockSize, uint32_t key);

} // namespace filetables
