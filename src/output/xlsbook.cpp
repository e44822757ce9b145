// Excel 97-2003 workbooks (BIFF8 in an OLE2 compound file). No maintained writer of the format
// exists as a library here, so the records are written by hand and libgsf builds the container.
// The shared string table must stand before the sheets in the stream, so the sheets' records
// are kept in memory until save().
#include "engine/engineerror.h"
#include "output/workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cstring>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <vector>

namespace {

constexpr int maxRecordData = 8224;
constexpr quint16 cellXf = 15;
constexpr quint16 dateXf = 16;
constexpr quint16 timeXf = 17;
constexpr quint16 dateTimeXf = 18;

void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void putDouble(QByteArray& b, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}
void record(QByteArray& out, quint16 type, const QByteArray& data) {
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

bool fitsLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}
void putChars(QByteArray& b, const QString& s, qsizetype from, qsizetype count, bool wide) {
    for (qsizetype i = from; i < from + count; ++i) {
        if (wide)
            put16(b, s[i].unicode());
        else
            b.append(char(s[i].unicode()));
    }
}
// A string with a 16-bit (long) or 8-bit length, an option byte and its characters.
void putUnicodeString(QByteArray& b, const QString& s, bool longLength) {
    const bool wide = !fitsLatin1(s);
    if (longLength)
        put16(b, quint16(s.size()));
    else
        b.append(char(s.size()));
    b.append(char(wide ? 1 : 0));
    putChars(b, s, 0, s.size(), wide);
}

QByteArray bof(quint16 kind) {
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);
    put16(d, 0x0DBB); // build
    put16(d, 0x07CC); // year
    put32(d, 0);
    put32(d, 0x06);
    return d;
}

QByteArray font() {
    QByteArray d;
    put16(d, 200); // 10 points
    put16(d, 0);
    put16(d, 0x7FFF);
    put16(d, 400);
    put16(d, 0);
    d.append(char(0));
    d.append(char(0));
    d.append(char(0));
    d.append(char(0));
    putUnicodeString(d, QStringLiteral("Arial"), false);
    return d;
}

