// Every export format read back by a reader we did not write (Python's openpyxl, xlrd and dbfread,
// LibreOffice for the workbooks and the dBase table, Python's own string splitting for the text
// file; our reader only for Paradox, which Debian has no other reader of), on a table of every type with a
// NULL in every column, written in chunks of two rows as `velmor-cli export` writes them.
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/exportstream.h"
#include "servers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const readerScript = R"PY(
import sys, json, datetime
path = sys.argv[1]
ext = path.rsplit('.', 1)[1].lower()
def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    if isinstance(v, bytes):
        return v.hex()
    if hasattr(v, 'as_tuple'):
        return str(v)
    return v
rows = []
if ext in ('xlsx', 'xlsm'):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = [[plain(c) for c in r] for r in ws.iter_rows(values_only=True)]
elif ext == 'xls':
    import xlrd
    sh = xlrd.open_workbook(path).sheet_by_index(0)
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                row.append(bool(cell.value))
            else:
                row.append(cell.value)
        rows.append(row)
elif ext == 'dbf':
    import dbfread
    t = dbfread.DBF(path, encoding='cp1250', char_decode_errors='strict')
    rows = [t.field_names] + [[plain(v) for v in rec.values()] for rec in t]
elif ext == 'csv':
    import csv
    with open(path, newline='', encoding='utf-8') as f:
        rows = [[v if v != '' else None for v in r] for r in csv.reader(f)]
elif ext == 'txt':
    text = open(path, 'rb').read().decode('cp1250')
    lines = text.split('\r\n')
    if lines[-1] == '':
        lines.pop()
    def unescape(s):
        out, i = '', 0
        while i < len(s):
            if s[i] == '\\':
                out += {'t': '\t', 'n': '\n', 'r': '\r', '\\': '\\'}[s[i + 1]]
                i += 2
            else:
                out += s[i]
                i += 1
        return out
    rows = [[unescape(f) if f != '' else None for f in l.split('\t')] for l in lines]
print(json.dumps(rows))
)PY";

// Every type; row 1 holds values, row 2 a NULL in every column but ID, row 3 a NULL ID.
const char* const allTypes =
    "CREATE TABLE ALLT (ID INTEGER, SI SMALLINT, BI BIGINT, DP DOUBLE PRECISION, FL FLOAT, NU NUMERIC(18,4), "
    "DE DECIMAL(9,2), DT DATE, TM TIME, TS TIMESTAMP, CH CHAR(5), VC VARCHAR(40), BO BOOLEAN, "
    "ME BLOB SUB_TYPE 1, BL BLOB)";
const char* const allRows[] = {
    "INSERT INTO ALLT VALUES (1, -7, 1152921504606846976, 1.5, 2.25, 12345.6789, -12.5, '2024-01-31', "
    "'13:45:10.1234', '2024-01-31 13:45:10.1234', 'ab', 'árvíz \"x\"' || ASCII_CHAR(9) || 'tab\\', TRUE, "
    "'line1' || ASCII_CHAR(10) || 'line2', x'00FF')",
    "INSERT INTO ALLT (ID) VALUES (2)",
    "INSERT INTO ALLT VALUES (NULL, 3, 4, -0.5, 0.5, 1, 2, '1999-12-31', '00:00:00', '1999-12-31 23:59:59', "
    "'c', 'd', FALSE, 'e', x'01')",
};
const char* const tableColumns = "ID, SI, BI, DP, FL, NU, DE, DT, TM, TS, CH, VC, BO";
const char* const allColumns = "ID, SI, BI, DP, FL, NU, DE, DT, TM, TS, CH, VC, BO, ME, BL";

class ExportReaders : public ::testing::Test {
protected:
    void SetUp() override {
        Session::instance().settings() = Settings();
        QStringList fixture{QString::fromLatin1(allTypes)};
        for (const char* row : allRows)
            fixture << QString::fromUtf8(row);
        db.exec(fixture);
    }

    // Exports the rows in chunks of two, as the command line does.
    QString exportChunked(const QString& name, const char* columns) {
        const QString file = dir.filePath(name);
        Query q(QStringLiteral("Q"));
        q.setSql(QStringLiteral("SELECT %1 FROM ALLT ORDER BY ID NULLS LAST").arg(QLatin1String(columns)));
        std::unique_ptr<ExportStream> out;
        q.openChunked(2, [&] {
            if (!out)
                out = createExportStream(file, QStringLiteral("ALLT"), nullptr);
            out->addRows(q);
        });
        out->finish();
        return file;
    }

