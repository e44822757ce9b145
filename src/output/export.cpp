#include "output/export.h"

#include "common/interaction.h"
#include "common/msg.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "common/blockwriter.h"
#include "output/exportfile.h"
#include "output/exportprogress.h"
#include "output/filereplace.h"
#include "output/textappend.h"
#include "output/workbook.h"
#include "schema/datascript.h"

#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace {
// The width a fresh sheet gives its columns, in characters.
constexpr double defaultColumnWidth = 8.43;

// The sheet a new workbook brings that the export does not fill: new workbooks of the
// spreadsheet program keep one empty sheet behind the data.
const char* const spareSheetName = "Munka2";

void writeHeader(WorkbookWriter& book, const Query& q) {
    std::vector<SheetCell> labels(size_t(q.fieldCount()));
    for (int c = 0; c < q.fieldCount(); ++c) {
        const Field* f = q.field(c);
        if (f->displayWidth() >= defaultColumnWidth)
            book.setColumnWidth(c, f->displayWidth());
        labels[size_t(c)].setText(f->displayLabel());
    }
    book.writeRow(0, labels);
}

// Writes one data set from the sheet named baseName on, adding overflow sheets as rows run out.
void writeDataSetSheets(WorkbookWriter& book, Query& q, const QString& baseName, qint64 maxRows,
                        QStringList& taken, ExportProgress* progress) {
    if (!q.active())
        q.open();
    if (q.fieldCount() > book.maxColumns())
        throw AppError(
            QStringLiteral("The result has %1 fields; a sheet of this file type holds at most %2 columns.")
                .arg(q.fieldCount())
                .arg(book.maxColumns()));
    const qsizetype rows = q.recordCount();
    ExportPump pump(progress, rows);
    book.addSheet(baseName);
    taken << baseName;
    writeHeader(book, q);
    qint64 sheetRow = 1;
    int overflow = 0;
    std::vector<SheetCell> cells(size_t(q.fieldCount()));
    for (qsizetype r = 0; r < rows; ++r) {
        for (int c = 0; c < q.fieldCount(); ++c)
            fillSheetCell(cells[size_t(c)], *q.field(c), r);
        book.writeRow(sheetRow, cells);
        ++sheetRow;
        if (sheetRow >= maxRows) {
            ++overflow;
            const QString name =
                validSheetName(baseName + QLatin1Char('_') + QString::number(overflow), taken);
            book.addSheet(name);
            taken << name;
            writeHeader(book, q);
            sheetRow = 1;
        }
        pump.row(r + 1);
    }
}

bool isLeftAligned(DataType t) {
    switch (t) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo:
    case DataType::Blob:
    case DataType::Bytes:
        return true;
    default:
        return false;
    }
}

void appendDigits(QString& out, qint64 value, int width) {
    char buffer[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 v = negative ? quint64(0) - quint64(value) : quint64(value);
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        buffer[n++] = '0';
    if (negative)
        out += QLatin1Char('-');
    while (n > 0)
        out += QLatin1Char(buffer[--n]);
}

void appendTime(QString& out, qint64 ticks) {
    const qint64 seconds = ticks / temporal::ticksPerSecond;
    appendDigits(out, seconds / 3600, 2);
    out += QLatin1Char(':');
    appendDigits(out, seconds / 60 % 60, 2);
    out += QLatin1Char(':');
    appendDigits(out, seconds % 60, 2);
}

void appendDate(QString& out, qint64 julianDay) {
    int y = 0, m = 0, d = 0;
    temporal::toDate(int32_t(julianDay)).getDate(&y, &m, &d);
    appendDigits(out, y, 4);
    out += QLatin1Char('.');
    appendDigits(out, m, 2);
    out += QLatin1Char('.');
    appendDigits(out, d, 2);
}

// The field's text form (Field::textAt) of integers, dates and times, written straight into the
// line; false for the other kinds.
bool appendPlainValue(QString& out, const Field& f, qsizetype row) {
    switch (f.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        appendDigits(out, f.intAt(row), 1);
        return true;
    case DataType::Date:
        appendDate(out, f.intAt(row));
        return true;
    case DataType::Time:
        appendTime(out, f.intAt(row));
        return true;
    case DataType::DateTime: {
        const qint64 v = f.intAt(row);
        appendDate(out, v / temporal::ticksPerDay);
        if (v % temporal::ticksPerDay != 0) {
            out += QLatin1Char(' ');
            appendTime(out, v % temporal::ticksPerDay);
        }
        return true;
    }
    default:
        return false;
    }
}

bool isZeroWhenNull(DataType t) {
    switch (t) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        return true;
    default:
        return false;
    }
}

