/*
 * Turns fuzzer bytes into a workbook that the reader can open by path, and drives the reader over
 * it. Package parts are zipped in memory, the bytes get a path under /proc/self/fd, and the reader
 * walks the sheets behind that path, its errors ignored. The MemoryFile must outlive the reading,
 * because its path names a descriptor that the destructor closes.
 */
#include "sheetinput.h"

#include "import/sheetreader.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <zip.h>

namespace sheetinput {

QByteArray packParts(const QByteArray& input) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (target)
            zip_source_free(target);
        return {};
    }
    // The archive takes over target and zip_close drops its reference. This extra one keeps the
    // finished buffer readable until the last zip_source_free.
    zip_source_keep(target);
    const QList<QByteArray> parts = input.split('\x01');
    for (QByteArray part : parts) {
        if (part.startsWith('\x02'))
            part.remove(0, 1);
        const qsizetype newline = part.indexOf('\n');
        // A part with no newline or an empty name is passed over and the others are still packed.
        if (newline <= 0)
            continue;
        const QByteArray name = part.left(newline);
        const QByteArray content = part.mid(newline + 1);
        // libzip reads the data only at zip_close: it gets a copy of its own to free.
        void* copy = content.isEmpty() ? nullptr : malloc(size_t(content.size()));
        if (copy)
            memcpy(copy, content.constData(), size_t(content.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(content.size()), copy ? 1 : 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE);
        // The archive owns the source only once it is added, so a refused one is freed here.
        if (index < 0)
            zip_source_free(source);
        else
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    QByteArray out;
    if (zip_close(archive) == 0 && zip_source_open(target) == 0) {
        char block[65536];
        zip_int64_t got;
        while ((got = zip_source_read(target, block, sizeof block)) > 0)
            out.append(block, qsizetype(got));
        zip_source_close(target);
    } else {
        zip_discard(archive);
    }
    zip_source_free(target);
    return out;
}

MemoryFile::MemoryFile(const QByteArray& bytes) {
    m_fd = memfd_create("workbook", 0);
    if (m_fd < 0)
        return;
    qsizetype done = 0;
    // write may take fewer bytes than asked, so it goes on from done.
    while (done < bytes.size()) {
        const ssize_t n = write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

MemoryFile::~MemoryFile() {
    if (m_fd >= 0)
        close(m_fd);
}

void readWorkbook(const QString& path) {
    QString error;
    std::unique_ptr<SheetReader> reader = openSheetReader(path, &error);
    if (!reader)
        return;
    // The caps on sheets and rows bound the time one input can take.
    const int sheets = std::min<int>(int(reader->sheetNames().size()), 4);
    for (int s = 0; s < sheets; ++s) {
        if (!reader->openSheet(s, &error))
            continue;
        int row = 0;
        std::vector<SheetCell> cells;
        for (int n = 0; n < 200000 && reader->nextRow(&row, &cells, &error); ++n)
            (void)reader->progress();
    }
}

} // namespace sheetinput