    // The rows as the outside reader gives them; empty when it cannot run here.
    QJsonArray readBack(const QString& file) {
        // Debian's own Python: the readers come as its packages (another python3 may come first
        // in PATH).
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromUtf8(readerScript), file});
        p.waitForFinished(60000);
        const QByteArray err = p.readAllStandardError();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_readerError = QString::fromUtf8(err);
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

    FbTempDb db;
    FakeInteraction fake;
    QTemporaryDir dir;
    QString m_readerError;
};

#define READ_BACK(rows, file)                                                                                \
    const QJsonArray rows = readBack(file);                                                                  \
    if (rows.isEmpty()) {                                                                                    \
        if (testservers::underCi() || !m_readerError.contains(QLatin1String("ModuleNotFoundError")))         \
            FAIL() << "the reader failed: " << m_readerError.toStdString();                                  \
        GTEST_SKIP() << "the Python reader is not installed (tools/packages.txt)";                           \
    }

QString text(const QJsonValue& v) {
    return v.isString() ? v.toString()
                        : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// Every column of row 2 but ID is NULL, and row 3's ID.
void expectNulls(const QJsonArray& rows, int columns) {
    ASSERT_EQ(rows.size(), 4);
    for (int c = 1; c < columns; ++c)
        EXPECT_TRUE(rows[2].toArray()[c].isNull())
            << "column " << c << ": " << text(rows[2].toArray()[c]).toStdString();
    EXPECT_TRUE(rows[3].toArray()[0].isNull());
}

} // namespace

TEST_F(ExportReaders, workbooksKeepEveryValueAndEveryNull) {
    for (const char* name : {"alltypes.xlsx", "alltypes.xlsm", "alltypes.xls"}) {
        SCOPED_TRACE(name);
        const QString file = exportChunked(QString::fromLatin1(name), allColumns);
        READ_BACK(rows, file);
        expectNulls(rows, 15);
        const QJsonArray header = rows[0].toArray();
        EXPECT_EQ(header[0].toString(), QStringLiteral("ID"));
        EXPECT_EQ(header[14].toString(), QStringLiteral("BL"));
        const QJsonArray r = rows[1].toArray();
        EXPECT_EQ(r[0].toDouble(), 1);
        EXPECT_EQ(r[1].toDouble(), -7);
        EXPECT_EQ(r[2].toString(),
                  QStringLiteral("1152921504606846976")); // more digits than a cell number keeps
        EXPECT_EQ(r[3].toDouble(), 1.5);
        EXPECT_EQ(r[4].toDouble(), 2.25);
        EXPECT_EQ(r[5].toDouble(), 12345.6789);
        EXPECT_EQ(r[6].toDouble(), -12.5);
        EXPECT_EQ(r[10].toString(), QStringLiteral("ab   ")); // CHAR(5) keeps its width
        EXPECT_EQ(r[11].toString(), QStringLiteral("árvíz \"x\"\ttab\\"));
        EXPECT_TRUE(r[12].toBool());
        EXPECT_EQ(r[13].toString(), QStringLiteral("line1\nline2"));
        EXPECT_EQ(r[14].toString(), QStringLiteral("(BLOB)"));
        if (QByteArray(name).endsWith(".xls")) {
            EXPECT_EQ(r[7].toDouble(), 45322); // the date serial
        } else {
            EXPECT_TRUE(r[7].toString().startsWith(QStringLiteral("2024-01-31"))) << text(r[7]).toStdString();
            EXPECT_TRUE(r[9].toString().startsWith(QStringLiteral("2024-01-31T13:45:10")))
                << text(r[9]).toStdString();
        }
        EXPECT_FALSE(rows[3].toArray()[12].toBool());
    }
}

