// XLSX and XLSM workbooks with libxlsxwriter in constant-memory mode: each sheet's rows go to a
// temporary file as they come, so memory stays flat however many rows are written.
#include "common/writecheck.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"
#include "output/workbook.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

[[noreturn]] void fail(const QString& path, const QString& what) {
    throw FileError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), what));
}

// The system's reason when the library's failure left one (a full disk, a read-only folder),
// else the library's own text.
void check(lxw_error error, const QString& path) {
    if (error == LXW_NO_ERROR)
        return;
    const int err = errno;
    fail(path, err ? systemReason(err) : QString::fromUtf8(lxw_strerror(error)));
}

// libxlsxwriter prints its own "[ERROR]" lines on stderr besides returning an error; the error
// is reported once, in our words, so they are kept off the terminal while the library creates
// and packs the file (the calls that can fail on the disk).
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
        errno = 0;
    }
    ~QuietStderr() {
        const int err = errno;
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, 2);
            ::close(m_saved);
        }
        errno = err;
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

// libxlsxwriter writes the workbook's content type only; a macro-enabled workbook differs in
// nothing else when it carries no macros.
void markMacroEnabled(const QString& path, const QString& shown) {
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    zip_t* zip = zip_open(name.constData(), 0, &error);
    if (!zip)
        fail(shown, QStringLiteral("the workbook cannot be reopened (zip error %1)").arg(error));
    const char* entry = "[Content_Types].xml";
    zip_stat_t st;
    zip_file_t* file = nullptr;
    QByteArray xml;
    if (zip_stat(zip, entry, 0, &st) == 0 && (file = zip_fopen(zip, entry, 0)) != nullptr) {
        xml.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(file, xml.data(), st.size);
        zip_fclose(file);
        if (got != zip_int64_t(st.size))
            xml.clear();
    }
    if (xml.isEmpty()) {
        zip_discard(zip);
        fail(shown, QStringLiteral("the workbook has no readable content types"));
    }
    xml.replace("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
    // libzip frees the copy when it is done with it.
    void* copy = malloc(size_t(xml.size()));
    memcpy(copy, xml.constData(), size_t(xml.size()));
    zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(xml.size()), 1);
    if (!source || zip_file_add(zip, entry, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        else
            free(copy);
        zip_discard(zip);
        fail(shown, QStringLiteral("the content types cannot be replaced"));
    }
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        fail(shown, why);
    }
}

class XlsxWriter : public WorkbookWriter {
public:
    XlsxWriter(const QString& path, const QString& shownName, bool macroEnabled)
        : m_path(path), m_shown(shownName), m_macro(macroEnabled) {
        m_tmpdir = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        options.use_zip64 = LXW_TRUE;
        const QByteArray name = QFile::encodeName(path);
        {
            const QuietStderr quiet;
            m_book = workbook_new_opt(name.constData(), &options);
        }
        if (!m_book)
            fail(m_shown, QStringLiteral("the workbook cannot be created"));
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy.mm.dd");
        m_time = workbook_add_format(m_book);
        format_set_num_format(m_time, "hh:mm:ss");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy.mm.dd hh:mm:ss");
    }
    ~XlsxWriter() override {
        if (m_book) {
            // Closing writes the file; a writer given up on leaves the temporary file to its owner.
            const QuietStderr quiet;
            workbook_close(m_book);
        }
    }

    qint64 maxRows() const override { return LXW_ROW_MAX; }
    int maxColumns() const override { return LXW_COL_MAX; }

    void addSheet(const QString& name) override {
        const QByteArray utf8 = name.toUtf8();
        {
            const QuietStderr quiet;
            m_sheet = workbook_add_worksheet(m_book, utf8.constData());
        }
        if (!m_sheet)
            fail(m_shown, QStringLiteral("the sheet name \"%1\" is refused").arg(name));
    }

    void setColumnWidth(int column, double width) override {
        check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), m_shown);
    }

    void writeRow(qint64 row, const std::vector<SheetCell>& cells) override {
        const auto r = lxw_row_t(row);
        for (size_t c = 0; c < cells.size(); ++c) {
            const SheetCell& cell = cells[c];
            const auto col = lxw_col_t(c);
            lxw_error e = LXW_NO_ERROR;
            switch (cell.kind) {
            case SheetCell::Kind::Empty:
                continue;
            case SheetCell::Kind::Text:
                m_text.assign(cell.utf8.data(), cell.utf8.size());
                e = worksheet_write_string(m_sheet, r, col, m_text.c_str(), nullptr);
                break;
            case SheetCell::Kind::Number:
                e = worksheet_write_number(m_sheet, r, col, cell.number, nullptr);
                break;
            case SheetCell::Kind::Boolean:
                e = worksheet_write_boolean(m_sheet, r, col, cell.number != 0 ? 1 : 0, nullptr);
                break;
            case SheetCell::Kind::Date:
                e = worksheet_write_number(m_sheet, r, col, cell.number, m_date);
                break;
            case SheetCell::Kind::Time:
                e = worksheet_write_number(m_sheet, r, col, cell.number, m_time);
                break;
            case SheetCell::Kind::DateTime:
                e = worksheet_write_number(m_sheet, r, col, cell.number, m_dateTime);
                break;
            }
            if (e != LXW_NO_ERROR)
                fail(m_shown,
                     QStringLiteral("row %1, column %2: %3").arg(row + 1).arg(c + 1).arg(lxw_strerror(e)));
        }
    }

    void save() override {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        lxw_error closed = LXW_NO_ERROR;
        {
            const QuietStderr quiet;
            closed = workbook_close(book);
        }
        check(closed, m_shown);
        if (m_macro)
            markMacroEnabled(m_path, m_shown);
    }

private:
    QString m_path;  // the file written, a temporary one for the target
    QString m_shown; // the file messages name
    bool m_macro;
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_time = nullptr;
    lxw_format* m_dateTime = nullptr;
    std::string m_text;
};
} // namespace

std::unique_ptr<WorkbookWriter> createXlsxWriter(const QString& path, const QString& shownName,
                                                 bool macroEnabled) {
    return std::make_unique<XlsxWriter>(path, shownName, macroEnabled);
}