// dBase and Paradox keep no difference between a null and an empty text (both are a blank
// field), so only numbers need writing differently: a blank number would read back as null.
} // namespace

WorkbookLimits& workbookLimits() {
    static WorkbookLimits limits;
    return limits;
}

QString ExportToExcel(const std::vector<Query*>& dataSets, const QStringList& sheetNames,
                      const QString& fileName, ExportProgress* progress) {
    QString name = fileName;
    if (name.isEmpty())
        name = Tqexportfm::instance().AskExportFileName(QString(), 2);
    WorkbookWriter::Format format;
    // A workbook under a .DBF or .TXT name would only mislead whoever opens it.
    if (name.isEmpty() || !workbookFormatOf(exportExtension(name), format)) {
        ui().information(QStringLiteral("Adjon meg egy érvényes fájlnevet"));
        return {};
    }
    FileReplacement target(name);
    auto book = createWorkbookWriter(format, target.tempPath());
    const qint64 maxRows = workbookLimits().maxRows > 1 ? workbookLimits().maxRows : book->maxRows();
    QStringList taken;
    for (size_t i = 0; i < dataSets.size(); ++i) {
        Query& q = *dataSets[i];
        const QString wanted = qsizetype(i) < sheetNames.size() ? sheetNames[qsizetype(i)] : q.name();
        const QString baseName = validSheetName(wanted, taken, sheetSuffixRoom);
        try {
            writeDataSetSheets(*book, q, baseName, maxRows, taken, progress);
        } catch (const std::exception& e) {
            const auto* app = dynamic_cast<const AppError*>(&e);
            const QString why = app ? app->message() : QString::fromLocal8Bit(e.what());
            // A workbook without this data set is no export of it: the old file stays.
            ui().error(q.name() + QStringLiteral(": a lekérdezés nem nyitható (can not open query)") +
                       QLatin1Char('\n') + why);
            return {};
        }
    }
    book->addSheet(validSheetName(QString::fromLatin1(spareSheetName), taken));
    book->save();
    book.reset();
    target.commit();
    if (ShowMsgDialog(QStringLiteral("A fájl: ") + name + QStringLiteral("elkészült: \rKívánja megnyitni?"),
                      0) == 0)
        OpenInExcel(name);
    return name;
}

void OpenInExcel(const QString& fileName) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty() && QProcess::startDetached(soffice, {QStringLiteral("-n"), fileName}))
        return;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && QProcess::startDetached(opener, {fileName}))
        return;
    ui().error(QStringLiteral("Excel not found"));
}

