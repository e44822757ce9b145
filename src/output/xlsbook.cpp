// Excel 97-2003 workbooks (BIFF8 in an OLE2 compound file). No maintained writer of the format
// exists as a library here, so the records are written by hand and libgsf builds the container.
// The shared string table must stand before the sheets in the stream, so the sheets' records
// and the strings go to temporary files as they come and are copied into the container by
// save(): memory stays flat however many rows are written. Every text cell gets its own entry
// in the table (looking for a repeated string would need them all in memory).
#include "common/writecheck.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"
#include "output/workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <cerrno>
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
    XlsWriter(const QString& path, const QString& shownName) : m_path(path), m_shown(shownName) {}

    qint64 maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }

    void addSheet(const QString& name) override {
        finishSheetBody();
        m_sheets.push_back(Sheet{name, {}, -1, -1, m_bodies.pos() + m_body.size(), 0});
        m_sheet = &m_sheets.back();
    }

    void setColumnWidth(int column, double width) override { m_sheet->widths.push_back({column, width}); }

    void writeRow(qint64 row, const std::vector<SheetCell>& cells) override {
        QByteArray& b = m_body;
        for (size_t c = 0; c < cells.size(); ++c) {
            const SheetCell& cell = cells[c];
            if (cell.kind == SheetCell::Kind::Empty)
                continue;
            m_sheet->lastRow = qMax(m_sheet->lastRow, row);
            m_sheet->lastColumn = qMax(m_sheet->lastColumn, int(c));
            QByteArray& d = m_cell;
            d.clear();
            put16(d, quint16(row));
            put16(d, quint16(c));
            switch (cell.kind) {
            case SheetCell::Kind::Text:
                put16(d, cellXf);
                put32(d, addString(QString::fromUtf8(cell.utf8.data(), qsizetype(cell.utf8.size()))));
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
        if (b.size() > spillBytes)
            spill(m_bodies, m_body);
    }

    void save() override {
        finishSheetBody();
        spill(m_strings, m_stringBytes);
        QByteArray globals = globalRecords();
        // The shared strings go to a file of their own, copied into the stream after globals.
        QByteArray sstTail;
        sharedStrings(sstTail);
        record(sstTail, 0x000A, {}); // EOF of the globals
        spill(m_sst, sstTail);
        m_sstSize = m_sst.isOpen() ? m_sst.size() : 0;
        std::vector<std::pair<QByteArray, QByteArray>> frames; // each sheet's records around its cells
        for (size_t i = 0; i < m_sheets.size(); ++i)
            frames.push_back(sheetFrame(m_sheets[i], i == 0));
        // The sheets' stream positions go into their BOUNDSHEET records.
        quint64 position = quint64(globals.size()) + quint64(m_sstSize);
        for (size_t i = 0; i < frames.size(); ++i) {
            const qsizetype at = m_boundSheetOffsets[i];
            // What the format cannot hold, as a Paradox table's last block: the job's limit, not
            // the disk's.
            if (position > 0xFFFFFFFFu)
                throw AppError(QStringLiteral("Cannot write %1: the workbook would be larger than 4 GB")
                                   .arg(QDir::toNativeSeparators(m_shown)));
            for (int k = 0; k < 4; ++k)
                globals[at + k] = char((position >> (8 * k)) & 0xFF);
            position += quint64(frames[i].first.size() + m_sheets[i].bodySize + frames[i].second.size());
        }
        writeContainer(globals, frames);
    }

private:
    static constexpr qsizetype spillBytes = 1 << 20;

    struct Sheet {
        QString name;
        std::vector<std::pair<int, double>> widths;
        qint64 lastRow;
        int lastColumn;
        qint64 bodyStart; // where its cell records start in the bodies' file
        qint64 bodySize;
    };

    // A temporary file that takes what a buffer holds.
    void spill(QTemporaryFile& file, QByteArray& buffer) {
        if (buffer.isEmpty())
            return;
        errno = 0;
        if (!file.isOpen() && !file.open())
            throw FileError(QStringLiteral("Cannot write %1: its temporary file cannot be created: %2")
                                .arg(QDir::toNativeSeparators(m_shown), systemReason(errno)));
        if (file.write(buffer) != buffer.size())
            throw FileError(QStringLiteral("Cannot write %1: %2")
                                .arg(QDir::toNativeSeparators(m_shown),
                                     errno ? systemReason(errno) : file.errorString()));
        buffer.resize(0);
    }

    void finishSheetBody() {
        if (!m_sheet)
            return;
        m_sheet->bodySize = m_bodies.pos() + m_body.size() - m_sheet->bodyStart;
        spill(m_bodies, m_body);
    }

    // Strings are kept as their length and UTF-16 code units, in the order of their indexes.
    quint32 addString(const QString& s) {
        put32(m_stringBytes, quint32(s.size()));
        m_stringBytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        if (m_stringBytes.size() > spillBytes)
            spill(m_strings, m_stringBytes);
        return m_stringCount++;
    }

    // Reads the next string kept by addString.
    QString nextString(QIODevice& in) const {
        QByteArray length = in.read(4);
        if (length.size() != 4)
            throw FileError(QStringLiteral("Cannot write %1: its temporary strings cannot be read back")
                                .arg(QDir::toNativeSeparators(m_shown)));
        const quint32 n = quint32(uchar(length[0])) | quint32(uchar(length[1])) << 8 |
                          quint32(uchar(length[2])) << 16 | quint32(uchar(length[3])) << 24;
        const QByteArray units = in.read(qint64(n) * 2);
        if (units.size() != qsizetype(n) * 2)
            throw FileError(QStringLiteral("Cannot write %1: its temporary strings cannot be read back")
                                .arg(QDir::toNativeSeparators(m_shown)));
        return QString(reinterpret_cast<const QChar*>(units.constData()), qsizetype(n));
    }

    // The shared string table, continued in CONTINUE records; a string cut between records
    // starts its next part with its option byte again.
    void sharedStrings(QByteArray& out) {
        QByteArray rec;
        bool first = true;
        auto flush = [&] {
            record(out, first ? 0x00FC : 0x003C, rec);
            rec.clear();
            first = false;
            if (out.size() > spillBytes)
                spill(m_sst, out);
        };
        put32(rec, m_stringCount);
        put32(rec, m_stringCount);
        if (m_strings.isOpen() && !m_strings.seek(0))
            throw FileError(QStringLiteral("Cannot write %1: its temporary strings cannot be read back")
                                .arg(QDir::toNativeSeparators(m_shown)));
        for (quint32 i = 0; i < m_stringCount; ++i) {
            const QString s = nextString(m_strings);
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
        return out;
    }

    // A sheet's records before its cells and after them.
    static std::pair<QByteArray, QByteArray> sheetFrame(const Sheet& s, bool selected) {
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
        QByteArray tail;
        d.clear();
        for (quint16 v : {quint16(selected ? 0x06B6 : 0x00B6), quint16(0), quint16(0), quint16(64),
                          quint16(0), quint16(0), quint16(0), quint16(0), quint16(0)})
            put16(d, v);
        record(tail, 0x023E, d); // WINDOW2
        record(tail, 0x000A, {});
        return {out, tail};
    }

    // Copies a sheet's cell records from the bodies' file into the stream.
    bool copyBody(GsfOutput* stream, const Sheet& s) {
        return copyFile(stream, m_bodies, s.bodyStart, s.bodySize);
    }

    // Copies size bytes from start of a temporary file into the stream.
    static bool copyFile(GsfOutput* stream, QTemporaryFile& file, qint64 start, qint64 size) {
        if (size == 0)
            return true;
        if (!file.seek(start))
            return false;
        qint64 left = size;
        while (left > 0) {
            const QByteArray part = file.read(qMin<qint64>(left, spillBytes));
            if (part.isEmpty() || !gsf_output_write(stream, size_t(part.size()),
                                                    reinterpret_cast<const guint8*>(part.constData())))
                return false;
            left -= part.size();
        }
        return true;
    }

    void writeContainer(const QByteArray& globals,
                        const std::vector<std::pair<QByteArray, QByteArray>>& frames) {
        gsf_init();
        errno = 0;
        GError* error = nullptr;
        const QByteArray name = QFile::encodeName(m_path);
        GsfOutput* sink = gsf_output_stdio_new(name.constData(), &error);
        if (!sink) {
            const QString why =
                error ? QString::fromUtf8(error->message) : QStringLiteral("cannot create the file");
            if (error)
                g_error_free(error);
            throw FileError(
                QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_shown), why));
        }
        GsfOutfile* container = gsf_outfile_msole_new(sink);
        GsfOutput* stream = gsf_outfile_new_child(container, "Workbook", FALSE);
        bool ok = stream != nullptr;
        if (ok)
            ok = gsf_output_write(stream, size_t(globals.size()),
                                  reinterpret_cast<const guint8*>(globals.constData()));
        ok = ok && copyFile(stream, m_sst, 0, m_sstSize);
        const auto put = [&](const QByteArray& b) {
            ok = ok &&
                 gsf_output_write(stream, size_t(b.size()), reinterpret_cast<const guint8*>(b.constData()));
        };
        for (size_t i = 0; i < frames.size(); ++i) {
            put(frames[i].first);
            ok = ok && copyBody(stream, m_sheets[i]);
            put(frames[i].second);
        }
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
        if (!ok) {
            const int err = errno;
            throw FileError(QStringLiteral("Cannot write %1: %2")
                                .arg(QDir::toNativeSeparators(m_shown),
                                     err ? systemReason(err)
                                         : QStringLiteral("the workbook could not be written whole")));
        }
    }

    QString m_path;  // the file written, a temporary one for the target
    QString m_shown; // the file messages name
    std::vector<Sheet> m_sheets;
    Sheet* m_sheet = nullptr;
    QTemporaryFile m_bodies;  // every sheet's cell records, one sheet after the other
    QByteArray m_body;        // the newest cell records, not yet in m_bodies
    QTemporaryFile m_strings; // the shared strings
    QTemporaryFile m_sst;     // the shared string table's records, made by save()
    qint64 m_sstSize = 0;
    QByteArray m_stringBytes; // the newest strings, not yet in m_strings
    quint32 m_stringCount = 0;
    QByteArray m_cell;
    std::vector<qsizetype> m_boundSheetOffsets;
};
} // namespace

std::unique_ptr<WorkbookWriter> createXlsWriter(const QString& path, const QString& shownName) {
    return std::make_unique<XlsWriter>(path, shownName);
}
