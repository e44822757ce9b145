// The .xlsx reader on damaged workbooks: truncated or mangled zips, missing and malformed parts,
// entries that claim huge sizes.
#include "sheetinput.h"

// FreeXL loses a few hundred bytes on some damaged files (its own error paths); that is no finding
// of ours, and a leak report would end the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfreexl.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray file = input.startsWith("PK") ? input : sheetinput::packParts(input);
    if (file.isEmpty())
        return 0;
    const sheetinput::MemoryFile workbook(file);
    sheetinput::readWorkbook(workbook.path());
    return 0;
}