void writeTextExport(const QString& fileName, Query& dataSet, ExportProgress* progress) {
    struct Column {
        const Field* field;
        int width;
        bool left;
        bool binary;
        bool utf8; // a text the store holds as UTF-8
    };
    std::vector<Column> columns;
    for (int c = 0; c < dataSet.fieldCount(); ++c) {
        const Field* f = dataSet.field(c);
        const int width = int(qMax<qsizetype>(f->displayLabel().size(), f->displayWidth()));
        const bool binary = f->dataType() == DataType::Blob || f->dataType() == DataType::Bytes;
        columns.push_back({f, width, isLeftAligned(f->dataType()), binary,
                           !binary && isBytesKind(f->def().storeKind) && isTextType(f->dataType())});
    }
    TextFileWriter out(fileName);
    const qsizetype rows = dataSet.recordCount();
    ExportPump pump(progress, rows);
    constexpr qsizetype blockChars = 1 << 20;
    QString line;
    line.reserve(blockChars + 4096);
    std::optional<BackgroundBlockWriter<TextFileWriter>> writer(std::in_place, out);
    qsizetype linesInBlock = 0;
    for (qsizetype r = 0; r < rows; ++r) {
        if (linesInBlock++ > 0)
            line += QLatin1Char('\n');
        for (const Column& c : columns) {
            const qsizetype start = line.size();
            if (!c.left)
                appendBlanks(line, c.width); // room for the value on the right, trimmed below
            const qsizetype valueStart = line.size();
            if (c.field->isNullAt(r)) {
            } else if (c.binary) {
                line += QLatin1String("(BLOB)");
            } else if (c.utf8) {
                appendUtf8(line, c.field->bytesAt(r));
            } else if (!appendPlainValue(line, *c.field, r)) {
                line += c.field->textAt(r);
            }
            // One line per row: line breaks inside a value become blanks.
            for (qsizetype i = valueStart; i < line.size(); ++i)
                if (line[i] == QLatin1Char('\n') || line[i] == QLatin1Char('\r'))
                    line[i] = QLatin1Char(' ');
            const qsizetype length = line.size() - valueStart;
            if (c.left) {
                appendBlanks(line, c.width - length + 2);
            } else {
                // The value moves left over the blanks it does not need.
                const qsizetype unused = qMin<qsizetype>(c.width, length);
                line.remove(start, unused);
                line += QLatin1String("  ");
            }
        }
        if (line.size() >= blockChars) {
            writer->put(std::move(line));
            line = QString();
            line.reserve(blockChars + 4096);
            linesInBlock = 0;
        }
        pump.row(r + 1);
    }
    if (linesInBlock > 0)
        writer->put(std::move(line));
    writer->finish();
    writer.reset();
    out.commit();
}

void writeTableExport(const QString& fileName, Query& dataSet) {
    std::vector<FieldDef> defs;
    bool needsCorrection = false;
    const ResultStore& rows = dataSet.store();
    for (int c = 0; c < dataSet.fieldCount(); ++c) {
        const Field* f = dataSet.field(c);
        defs.push_back(f->def());
        if (!isZeroWhenNull(f->dataType()))
            continue;
        for (qsizetype r = 0; r < rows.rowCount() && !needsCorrection; ++r)
            needsCorrection = rows.isNull(r, c);
    }
    if (!needsCorrection) {
        writeFileTable(fileName, defs, rows);
        return;
    }
    // Null numbers become 0, in a copy: the data set stays as it is.
    std::vector<StoreKind> kinds;
    for (int c = 0; c < rows.columnCount(); ++c)
        kinds.push_back(rows.kind(c));
    ResultStore copy;
    copy.reset(kinds);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const StoreKind k = kinds[size_t(c)];
            if (rows.isNull(r, c)) {
                const DataType t = defs[size_t(c)].dataType;
                if (isZeroWhenNull(t) && k == StoreKind::Double)
                    copy.appendDouble(c, 0);
                else if (isZeroWhenNull(t) && isIntKind(k))
                    copy.appendInt(c, 0);
                else if (isZeroWhenNull(t))
                    copy.appendBytes(c, "0", 1);
                else
                    copy.appendNull(c);
            } else if (isIntKind(k)) {
                copy.appendInt(c, rows.intAt(r, c));
            } else if (k == StoreKind::Double) {
                copy.appendDouble(c, rows.doubleAt(r, c));
            } else {
                const auto b = rows.bytesAt(r, c);
                copy.appendBytes(c, b.data(), b.size());
            }
        }
        copy.finishRow();
    }
    writeFileTable(fileName, defs, copy);
}

QString ExportDataSet(Query& dataSet, const QString& sqlTableName, ExportProgress* progress) {
    if (!dataSet.active())
        dataSet.open();
    if (dataSet.recordCount() == 0) {
        ui().information(QStringLiteral("Nincs adat, amit tárolni lehetne."));
        return {};
    }
    const QString name = Tqexportfm::instance().AskExportFileName(QString(), 1);
    if (name.isEmpty())
        return {};
    const QString ext = exportExtension(name);
    WorkbookWriter::Format format;
    if (workbookFormatOf(ext, format))
        return ExportToExcel({&dataSet}, {dataSet.name()}, name, progress);
    if (ext == QLatin1String(".SQL"))
        WriteInsertScript(dataSet, name, sqlTableName, false, false);
    else if (ext == QLatin1String(".TXT"))
        writeTextExport(name, dataSet, progress);
    else
        writeTableExport(name, dataSet);
    return name;
}
