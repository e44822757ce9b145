/*
 * Reads a legacy workbook by talking to a child process over a socket and turning what comes back
 * into sheet names and rows. open() starts the child and reads the book's header, openSheet()
 * sends a sheet number and reads that sheet's header, and nextRow() then takes one row at a time
 * until the end. The child answers in order, so whatever is left of one sheet must be read before
 * the next is asked for. Failures of the stream go through streamFailed(), which tells a reason
 * reported by the child from a stream that broke; after a break m_broken blocks further sheets
 * until the next open().
 */
#include "import/xlsreader.h"

#include "import/xlschild.h"
#include "import/xlsstream.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <freexl.h> // its error codes only: FreeXL itself runs in the child
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using Result = XlsStreamDecoder::Result;

// Each text is the end of the sentence that XlsReader::fail() begins, hence the small first letter
// and no full stop. A code without a case of its own is shown as its number.
QString freexlErrorText(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("there is not enough memory to read it");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("its container header is damaged");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("it ends too early or cannot be read");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("its container's allocation table is damaged");
    case FREEXL_BIFF_INVALID_BOF:
        return QStringLiteral("its workbook stream does not start as a workbook does");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("its shared-strings table is damaged");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("it holds no workbook (is it a document of another program?)");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("the sheet does not exist");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("its texts are in a character set that cannot be read");
    case FREEXL_ILLEGAL_CELL_ROW_COL:
        return QStringLiteral("a cell lies outside its sheet");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("a number in it is damaged");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("it is severely damaged");
    default:
        return QStringLiteral("FreeXL error %1").arg(code);
    }
}

XlsReader::XlsReader() = default;

XlsReader::~XlsReader() {
    endChild();
}

