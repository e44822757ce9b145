// The exit code of `velmor-cli export` for every format, so that a job can tell a value the format
// refuses (1: the job's fault, change the statement) from a disk that is full (3: the machine's
// fault, run it again elsewhere). Either way no file is left behind.
#include "fbtempdb.h"
#include "smallfilesystem.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QString err;
};

const char* const everyFormat[] = {"lista.xlsx", "lista.xlsm", "lista.xls", "lista.dbf",
                                   "lista.db",   "lista.txt",  "lista.sql"};

class ExportExit : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec({QStringLiteral("CREATE TABLE BIG (ID INTEGER, S VARCHAR(200))"),
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                     "INSERT INTO BIG VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
                     "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); "
                     "I = I + 1; END END")});
        db.connection().close(); // the embedded engine opens a file for one process at a time
    }

    CliRun exportTo(const QString& select, const QString& file) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(VELMOR_CLI_PATH),
                {QStringLiteral("export"), db.database(), select, QStringLiteral("-o"), file});
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    FbTempDb db{QStringLiteral("export_exit")};
    QTemporaryDir config;
    QTemporaryDir work;
};

} // namespace

TEST_F(ExportExit, aValueTheFormatRefusesEndsWithOneAndLeavesNoFile) {
    // A spreadsheet cell holds 32,767 characters; the code page of a text, dBase or Paradox file
    // has no Cyrillic letters. A data script has no value to refuse: what its encoding cannot hold
    // goes out in UTF-8.
    const QString tooLong =
        QStringLiteral("SELECT ID, CAST(LPAD('', 8000, 'a') AS BLOB SUB_TYPE 1) || LPAD('', 8000, 'b') || "
                       "LPAD('', 8000, 'c') "
                       "|| LPAD('', 8000, 'd') || LPAD('', 8000, 'e') AS S FROM BIG WHERE ID < 2");
    const QString cyrillic = QStringLiteral("SELECT ID, CAST(_UTF8 'Жук' AS VARCHAR(10) CHARACTER SET UTF8) "
                                            "AS S FROM BIG");
    // Tables hold no memo: refused by its field before a byte is written.
    const QString memo = QStringLiteral("SELECT ID, CAST(S AS BLOB SUB_TYPE 1) AS S FROM BIG");
    struct Case {
        const char* file;
        const QString& select;
        const char* said;
    };
    const Case cases[] = {
        {"hosszu.xlsx", tooLong, "does not fit into a spreadsheet cell"},
        {"hosszu.xlsm", tooLong, "does not fit into a spreadsheet cell"},
        {"hosszu.xls", tooLong, "does not fit into a spreadsheet cell"},
        {"cirill.dbf", cyrillic, "field S"},
        {"cirill.db", cyrillic, "field S"},
        {"cirill.txt", cyrillic, "windows-1250"},
        {"memo.dbf", memo, "field S has the type Memo"},
        {"memo.db", memo, "field S has the type Memo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun r = exportTo(c.select, work.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said), Qt::CaseInsensitive)) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed().count(QLatin1Char('\n')), 0) << r.err.toStdString();
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ExportExit, aDiskThatFillsHalfWayEndsWithThreeAndLeavesNoFile) {
    for (const char* name : everyFormat) {
        SCOPED_TRACE(name);
        // Room for the start of every file, not for 540 KB of rows that do not compress.
        SmallFilesystem fs(QStringLiteral("size=128k"));
        REQUIRE_SMALL_FILESYSTEM(fs);
        const QString file = fs.path(QString::fromLatin1(name));
        const CliRun r = exportTo(QStringLiteral("SELECT ID, S FROM BIG"), file);
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(file)))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("No space left on device (ENOSPC)")))
            << r.err.toStdString();
        EXPECT_TRUE(QDir(fs.path(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
