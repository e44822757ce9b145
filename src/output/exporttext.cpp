// The text export: a header line of the field names, then one line per row, the fields separated
// by TAB. A TAB, line break or backslash inside a value is written as \t, \n, \r or \\, so every
// line splits back into exactly its values; NULL is an empty field (text has no null of its own);
// binary values are written in hexadecimal.
#include "common/blockwriter.h"
#include "common/textfile.h"
#include "engine/query.h"
#include "output/exportprogress.h"
#include "output/exportstream.h"
#include "output/numbertext.h"
#include "output/textappend.h"

#include <QLocale>
#include <optional>

namespace {

// Escapes the separator, line breaks and the escape character itself in out from `from` on.
void escapeFrom(QString& out, qsizetype from) {
    qsizetype i = from;
    while (i < out.size() && out[i] != u'\t' && out[i] != u'\n' && out[i] != u'\r' && out[i] != u'\\')
        ++i;
    if (i == out.size())
        return;
    QString rest = out.mid(i);
    out.truncate(i);
    for (const QChar c : rest) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
}

// Numbers in the field's text form with the user's decimal point, written straight into the
// line; false for the other kinds.
bool appendPlainNumber(QString& out, const Field& f, qsizetype row, const QString& decimalPoint) {
    switch (f.dataType()) {
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD: {
        if (decimalPoint.size() != 1)
            return false;
        char text[numberTextCapacity];
        char* end = nullptr;
        if (f.isExactNumeric() && f.scale() <= maxNumberTextScale)
            end = scaledText(text, f.intAt(row), f.scale(), true);
        else if (!f.isExactNumeric() && f.def().storeKind == StoreKind::Double)
            end = floatText(text, f.floatAt(row));
        else
            return false; // decimals wider than an integer, kept as their text
        appendNumberText(out, text, end, decimalPoint.at(0));
        return true;
    }
    default:
        return appendIntegerOrTemporal(out, f, row);
    }
}

void appendHex(QString& out, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    for (const char b : bytes) {
        out += QLatin1Char(digits[(uchar(b) >> 4) & 15]);
        out += QLatin1Char(digits[uchar(b) & 15]);
    }
}

class TextExportStream : public ExportStream {
public:
    TextExportStream(const QString& fileName, ExportProgress* progress)
        : m_out(fileName), m_progress(progress), m_decimalPoint(QLocale().decimalPoint()) {
        m_line.reserve(blockChars + 4096);
        m_writer.emplace(m_out);
    }

    void addRows(const Query& q) override {
        if (!m_pump)
            start(q);
        const int fields = q.fieldCount();
        for (qsizetype r = 0; r < q.recordCount(); ++r) {
            m_line += QLatin1Char('\n');
            for (int c = 0; c < fields; ++c) {
                if (c > 0)
                    m_line += QLatin1Char('\t');
                appendValue(*q.field(c), r);
            }
            if (m_line.size() >= blockChars) {
                // Each block is written as lines of its own: its first line break is the
                // previous block's end.
                m_writer->put(m_line.mid(1));
                m_line.clear();
            }
            m_pump->row(++m_done);
        }
    }

    void finish() override {
        if (!m_line.isEmpty())
            m_writer->put(m_line.mid(1));
        m_line.clear();
        m_writer->finish();
        m_writer.reset();
        m_pump.reset();
        m_out.commit();
    }

private:
    static constexpr qsizetype blockChars = 1 << 20;

    void start(const Query& q) {
        m_pump.emplace(m_progress, q.recordCount());
        m_line += QLatin1Char('\n');
        for (int c = 0; c < q.fieldCount(); ++c) {
            if (c > 0)
                m_line += QLatin1Char('\t');
            const qsizetype at = m_line.size();
            m_line += q.field(c)->displayLabel();
            escapeFrom(m_line, at);
        }
    }

    void appendValue(const Field& f, qsizetype r) {
        if (f.isNullAt(r))
            return;
        const DataType t = f.dataType();
        if (t == DataType::Blob || t == DataType::Bytes) {
            appendHex(m_line, f.bytesAt(r));
            return;
        }
        const qsizetype at = m_line.size();
        if (isTextType(t) && isBytesKind(f.def().storeKind))
            appendUtf8(m_line, f.bytesAt(r));
        else if (!appendPlainNumber(m_line, f, r, m_decimalPoint))
            m_line += f.textAt(r);
        escapeFrom(m_line, at);
    }

    TextFileWriter m_out;
    ExportProgress* m_progress;
    QString m_decimalPoint;
    std::optional<ExportPump> m_pump;
    std::optional<BackgroundBlockWriter<TextFileWriter>> m_writer;
    QString m_line;
    qint64 m_done = 0;
};

} // namespace

std::unique_ptr<ExportStream> exportdetail::textStream(const QString& fileName, ExportProgress* progress) {
    return std::make_unique<TextExportStream>(fileName, progress);
}