// Can be called at any time and repeatedly, since both handles go back to -1. open() uses it to
// drop the previous workbook's child.
void XlsReader::endChild() {
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    // The check matters: kill() with -1 would signal every process this one may signal, and with 0
    // its own process group.
    if (m_child > 0) {
        kill(m_child, SIGKILL);
        // Waiting collects the dead child, which would otherwise remain as a zombie; a signal that
        // interrupts the wait only repeats it.
        while (waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_child = -1;
}

// Returns false in every case, so that callers can report and leave in one statement; error may be
// null.
bool XlsReader::fail(const QString& reason, QString* error) const {
    if (error)
        *error =
            QStringLiteral("Cannot read the workbook %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
    return false;
}

// Takes the result as an int because the header only forward-declares the decoder and cannot name
// its Result type.
bool XlsReader::streamFailed(int result, QString* error) {
    m_sheetOpen = false;
    m_sheetStreaming = false;
    if (Result(result) == Result::Failure) {
        // Here the child itself sent the reason. It is not killed and m_broken stays as it was, so
        // another sheet can still be asked for.
        const XlsStreamDecoder::Failed failed = m_decoder->failure();
        switch (failed.kind) {
        case xlsstream::FailureKind::Protected:
            return fail(QStringLiteral("it is protected by a password; save it without one and try again"),
                        error);
        case xlsstream::FailureKind::TooLarge:
            return fail(
                QStringLiteral("reading it would take more than 1 GB of memory (damaged or too large)"),
                error);
        case xlsstream::FailureKind::FreeXL:
            return fail(freexlErrorText(failed.code), error);
        case xlsstream::FailureKind::Formulas:
            return fail(QStringLiteral("it is damaged (the results of its formula cells cannot be read)"),
                        error);
        }
    }
    // The stream broke off or went astray: the child crashed, ran out of time, or is not sane.
    m_broken = true;
    const bool timedOut = m_source->timedOut();
    // Stays 0 if there is no child to wait for, which reads as a normal exit and so leads to the
    // last message.
    int status = 0;
    if (m_child > 0) {
        // Has no effect on a child that has already ended: waitpid() still gives its own cause of
        // death, such as SIGXCPU. One that was still running shows SIGKILL instead.
        kill(m_child, SIGKILL);
        while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
        }
        m_child = -1;
    }
    // Two ways of running out of time: the source waited too long for data, or the child used up
    // its processor time and got SIGXCPU.
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return fail(QStringLiteral("it is damaged (reading it does not come to an end)"), error);
    return fail(QStringLiteral("it is damaged (its records do not hold together)"), error);
}

bool XlsReader::open(const QString& path, QString* error) {
    endChild();
    m_path = path;
    m_sheetNames.clear();
    m_broken = false;
    m_child = startXlsChild(QFile::encodeName(path), &m_socket);
    if (m_child < 0) {
        m_broken = true;
        return fail(QStringLiteral("no process could be started to read it (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))),
                    error);
    }
    // The limit is in seconds and is passed on times 1000. The source comes first because the
    // decoder is built on it, and streamFailed() needs both.
    m_source = std::make_unique<XlsFdSource>(m_socket, xlsChildLimits().seconds * 1000);
    m_decoder = std::make_unique<XlsStreamDecoder>(*m_source);
    bool date1904 = false;
    const Result result = m_decoder->readBook(&date1904, &m_sheetNames);
    if (result != Result::Ok)
        return streamFailed(int(result), error);
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("the workbook lists no sheets"), error);
    return true;
}

// The index counts from 0 but the message from 1: index 3 in a workbook of three sheets gives
// "there is no sheet 4 (it has 3)". A failed call leaves no sheet open.
bool XlsReader::openSheet(int index, QString* error) {
    m_sheetOpen = false;
    if (index < 0 || index >= m_sheetNames.size())
        return fail(
            QStringLiteral("there is no sheet %1 (it has %2)").arg(index + 1).arg(m_sheetNames.size()),
            error);
    if (m_broken)
        return fail(QStringLiteral("it is damaged (its records do not hold together)"), error);
    // The child answers requests in turn: the rest of a sheet read only in part comes first.
    int row = 0;
    // Only a place for the decoder to put the cells; the rows read here are thrown away.
    std::vector<SheetCell> skipped;
    while (m_sheetStreaming) {
        const Result result = m_decoder->readRow(&row, &skipped);
        if (result == Result::End)
            m_sheetStreaming = false;
        else if (result != Result::Ok)
            return streamFailed(int(result), error);
    }
    char request[4];
    // The lowest byte goes first, whatever the machine's byte order: index 258 is sent as 2, 1, 0,
    // 0.
    for (int i = 0; i < 4; ++i)
        request[i] = char(unsigned(index) >> (8 * i));
    // Without MSG_NOSIGNAL, writing to a child that has died would raise SIGPIPE and by default
    // end the whole program. A short write counts as a broken stream too.
    if (send(m_socket, request, sizeof request, MSG_NOSIGNAL) != ssize_t(sizeof request))
        return streamFailed(int(Result::Broken), error);
    unsigned int columns = 0;
    const Result result = m_decoder->readSheet(&m_rows, &columns);
    if (result != Result::Ok)
        return streamFailed(int(result), error);
    // Set only after the sheet's header has been read, so nextRow() and progress() do not work
    // with a half-opened sheet.
    m_nextRow = 0;
    m_sheetOpen = true;
    m_sheetStreaming = true;
    return true;
}

// False means either the end or a failure, and only the error text tells them apart: it is empty
// at the end. Callers that need to know must pass error.
bool XlsReader::nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) {
    cells->clear();
    if (error)
        error->clear();
    if (!m_sheetOpen)
        return fail(QStringLiteral("no sheet is open"), error);
    // Calls after the last row keep giving a plain end, without reading from the child, which is
    // now waiting for a request.
    if (!m_sheetStreaming)
        return false;
    const Result result = m_decoder->readRow(rowNumber, cells);
    if (result == Result::End) {
        m_sheetStreaming = false;
        // The last filled row may come before the sheet's row count; this brings progress() to 1
        // all the same.
        m_nextRow = m_rows;
        return false;
    }
    if (result != Result::Ok)
        return streamFailed(int(result), error);
    m_nextRow = unsigned(*rowNumber);
    return true;
}

// Row 250 of 1000 gives 0.25. A sheet with no rows counts as finished, which also avoids dividing
// by zero.
double XlsReader::progress() const {
    return !m_sheetOpen ? 0.0 : m_rows == 0 ? 1.0 : double(m_nextRow) / double(m_rows);
}
