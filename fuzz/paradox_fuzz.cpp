// The Paradox reader on any bytes, with any .mb file: it may refuse them with an EngineError,
// never crash, hang or read outside them.

#include "engine/engineerror.h"
#include "engine/filetables/paradoxreader.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const filetables::TableBytes table =
        fuzzinput::unpack(data, size, QStringLiteral("fuzz.db"), QStringLiteral("mb"));
    for (const bool withRows : {false, true}) {
        try {
            filetables::TableContents contents;
            filetables::readParadox(table, withRows, contents);
        } catch (const EngineError&) {
        }
    }
    return 0;
}
