#include "import/xlschild.h"

#include "import/xlsformulas.h"
#include "import/xlsstream.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Everything the child does runs after fork() in a copy of a program with many threads, whose
// locks may be held by threads that do not exist in the copy: so no Qt, no stdio, no exceptions;
// only system calls, fixed buffers and FreeXL (whose malloc and iconv glibc keeps usable after
// fork), and the child leaves with _exit.

using namespace xlsstream;

// Set when the program runs under a sanitizer (the fuzz build): a child that a sanitizer stops
// must end quietly instead of reporting the run's finding, the program reports the file.
extern "C" void __sanitizer_set_death_callback(void (*)()) __attribute__((weak));

namespace {

char frameBuffer[64 * 1024];

// Frames go out through one buffer, so a sheet costs few system calls.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : m_fd(fd) {}

    void frame(uint8_t tag, const void* payload, size_t size) {
        char header[headerSize] = {char(tag)};
        store(header + 1, uint32_t(size), 4);
        append(header, sizeof header);
        append(payload, size);
    }

    void flush() {
        sendAll(frameBuffer, m_used);
        m_used = 0;
    }

    static void store(char* at, uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i)
            at[i] = char(value >> (8 * i));
    }

private:
    void append(const void* data, size_t size) {
        if (size == 0)
            return;
        if (m_used + size > sizeof frameBuffer)
            flush();
        if (size > sizeof frameBuffer) {
            sendAll(static_cast<const char*>(data), size);
            return;
        }
        std::memcpy(frameBuffer + m_used, data, size);
        m_used += size;
    }

    // The program has gone (or closed the reader): nothing is left to do.
    void sendAll(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                _exit(0);
            data += sent;
            size -= size_t(sent);
        }
    }

    int m_fd;
    size_t m_used = 0;
};

void failure(FrameWriter& out, FailureKind kind, int code) {
    char payload[5] = {char(kind)};
    FrameWriter::store(payload + 1, uint32_t(code), 4);
    out.frame(Failure, payload, sizeof payload);
    out.flush();
}

// A crash, a sanitizer's report or a spent CPU limit ends the child by its signal: the program
// reads that as a damaged file. Signals the forking thread blocked must not keep it alive.
void dieQuietly() {
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU, SIGTERM})
        std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
}

// The address space the child has now, from /proc (read without stdio).
unsigned long long addressSpaceBytes() {
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long pages = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + unsigned(text[i] - '0');
    return pages * unsigned(sysconf(_SC_PAGESIZE));
}

void applyLimits(const XlsChildLimits& limits) {
    const rlimit cpu{rlim_t(limits.seconds), rlim_t(limits.seconds) + 5};
    setrlimit(RLIMIT_CPU, &cpu);
    if (const unsigned long long now = addressSpaceBytes()) {
        const rlim_t most = rlim_t(now) + rlim_t(limits.memoryMb) * 1024 * 1024;
        const rlimit memory{most, most};
        setrlimit(RLIMIT_AS, &memory);
    }
}

// A test of the program can make the child fail at a chosen moment.
enum class Fault { None, CrashAtOpen, CrashInRows, Hang };

Fault requestedFault() {
    const char* fault = getenv("VELMOR_XLS_CHILD_FAULT");
    if (!fault)
        return Fault::None;
    if (std::strcmp(fault, "crash-at-open") == 0)
        return Fault::CrashAtOpen;
    if (std::strcmp(fault, "crash-in-rows") == 0)
        return Fault::CrashInRows;
    if (std::strcmp(fault, "hang") == 0)
        return Fault::Hang;
    return Fault::None;
}

[[noreturn]] void crash() {
    raise(SIGSEGV);
    _exit(1);
}

bool sendBook(FrameWriter& out, const void* handle) {
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        failure(out, FailureKind::Protected, 0);
        return false;
    }
    unsigned int mode = 0;
    freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &mode);
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    if (count > maxSheets) {
        failure(out, FailureKind::FreeXL, FREEXL_CRAFTED_FILE);
        return false;
    }
    // The names are checked before the first frame, so a failure is the only answer.
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const int rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        if (rc != FREEXL_OK || (name && std::strlen(name) > maxPayload)) {
            failure(out, FailureKind::FreeXL, rc != FREEXL_OK ? rc : FREEXL_CRAFTED_FILE);
            return false;
        }
    }
    char book[5] = {char(mode == FREEXL_BIFF_DATEMODE_1904 ? 1 : 0)};
    FrameWriter::store(book + 1, count, 4);
    out.frame(Book, book, sizeof book);
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        out.frame(Name, name, name ? std::strlen(name) : 0);
    }
    out.flush();
    return true;
}

