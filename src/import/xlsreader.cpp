#include "import/xlsreader.h"

#include "import/numberformat.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <freexl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// FreeXL gives dates and times as text; they become date cells with their serial number.
void dateCell(SheetCell& cell, const char* text, int type, bool date1904) {
    const QString value = QString::fromUtf8(text);
    QDateTime at;
    if (type == FREEXL_CELL_DATE)
        at = QDateTime(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC);
    else if (type == FREEXL_CELL_DATETIME)
        at = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    else // a time of day: the day before the first day, as spreadsheets count it
        at = QDateTime(QDate(1899, 12, 31), QTime::fromString(value, QStringLiteral("hh:mm:ss")));
    if (!at.isValid()) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = value;
        return;
    }
    at.setTimeSpec(Qt::UTC);
    cell.kind = SheetCell::Kind::Date;
    cell.text = value;
    cell.dateTime = at;
    cell.number = type == FREEXL_CELL_TIME ? double(at.time().msecsSinceStartOfDay()) / 86400000.0
                                           : sheetdates::toSerial(at, date1904);
}

// Set when the program runs under a sanitizer (the fuzz build): a child that a sanitizer stops
// must end quietly instead of reporting the run's finding, the parent reports the file.
extern "C" void __sanitizer_set_death_callback(void (*)()) __attribute__((weak));

enum class Trial { Safe, Crashed, Hung, TooLarge };

// What FreeXL may take in memory for one workbook: a full legacy sheet (65,536 x 256 cells) fits
// well within it; a damaged file that claims more would take the program's memory with it.
constexpr long freexlMemoryLimitKb = 1024L * 1024L;
constexpr int tooLargeExit = 3;

long residentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// FreeXL trusts the lengths inside the file: a crafted or badly damaged .xls can make it read
// past its buffers and bring the program down, or loop. It parses the whole workbook when it
// opens it, so opening it once in a child process first shows whether that is safe here.
Trial tryFreexlInChild(const QByteArray& path) {
    const pid_t child = fork();
    if (child < 0)
        return Trial::Safe; // no process to spare: open it directly, as without the check
    if (child == 0) {
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(nullptr);
        const long startKb = residentKb();
        const void* handle = nullptr;
        if (freexl_open(path.constData(), &handle) == FREEXL_OK) {
            unsigned int sheets = 0;
            freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
            for (unsigned int i = 0; i < sheets && i < 65536; ++i) {
                const char* name = nullptr;
                unsigned int rows = 0;
                unsigned short columns = 0;
                freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
                if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) == FREEXL_OK)
                    freexl_worksheet_dimensions(handle, &rows, &columns);
            }
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const bool tooLarge = usage.ru_maxrss - startKb > freexlMemoryLimitKb;
        if (handle)
            freexl_close(handle);
        _exit(tooLarge ? tooLargeExit : 0);
    }
    // A legacy workbook is at most a few hundred MB and parses in seconds; a minute is a hang.
    constexpr int limitMs = 60000;
    int status = 0;
    for (int waited = 0;; waited += 5) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return Trial::Safe;
        if (waited >= limitMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Trial::Hung;
        }
        usleep(5000);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == tooLargeExit)
        return Trial::TooLarge;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Trial::Safe : Trial::Crashed;
}

} // namespace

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

XlsReader::~XlsReader() {
    if (m_handle)
        freexl_close(m_handle);
}

bool XlsReader::fail(const QString& reason, QString* error) const {
    if (error)
        *error =
            QStringLiteral("Cannot read the workbook %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
    return false;
}

bool XlsReader::open(const QString& path, QString* error) {
    m_path = path;
    const QByteArray fileName = QFile::encodeName(path);
    switch (tryFreexlInChild(fileName)) {
    case Trial::Safe:
        break;
    case Trial::Crashed:
        return fail(QStringLiteral("it is damaged (its records do not hold together)"), error);
    case Trial::Hung:
        return fail(QStringLiteral("it is damaged (reading it does not come to an end)"), error);
    case Trial::TooLarge:
        return fail(QStringLiteral("reading it would take more than 1 GB of memory (damaged or too large)"),
                    error);
    }
    const int rc = freexl_open(fileName.constData(), &m_handle);
    if (rc != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        return fail(freexlErrorText(rc), error);
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("it is protected by a password; save it without one and try again"),
                    error);
    if (freexl_get_info(m_handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        m_date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int count = 0;
    freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        const int nameRc = freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
        if (nameRc != FREEXL_OK)
            return fail(freexlErrorText(nameRc), error);
        m_sheetNames << (name ? QString::fromUtf8(name) : QString());
    }
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("the workbook lists no sheets"), error);
    return true;
}

bool XlsReader::openSheet(int index, QString* error) {
    m_sheetOpen = false;
    if (index < 0 || index >= m_sheetNames.size())
        return fail(
            QStringLiteral("there is no sheet %1 (it has %2)").arg(index + 1).arg(m_sheetNames.size()),
            error);
    int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns);
    if (rc != FREEXL_OK)
        return fail(freexlErrorText(rc), error);
    m_nextRow = 0;
    m_sheetOpen = true;
    return true;
}

bool XlsReader::nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) {
    cells->clear();
    if (error)
        error->clear();
    if (!m_sheetOpen)
        return fail(QStringLiteral("no sheet is open"), error);
    for (; m_nextRow < m_rows; ++m_nextRow) {
        for (unsigned short c = 0; c < m_columns; ++c) {
            FreeXL_CellValue value;
            const int rc = freexl_get_cell_value(m_handle, m_nextRow, c, &value);
            if (rc != FREEXL_OK) {
                m_sheetOpen = false;
                cells->clear();
                return fail(freexlErrorText(rc), error);
            }
            SheetCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Kind::Number;
                cell.number = value.value.int_value;
                cell.text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Kind::Number;
                cell.number = value.value.double_value;
                cell.text = formatGeneral(cell.number);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                dateCell(cell, value.value.text_value, value.type, m_date1904);
                break;
            default:
                continue;
            }
            if (cells->size() < size_t(c))
                cells->resize(size_t(c));
            cells->push_back(std::move(cell));
        }
        if (!cells->empty()) {
            *rowNumber = int(++m_nextRow);
            return true;
        }
    }
    return false;
}

double XlsReader::progress() const {
    return !m_sheetOpen ? 0.0 : m_rows == 0 ? 1.0 : double(m_nextRow) / double(m_rows);
}
