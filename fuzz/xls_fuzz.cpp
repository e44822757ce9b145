// The .xls reader (FreeXL behind our sniffing of the OLE2 container) on damaged files.
#include "sheetinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sheetinput::MemoryFile workbook(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    sheetinput::readWorkbook(workbook.path());
    return 0;
}