// One cell as a Cell frame; false when FreeXL has none there.
bool sendCell(FrameWriter& out, unsigned short column, const FreeXL_CellValue& value) {
    static char payload[maxPayload];
    FrameWriter::store(payload, column, 2);
    size_t size = 3;
    const char* text = nullptr;
    switch (value.type) {
    case FREEXL_CELL_INT:
        payload[2] = char(CellType::Int);
        FrameWriter::store(payload + 3, uint32_t(value.value.int_value), 4);
        size += 4;
        break;
    case FREEXL_CELL_DOUBLE: {
        payload[2] = char(CellType::Double);
        uint64_t bits;
        std::memcpy(&bits, &value.value.double_value, sizeof bits);
        FrameWriter::store(payload + 3, bits, 8);
        size += 8;
        break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        payload[2] = char(CellType::Text);
        text = value.value.text_value;
        break;
    case FREEXL_CELL_DATE:
        payload[2] = char(CellType::Date);
        text = value.value.text_value;
        break;
    case FREEXL_CELL_DATETIME:
        payload[2] = char(CellType::DateTime);
        text = value.value.text_value;
        break;
    case FREEXL_CELL_TIME:
        payload[2] = char(CellType::Time);
        text = value.value.text_value;
        break;
    default:
        return false;
    }
    if (text) {
        const size_t length = strnlen(text, maxPayload - size);
        std::memcpy(payload + size, text, length);
        size += length;
    }
    out.frame(Cell, payload, size);
    return true;
}

// A formula cell FreeXL left empty, from the result the workbook keeps for it.
bool formulaIsCell(const xlsformulas::Cell& f) {
    return f.kind != xlsformulas::Kind::Text || f.textSize > 0; // an empty text shows nothing
}

void sendFormulaCell(FrameWriter& out, unsigned short column, const xlsformulas::Cell& f,
                     const xlsformulas::Workbook& book) {
    static char payload[maxPayload];
    FrameWriter::store(payload, column, 2);
    size_t size = 3;
    const char* text = nullptr;
    size_t length = 0;
    switch (f.kind) {
    case xlsformulas::Kind::Number: {
        payload[2] = char(CellType::FormulaNumber);
        uint64_t bits;
        std::memcpy(&bits, &f.number, sizeof bits);
        FrameWriter::store(payload + 3, bits, 8);
        FrameWriter::store(payload + 11, f.format, 2);
        size += 10;
        text = book.formatCode(f.format, &length);
        break;
    }
    case xlsformulas::Kind::Text:
        payload[2] = char(CellType::Text);
        text = book.text(f);
        length = f.textSize;
        break;
    case xlsformulas::Kind::Boolean:
        payload[2] = char(CellType::Boolean);
        payload[3] = char(f.code);
        size += 1;
        break;
    case xlsformulas::Kind::Error:
        payload[2] = char(CellType::Error);
        text = xlsformulas::Workbook::errorText(f.code);
        length = std::strlen(text);
        break;
    }
    if (text) {
        length = length < maxPayload - size ? length : maxPayload - size;
        std::memcpy(payload + size, text, length);
        size += length;
    }
    out.frame(Cell, payload, size);
}

// The formula cells of one row, in column order, beside FreeXL's cells of the row.
class FormulaCursor {
public:
    explicit FormulaCursor(const xlsformulas::Workbook* book) : m_book(book) {}
    void startRow(unsigned int row) {
        if (!m_book)
            return;
        while (m_first < m_book->cellCount() && m_book->cell(m_first).row < row)
            ++m_first;
        m_row = row;
        m_next = m_first;
    }
    // The formula cell at column of the row (columns asked in increasing order), or nullptr.
    const xlsformulas::Cell* at(unsigned short column) {
        if (!m_book)
            return nullptr;
        while (m_next < m_book->cellCount() && m_book->cell(m_next).row == m_row &&
               m_book->cell(m_next).column < column)
            ++m_next;
        if (m_next < m_book->cellCount() && m_book->cell(m_next).row == m_row &&
            m_book->cell(m_next).column == column && formulaIsCell(m_book->cell(m_next)))
            return &m_book->cell(m_next);
        return nullptr;
    }

private:
    const xlsformulas::Workbook* m_book;
    size_t m_first = 0, m_next = 0;
    unsigned int m_row = 0;
};

bool hasCell(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE:
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return true;
    default:
        return false;
    }
}