TEST_F(ExportReaders, dbaseKeepsNullsBlankAndTimesAsText) {
    const QString file = exportChunked(QStringLiteral("alltypes.dbf"), tableColumns);
    READ_BACK(rows, file);
    ASSERT_EQ(rows.size(), 4);
    const QJsonArray r = rows[1].toArray();
    EXPECT_EQ(r[0].toDouble(), 1);
    EXPECT_EQ(r[2].toDouble(), 1152921504606846976.0);
    EXPECT_EQ(r[5].toDouble(), 12345.6789);
    EXPECT_EQ(r[7].toString(), QStringLiteral("2024-01-31"));
    EXPECT_EQ(r[8].toString(), QStringLiteral("13:45:10.1234"));
    EXPECT_EQ(r[9].toString(), QStringLiteral("2024-01-31 13:45:10.1234"));
    EXPECT_EQ(r[11].toString(), QStringLiteral("árvíz \"x\"\ttab\\"));
    EXPECT_TRUE(r[12].toBool());
    // dbfread gives a blank number, date and logical as None; a blank text is an empty text.
    const QJsonArray nulls = rows[2].toArray();
    for (int c : {1, 2, 3, 4, 5, 6, 7, 12})
        EXPECT_TRUE(nulls[c].isNull()) << "column " << c << ": " << text(nulls[c]).toStdString();
    for (int c : {8, 9, 10, 11})
        EXPECT_EQ(nulls[c].toString(), QString()) << "column " << c;
    EXPECT_TRUE(rows[3].toArray()[0].isNull());

    // The raw record of row 2: the deletion mark, then blanks after ID's 11 characters.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const int headerLength = uchar(bytes[8]) | uchar(bytes[9]) << 8;
    const int recordLength = uchar(bytes[10]) | uchar(bytes[11]) << 8;
    const QByteArray record = bytes.mid(headerLength + recordLength, recordLength);
    EXPECT_EQ(record.mid(1, 11).trimmed(), QByteArray("2"));
    EXPECT_EQ(record.mid(12), QByteArray(recordLength - 12, ' '));
}

TEST_F(ExportReaders, paradoxKeepsNullsAsBlankFields) {
    const QString file = exportChunked(QStringLiteral("alltypes.db"), tableColumns);
    FileTable t;
    t.open(file);
    ASSERT_EQ(t.recordCount(), 3);
    qsizetype row = 0;
    const auto fields = t.createFields(&row);
    for (size_t c = 1; c < fields.size(); ++c)
        EXPECT_TRUE(fields[c]->isNullAt(1)) << fields[c]->fieldName().toStdString();
    EXPECT_TRUE(fields[0]->isNullAt(2));
    EXPECT_EQ(fields[2]->decimalTextAt(0), QStringLiteral("1152921504606846976"));
    EXPECT_EQ(fields[5]->decimalTextAt(0), QStringLiteral("12345.6789"));
    EXPECT_EQ(fields[3]->floatAt(0), 1.5);
    EXPECT_EQ(fields[11]->textAt(0), QStringLiteral("árvíz \"x\"\ttab\\"));
    EXPECT_EQ(fields[1]->intAt(2), 3);
}

TEST_F(ExportReaders, textSplitsBackIntoItsValues) {
    const QString file = exportChunked(QStringLiteral("alltypes.txt"), allColumns);
    READ_BACK(rows, file);
    expectNulls(rows, 15);
    for (const QJsonValue& line : rows)
        EXPECT_EQ(line.toArray().size(), 15);
    EXPECT_EQ(rows[0].toArray()[11].toString(), QStringLiteral("VC"));
    const QJsonArray r = rows[1].toArray();
    EXPECT_EQ(r[2].toString(), QStringLiteral("1152921504606846976"));
    EXPECT_EQ(r[10].toString(), QStringLiteral("ab   ")); // CHAR(5) keeps its width
    EXPECT_EQ(r[11].toString(), QStringLiteral("árvíz \"x\"\ttab\\"));
    EXPECT_EQ(r[13].toString(), QStringLiteral("line1\nline2"));
    EXPECT_EQ(r[14].toString(), QStringLiteral("00FF"));
    EXPECT_TRUE(r[9].toString().startsWith(QStringLiteral("2024.01.31 13:45:10")));
}

