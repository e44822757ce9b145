// The dBase reader on any bytes, with any memo file: it may refuse them with an EngineError,
// never crash, hang or read outside them. A table it reads and may write back is written back
// from what it read (the old memo file's blocks reused), and what that gives must read again with
// as many rows.

#include "engine/engineerror.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/dbasereader.h"
#include "engine/filetables/dbaserewriter.h"
#include "fuzzinput.h"

#include <cstdlib>

namespace {

void writeBack(const filetables::TableBytes& table, const filetables::TableContents& contents) {
    if (!contents.layout.readOnlyReason.isEmpty())
        return;
    filetables::DbaseImage image;
    try {
        image = filetables::encodeDbase(table, contents.fields, contents.store,
                                        filetables::codePageForLdid(uint8_t(contents.layout.languageByte)),
                                        contents.layout);
    } catch (const EngineError&) {
        return; // a value the field cannot hold again is refused, not cut
    }
    filetables::TableBytes written{table.path, image.table, [&](const QString& ext) {
                                       filetables::FamilyFile f = table.family(ext);
                                       if (image.memo)
                                           f.data = image.memo;
                                       return f;
                                   }};
    filetables::TableContents again;
    filetables::readDbase(written, true, again); // throws, and so fails, when the write is unsound
    if (again.store.rowCount() != contents.store.rowCount())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const filetables::TableBytes table =
        fuzzinput::unpack(data, size, QStringLiteral("fuzz.dbf"), QStringLiteral("dbt"));
    for (const bool withRows : {false, true}) {
        filetables::TableContents contents;
        try {
            filetables::readDbase(table, withRows, contents);
        } catch (const EngineError&) {
            continue;
        }
        if (withRows)
            writeBack(table, contents);
    }
    return 0;
}
