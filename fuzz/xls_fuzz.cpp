// The .xls reader (FreeXL behind our sniffing of the OLE2 container) on damaged files.
#include "sheetinput.h"

// FreeXL loses a few hundred bytes on some damaged files (its own error paths); that is no finding
// of ours, and a leak report would end the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfreexl.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sheetinput::MemoryFile workbook(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    sheetinput::readWorkbook(workbook.path());
    return 0;
}