TEST_F(ExportReaders, theTypedExtensionDecidesTheFormatAndNamesTheRules) {
    Query q(QStringLiteral("Q"));
    q.setSql(QStringLiteral("SELECT ID, TS FROM ALLT"));
    q.open();
    // Typed under the Excel filter: a dBase table, under its own name.
    fake.fileAnswers.enqueue(dir.filePath(QStringLiteral("termekek.dbf")));
    fake.filterAnswers.enqueue(1);
    EXPECT_EQ(ExportDataSet(q, QString(), nullptr), dir.filePath(QStringLiteral("termekek.dbf")));
    FileTable t;
    t.open(dir.filePath(QStringLiteral("termekek.dbf")));
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("termekek.dbf.XLS"))));
    EXPECT_EQ(Tqexportfm::instance().filterIndex, 3);
    // "to XLS" starts on the XLS filter whatever was used last.
    fake.fileAnswers.enqueue(std::nullopt);
    ExportToExcel({&q}, {QStringLiteral("Q")}, QString(), nullptr);
    EXPECT_EQ(fake.filterIndexes.last(), 1);
    // The dialog's type list says how dBase takes times.
    EXPECT_TRUE(Tqexportfm::instance().filter.contains(QStringLiteral("TIMESTAMP, TIME szövegként")));
    EXPECT_TRUE(exportRules().contains(QStringLiteral("NULL is a blank field")));
}

TEST_F(ExportReaders, libreOfficeOpensEveryWorkbookAndTheDbaseTableWithTheirValuesAndNulls) {
    // The desktop's spreadsheet program is what "show in the spreadsheet application" opens: our
    // own .xls writer must satisfy it, not only xlrd.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        if (testservers::underCi())
            FAIL() << "LibreOffice (soffice) is not installed (tools/packages.txt)";
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // A profile of its own: another LibreOffice running on the machine must not take the job.
    const auto convert = [&](const QStringList& files, const QStringList& options) {
        QProcess office;
        office.start(soffice,
                     QStringList{QStringLiteral("-env:UserInstallation=file://") +
                                     dir.filePath(QStringLiteral("profile")),
                                 QStringLiteral("--headless")} +
                         options +
                         QStringList{QStringLiteral("--convert-to"),
                                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                     QStringLiteral("--outdir"), dir.filePath(QStringLiteral("csv"))} +
                         files);
        return office.waitForFinished(300000);
    };
    ASSERT_TRUE(convert({exportChunked(QStringLiteral("lo_x.xlsx"), allColumns),
                         exportChunked(QStringLiteral("lo_m.xlsm"), allColumns),
                         exportChunked(QStringLiteral("lo_s.xls"), allColumns)},
                        {}));
    // Calc does not take a dBase table's code page from its language byte: it is told (33 is
    // Windows-1250 among LibreOffice's encodings).
    ASSERT_TRUE(convert({exportChunked(QStringLiteral("lo_d.dbf"), tableColumns)},
                        {QStringLiteral("--infilter=dBase:33")}));
    for (const char* name : {"lo_x", "lo_m", "lo_s", "lo_d"}) {
        SCOPED_TRACE(name);
        const bool dbase = QByteArray(name) == "lo_d";
        READ_BACK(rows, dir.filePath(QStringLiteral("csv/%1.csv").arg(QLatin1String(name))));
        ASSERT_EQ(rows.size(), 4);
        // Calc heads a dBase column with its type and width too ("ID,N,11,0").
        EXPECT_TRUE(rows[0].toArray()[0].toString().startsWith(QStringLiteral("ID")));
        const QJsonArray r = rows[1].toArray();
        EXPECT_EQ(r[0].toString(), QStringLiteral("1"));
        EXPECT_EQ(r[1].toString(), QStringLiteral("-7"));
        EXPECT_EQ(r[3].toString(), QStringLiteral("1.5"));
        EXPECT_EQ(r[11].toString(), QStringLiteral("árvíz \"x\"\ttab\\"));
        if (!dbase) {
            EXPECT_EQ(r[13].toString(), QStringLiteral("line1\nline2"));
        }
        // Row 2: nothing but its ID; row 3: no ID.
        const QJsonArray nulls = rows[2].toArray();
        ASSERT_EQ(nulls.size(), dbase ? 13 : 15);
        for (int c = 1; c < nulls.size(); ++c)
            EXPECT_TRUE(nulls[c].isNull()) << "column " << c << ": " << text(nulls[c]).toStdString();
        EXPECT_TRUE(rows[3].toArray()[0].isNull());
    }
}