// Streams one sheet: its dimensions, its rows that hold cells, the end; or a failure. Formula
// cells come from formulas (null for a BIFF2-4 file, which keeps no results this reads).
void sendSheet(FrameWriter& out, const void* handle, xlsformulas::Workbook* formulas, unsigned int index,
               Fault fault) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    int rc = index < maxSheets ? freexl_select_active_worksheet(handle, static_cast<unsigned short>(index))
                               : FREEXL_BIFF_ILLEGAL_SHEET_INDEX;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (rc == FREEXL_OK && (rows > maxRows || columns > maxColumns))
        rc = FREEXL_CRAFTED_FILE;
    if (rc != FREEXL_OK) {
        failure(out, FailureKind::FreeXL, rc);
        return;
    }
    if (formulas && formulas->loadSheet(index) != xlsformulas::Status::Ok) {
        failure(out, FailureKind::Formulas, 0);
        return;
    }
    FormulaCursor formulaCells(formulas);
    char sheet[6];
    FrameWriter::store(sheet, rows, 4);
    FrameWriter::store(sheet + 4, columns, 2);
    out.frame(Sheet, sheet, sizeof sheet);
    for (unsigned int row = 0; row < rows; ++row) {
        // A first pass counts the cells, so a failure comes before the row does.
        unsigned int count = 0;
        formulaCells.startRow(row);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(handle, row, column, &value);
            if (rc != FREEXL_OK) {
                failure(out, FailureKind::FreeXL, rc);
                return;
            }
            count += hasCell(value) || formulaCells.at(column) ? 1 : 0;
        }
        if (count == 0)
            continue;
        char header[6];
        FrameWriter::store(header, row, 4);
        FrameWriter::store(header + 4, count, 2);
        out.frame(Row, header, sizeof header);
        formulaCells.startRow(row);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            freexl_get_cell_value(handle, row, column, &value);
            if (!sendCell(out, column, value))
                if (const xlsformulas::Cell* f = formulaCells.at(column))
                    sendFormulaCell(out, column, *f, *formulas);
        }
        if (fault == Fault::CrashInRows) {
            out.flush();
            crash();
        }
    }
    out.frame(SheetEnd, nullptr, 0);
    out.flush();
}

bool readRequest(int fd, unsigned int* index) {
    char request[4];
    size_t got = 0;
    while (got < sizeof request) {
        const ssize_t n = read(fd, request + got, sizeof request - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    *index = 0;
    for (size_t i = 0; i < sizeof request; ++i)
        *index |= unsigned(uint8_t(request[i])) << (8 * i);
    return true;
}

[[noreturn]] void childMain(int fd, const char* path, const XlsChildLimits& limits) {
    dieQuietly();
    applyLimits(limits);
    const Fault fault = requestedFault();
    if (fault == Fault::Hang) {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    FrameWriter out(fd);
    const void* handle = nullptr;
    const int rc = freexl_open(path, &handle);
    if (fault == Fault::CrashAtOpen)
        crash();
    if (rc != FREEXL_OK) {
        // Under the memory limit, running out of memory means the workbook needs more than that.
        if (rc == FREEXL_INSUFFICIENT_MEMORY)
            failure(out, FailureKind::TooLarge, rc);
        else
            failure(out, FailureKind::FreeXL, rc);
        _exit(0);
    }
    if (!sendBook(out, handle))
        _exit(0);
    // The file again, for the formula results FreeXL does not read.
    xlsformulas::Workbook formulas;
    bool withFormulas = false, formulasBroken = false;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file >= 0 && fstat(file, &info) == 0 && info.st_size > 0) {
        void* bytes = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, file, 0);
        if (bytes != MAP_FAILED) {
            const xlsformulas::Status status =
                formulas.open(static_cast<const unsigned char*>(bytes), size_t(info.st_size));
            withFormulas = status == xlsformulas::Status::Ok;
            formulasBroken =
                status == xlsformulas::Status::Damaged || status == xlsformulas::Status::Encrypted;
            munmap(bytes, size_t(info.st_size)); // the workbook stream was copied out
        }
    }
    if (file >= 0)
        close(file);
    unsigned int index = 0;
    while (readRequest(fd, &index)) {
        if (formulasBroken)
            failure(out, FailureKind::Formulas, 0);
        else
            sendSheet(out, handle, withFormulas ? &formulas : nullptr, index, fault);
    }
    // FreeXL's handle goes with the process: freeing a workbook's worth of cells one by one
    // would only delay the end.
    _exit(0);
}

} // namespace

XlsChildLimits& xlsChildLimits() {
    static XlsChildLimits limits;
    return limits;
}

pid_t startXlsChild(const QByteArray& path, int* socket) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    const XlsChildLimits limits = xlsChildLimits();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        childMain(ends[1], path.constData(), limits);
    }
    const int forkError = errno;
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        errno = forkError;
        return -1;
    }
    *socket = ends[0];
    return child;
}
