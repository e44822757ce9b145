#include "cli/resultwriter.h"

#include "engine/field.h"
#include "engine/query.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>

bool parseResultFormat(const QString& name, ResultFormat& format) {
    const QString n = name.toLower();
    if (n == QLatin1String("text"))
        format = ResultFormat::Text;
    else if (n == QLatin1String("csv"))
        format = ResultFormat::Csv;
    else if (n == QLatin1String("tsv"))
        format = ResultFormat::Tsv;
    else
        return false;
    return true;
}

namespace {

QString timeText(const QTime& t) {
    return t.msec() ? t.toString(QStringLiteral("hh:mm:ss.zzz")) : t.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QString cliValueText(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return {};
    switch (field.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        return field.decimalTextAt(row);
    case DataType::Boolean:
        return field.intAt(row) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DataType::Date:
        return field.valueAt(row).toDate().toString(Qt::ISODate);
    case DataType::Time:
        return timeText(field.valueAt(row).toTime());
    case DataType::DateTime: {
        const QDateTime dt = field.valueAt(row).toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time());
    }
    case DataType::Blob:
    case DataType::Bytes: {
        const std::string_view bytes = field.bytesAt(row);
        return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
    }
    default:
        return field.textAt(row);
    }
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString tsvField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

ResultWriter::ResultWriter(FILE* out, ResultFormat format) : m_out(out), m_format(format) {}

void ResultWriter::put(const QString& text) {
    m_buffer += text.toUtf8();
    if (m_buffer.size() > (1 << 20))
        flush();
}

void ResultWriter::flush() {
    if (!m_buffer.isEmpty())
        fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_out);
    m_buffer.clear();
}

void ResultWriter::writeHeader(const Query& query) {
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.field(i)->fieldName();
    if (m_format == ResultFormat::Csv) {
        QStringList cells;
        for (const auto& n : names)
            cells << csvField(n);
        put(cells.join(QLatin1Char(',')) + QLatin1Char('\n'));
    } else if (m_format == ResultFormat::Tsv) {
        QStringList cells;
        for (const auto& n : names)
            cells << tsvField(n);
        put(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    } else {
        QString header, rule;
        for (int i = 0; i < query.fieldCount(); ++i) {
            const int width = std::max<int>({query.field(i)->displayWidth(), int(names[i].size()), 6});
            m_widths << width;
            if (i) {
                header += QLatin1Char(' ');
                rule += QLatin1Char(' ');
            }
            header += names[i].leftJustified(width);
            rule += QString(width, QLatin1Char('='));
        }
        put(header + QLatin1Char('\n') + rule + QLatin1Char('\n'));
    }
}

void ResultWriter::writeRows(const Query& query) {
    const int fields = query.fieldCount();
    QString line;
    for (qsizetype row = 0; row < query.recordCount(); ++row) {
        line.clear();
        for (int i = 0; i < fields; ++i) {
            const Field& f = *query.field(i);
            switch (m_format) {
            case ResultFormat::Csv:
                if (i)
                    line += QLatin1Char(',');
                line += csvField(cliValueText(f, row));
                break;
            case ResultFormat::Tsv:
                if (i)
                    line += QLatin1Char('\t');
                line += tsvField(cliValueText(f, row));
                break;
            case ResultFormat::Text: {
                if (i)
                    line += QLatin1Char(' ');
                const QString text = f.isNullAt(row) ? QStringLiteral("<null>") : cliValueText(f, row);
                const bool number = isIntegerType(f.dataType()) || f.dataType() == DataType::Float ||
                                    f.dataType() == DataType::Currency || f.dataType() == DataType::BCD;
                line += number ? text.rightJustified(m_widths[i]) : text.leftJustified(m_widths[i]);
                break;
            }
            }
        }
        if (m_format == ResultFormat::Text)
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        line += QLatin1Char('\n');
        put(line);
        ++m_rows;
    }
}

qint64 ResultWriter::write(Query& query) {
    bool headerDone = false;
    query.openChunked(10000, [&] {
        if (!headerDone) {
            writeHeader(query);
            headerDone = true;
        }
        writeRows(query);
    });
    flush();
    fflush(m_out);
    return m_rows;
}