QByteArray xf(quint16 format, bool style) {
    QByteArray d;
    put16(d, 0);                       // font
    put16(d, format);                  // number format
    put16(d, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell's parent is style 0
    d.append(char(0x20));              // aligned to the bottom
    d.append(char(0));
    d.append(char(0));
    d.append(char(style ? 0x00 : 0xFC)); // a cell format gives all its attributes itself
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

class XlsWriter : public WorkbookWriter {
public:
    explicit XlsWriter(const QString& path) : m_path(path) {}

    qint64 maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }

    void addSheet(const QString& name) override {
        m_sheets.push_back(Sheet{name, {}, {}, -1, -1});
        m_sheet = &m_sheets.back();
    }

    void setColumnWidth(int column, double width) override { m_sheet->widths.push_back({column, width}); }

    void writeRow(qint64 row, const std::vector<SheetCell>& cells) override {
        QByteArray& b = m_sheet->body;
        for (size_t c = 0; c < cells.size(); ++c) {
            const SheetCell& cell = cells[c];
            if (cell.kind == SheetCell::Kind::Empty)
                continue;
            m_sheet->lastRow = qMax(m_sheet->lastRow, row);
            m_sheet->lastColumn = qMax(m_sheet->lastColumn, int(c));
            QByteArray d;
            put16(d, quint16(row));
            put16(d, quint16(c));
            switch (cell.kind) {
            case SheetCell::Kind::Text:
                put16(d, cellXf);
                put32(d, stringIndex(QString::fromUtf8(cell.utf8.data(), qsizetype(cell.utf8.size()))));
                record(b, 0x00FD, d); // LABELSST
                break;
            case SheetCell::Kind::Boolean:
                put16(d, cellXf);
                d.append(char(cell.number != 0 ? 1 : 0));
                d.append(char(0));
                record(b, 0x0205, d); // BOOLERR
                break;
            default:
                put16(d, cell.kind == SheetCell::Kind::Date       ? dateXf
                         : cell.kind == SheetCell::Kind::Time     ? timeXf
                         : cell.kind == SheetCell::Kind::DateTime ? dateTimeXf
                                                                  : cellXf);
                putDouble(d, cell.number);
                record(b, 0x0203, d); // NUMBER
                break;
            }
        }
    }

    void save() override {
        QByteArray globals = globalRecords();
        std::vector<QByteArray> sheets;
        for (size_t i = 0; i < m_sheets.size(); ++i)
            sheets.push_back(sheetStream(m_sheets[i], i == 0));
        // The sheets' stream positions go into their BOUNDSHEET records.
        quint32 position = quint32(globals.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            const qsizetype at = m_boundSheetOffsets[i];
            for (int k = 0; k < 4; ++k)
                globals[at + k] = char((position >> (8 * k)) & 0xFF);
            position += quint32(sheets[i].size());
        }
        writeContainer(globals, sheets);
    }

private:
    struct Sheet {
        QString name;
        QByteArray body;
        std::vector<std::pair<int, double>> widths;
        qint64 lastRow;
        int lastColumn;
    };

    quint32 stringIndex(const QString& s) {
        ++m_stringTotal;
        const auto found = m_stringIndex.constFind(s);
        if (found != m_stringIndex.constEnd())
            return *found;
        const auto index = quint32(m_strings.size());
        m_strings.push_back(s);
        m_stringIndex.insert(s, index);
        return index;
    }

    // The shared string table, continued in CONTINUE records; a string cut between records
    // starts its next part with its option byte again.
    void sharedStrings(QByteArray& out) const {
        QByteArray rec;
        bool first = true;
        auto flush = [&] {
            record(out, first ? 0x00FC : 0x003C, rec);
            rec.clear();
            first = false;
        };
        put32(rec, m_stringTotal);
        put32(rec, quint32(m_strings.size()));
        for (const QString& s : m_strings) {
            const bool wide = !fitsLatin1(s);
            const int charSize = wide ? 2 : 1;
            if (rec.size() + 3 + charSize > maxRecordData)
                flush();
            put16(rec, quint16(s.size()));
            rec.append(char(wide ? 1 : 0));
            qsizetype pos = 0;
            while (pos < s.size()) {
                const qsizetype room = (maxRecordData - rec.size()) / charSize;
                if (room == 0) {
                    flush();
                    rec.append(char(wide ? 1 : 0));
                    continue;
                }
                const qsizetype n = qMin(room, s.size() - pos);
                putChars(rec, s, pos, n, wide);
                pos += n;
            }
        }
        flush();
    }

    QByteArray globalRecords() {
        QByteArray out;
        record(out, 0x0809, bof(0x0005));
        QByteArray d;
        put16(d, 1200); // texts are UTF-16
        record(out, 0x0042, d);
        d.clear();
        for (quint16 v : {0, 0, 0x37DC, 0x2238, 0x0038, 0, 0, 1, 0x0258})
            put16(d, v);
        record(out, 0x003D, d); // WINDOW1
        d.clear();
        put16(d, 0);
        record(out, 0x0022, d); // DATEMODE: 1900
        for (int i = 0; i < 4; ++i)
            record(out, 0x0031, font());
        const QString formats[] = {QStringLiteral("yyyy.mm.dd"), QStringLiteral("hh:mm:ss"),
                                   QStringLiteral("yyyy.mm.dd hh:mm:ss")};
        for (int i = 0; i < 3; ++i) {
            d.clear();
            put16(d, quint16(164 + i));
            putUnicodeString(d, formats[i], true);
            record(out, 0x041E, d);
        }
        for (int i = 0; i < 15; ++i)
            record(out, 0x00E0, xf(0, true));
        record(out, 0x00E0, xf(0, false));
        for (int i = 0; i < 3; ++i)
            record(out, 0x00E0, xf(quint16(164 + i), false));
        d.clear();
        put16(d, 0x8000); // the built-in style "Normal" on XF 0
        d.append(char(0));
        d.append(char(0xFF));
        record(out, 0x0293, d);
        m_boundSheetOffsets.clear();
        for (const Sheet& s : m_sheets) {
            d.clear();
            put32(d, 0); // stream position, filled in by save()
            d.append(char(0));
            d.append(char(0));
            putUnicodeString(d, s.name, false);
            m_boundSheetOffsets.push_back(out.size() + 4);
            record(out, 0x0085, d);
        }
        sharedStrings(out);
        record(out, 0x000A, {});
        return out;
    }

    static QByteArray sheetStream(const Sheet& s, bool selected) {
        QByteArray out;
        record(out, 0x0809, bof(0x0010));
        QByteArray d;
        for (const auto& [column, width] : s.widths) {
            d.clear();
            put16(d, quint16(column));
            put16(d, quint16(column));
            put16(d,
                  quint16(qBound(0.0, width * 256.0 + 182.0, 65535.0))); // 1/256 of a character, with padding
            put16(d, cellXf);
            put16(d, 0);
            put16(d, 0);
            record(out, 0x007D, d); // COLINFO
        }
        d.clear();
        put32(d, 0);
        put32(d, quint32(s.lastRow + 1));
        put16(d, 0);
        put16(d, quint16(s.lastColumn + 1));
        put16(d, 0);
        record(out, 0x0200, d); // DIMENSIONS
        out.append(s.body);
        d.clear();
        for (quint16 v : {quint16(selected ? 0x06B6 : 0x00B6), quint16(0), quint16(0), quint16(64),
                          quint16(0), quint16(0), quint16(0), quint16(0), quint16(0)})
            put16(d, v);
        record(out, 0x023E, d); // WINDOW2
        record(out, 0x000A, {});
        return out;
    }

    void writeContainer(const QByteArray& globals, const std::vector<QByteArray>& sheets) const {
        gsf_init();
        GError* error = nullptr;
        const QByteArray name = QFile::encodeName(m_path);
        GsfOutput* sink = gsf_output_stdio_new(name.constData(), &error);
        if (!sink) {
            const QString why =
                error ? QString::fromUtf8(error->message) : QStringLiteral("cannot create the file");
            if (error)
                g_error_free(error);
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), why));
        }
        GsfOutfile* container = gsf_outfile_msole_new(sink);
        GsfOutput* stream = gsf_outfile_new_child(container, "Workbook", FALSE);
        bool ok = stream != nullptr;
        if (ok)
            ok = gsf_output_write(stream, size_t(globals.size()),
                                  reinterpret_cast<const guint8*>(globals.constData()));
        for (const QByteArray& s : sheets)
            if (ok)
                ok = gsf_output_write(stream, size_t(s.size()),
                                      reinterpret_cast<const guint8*>(s.constData()));
        if (stream) {
            ok = gsf_output_close(stream) && ok;
            g_object_unref(stream);
        }
        ok = gsf_output_close(GSF_OUTPUT(container)) && ok;
        g_object_unref(container);
        // The container closes its sink itself.
        if (!gsf_output_is_closed(sink))
            ok = gsf_output_close(sink) && ok;
        g_object_unref(sink);
        if (!ok)
            throw AppError(QStringLiteral("Cannot write %1: the workbook could not be written whole")
                               .arg(QDir::toNativeSeparators(m_path)));
    }

    QString m_path;
    std::vector<Sheet> m_sheets;
    Sheet* m_sheet = nullptr;
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringTotal = 0;
    std::vector<qsizetype> m_boundSheetOffsets;
};
} // namespace

std::unique_ptr<WorkbookWriter> createXlsWriter(const QString& path) {
    return std::make_unique<XlsWriter>(path);
}
