#include "import/xlsreader.h"

#include "import/numberformat.h"

#include <QDir>
#include <QFile>
#include <freexl.h>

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
    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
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
