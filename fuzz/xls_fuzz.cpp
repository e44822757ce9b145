// The .xls reader (FreeXL in its child process, behind our sniffing of the OLE2 container) on
// damaged files. FreeXL may crash or over-read in the child: that is the damaged-file error the
// program gives, not a finding. A finding is anything in this process.
#include "import/xlschild.h"
#include "sheetinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Shorter than the run's time-out per input, so a looping child is the reader's error.
    xlsChildLimits().seconds = 4;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sheetinput::MemoryFile workbook(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    sheetinput::readWorkbook(workbook.path());
    return 0;
}
