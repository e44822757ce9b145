// The .xlsx reader on damaged workbooks: truncated or mangled zips, missing and malformed parts,
// entries that claim huge sizes.
#include "sheetinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray file = input.startsWith("PK") ? input : sheetinput::packParts(input);
    if (file.isEmpty())
        return 0;
    const sheetinput::MemoryFile workbook(file);
    sheetinput::readWorkbook(workbook.path());
    return 0;
}
