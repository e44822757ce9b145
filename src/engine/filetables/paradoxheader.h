#pragma once

#include "engine/filetables/tablefiles.h"

namespace filetables {

// Paradox field types as the header numbers them.
enum ParadoxType : uint8_t {
    pxAlpha = 0x01,
    pxDate = 0x02,
    pxShort = 0x03,
    pxLong = 0x04,
    pxCurrency = 0x05,
    pxNumber = 0x06,
    pxLogical = 0x09,
    pxMemo = 0x0C,
    pxBlob = 0x0D,
    pxFmtMemo = 0x0E,
    pxOle = 0x0F,
    pxGraphic = 0x10,
    pxTime = 0x14,
    pxTimestamp = 0x15,
    pxAutoInc = 0x16,
    pxBcd = 0x17,
    pxBytes = 0x18,
};

bool isParadoxBlob(int type);
// The bytes a field takes in a record, or 0 for a type or size a sound table does not have.
int paradoxWidth(int type, int size);

struct ParadoxColumn {
    QByteArray name; // as the header spells it, in the table's code page
    int type = 0;
    int size = 0;  // as the header gives it (BCD: the digits after the point)
    int width = 0; // bytes in the record
    int offset = 0;
};

// A data block of the table, in the order of its records.
struct ParadoxBlock {
    int number = 0; // from 1
    int records = 0;
};

// A Paradox table's header and the chain of its data blocks, every number checked against the
// file's size before anything relies on it.
struct ParadoxHeader {
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int blockSize = 0;
    uint32_t records = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    int versionId = 0;
    int primaryKeyFields = 0;
    int codePage = 0;
    int sortOrder = 0;
    uint32_t autoIncrement = 0;
    uint32_t encryption = 0; // the key the blocks are encrypted with, 0 when they are not
    std::vector<ParadoxColumn> columns;
    std::vector<ParadoxBlock> chain;
    QByteArray data; // the file's bytes, its data blocks decrypted when the table is encrypted
};

// Throws InvalidFile naming the file for anything a sound table does not have.
ParadoxHeader readParadoxHeader(const TableBytes& table);

} // namespace filetables
