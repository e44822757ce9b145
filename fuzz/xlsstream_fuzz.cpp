// The program's decoder of what the .xls reading process sends: whatever the bytes, it answers
// with rows it checked or with a refusal, never with a crash or an over-read.
#include "import/xlsstream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XlsMemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    XlsStreamDecoder decoder(source);
    bool date1904 = false;
    QStringList names;
    if (decoder.readBook(&date1904, &names) != XlsStreamDecoder::Result::Ok)
        return 0;
    // Sheets follow one another in the stream, each after its request.
    for (;;) {
        unsigned rows = 0, columns = 0;
        XlsStreamDecoder::Result result = decoder.readSheet(&rows, &columns);
        if (result == XlsStreamDecoder::Result::Failure)
            continue;
        int row = 0;
        std::vector<SheetCell> cells;
        while (result == XlsStreamDecoder::Result::Ok)
            result = decoder.readRow(&row, &cells);
        if (result != XlsStreamDecoder::Result::End && result != XlsStreamDecoder::Result::Failure)
            return 0;
    }
}
