// What the program says when a disk is full: the file that could not be written and the system's
// reason, and nothing reported as saved that was not.
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/errorreport.h"
#include "exec/scriptrunner.h"
#include "fbtempdb.h"
#include "output/rtf.h"
#include "qtprint.h"
#include "schema/datascript.h"
#include "servers.h"
#include "smallfilesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(FullDisk, companionThatCannotBeWrittenKeepsTheScriptAndSaysWhy) {
    SmallFilesystem fs;
    REQUIRE_SMALL_FILESYSTEM(fs);
    FbTempDb db;
    db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)")});
    const QString script = fs.path(QStringLiteral("load.sql"));
    QStringList lines{QStringLiteral("insert into T values (1);")};
    for (int i = 0; i < 200; ++i) // failing statements enough to need more than one buffer of the file
        lines << QStringLiteral(
                     "insert into T values (1); /* duplicate %1 with some text to make it longer */")
                     .arg(i);
    TextFileWriter::writeAllLines(script, lines);
    fs.fill();

    Query q(QStringLiteral("q_sql"));
    QStringList log, shown;
    const ScriptRunResult r = RunScriptFile(
        script, true, q, [&](const QStringList& l) { log << l; }, [&](const QString& m) { shown << m; });
    EXPECT_EQ(r.executed, 1);
    EXPECT_EQ(r.failed, 200);
    EXPECT_EQ(log.size(), 200); // the log still holds every failed statement
    const QString bad = QDir::toNativeSeparators(script + QStringLiteral("_BAD.TXT"));
    EXPECT_TRUE(r.companionError.contains(bad)) << r.companionError.toStdString();
    EXPECT_TRUE(r.companionError.contains(QStringLiteral("No space left on device")))
        << r.companionError.toStdString();
    EXPECT_TRUE(r.renamedTo.isEmpty());
    EXPECT_TRUE(QFile::exists(script)) << "a script whose failures were not stored is not renamed _done_";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(r.companionError));
    EXPECT_FALSE(shown[0].contains(QStringLiteral("Unknown error")));
    // No half-written companion and no temporary file is left behind.
    EXPECT_EQ(QDir(fs.path(QString())).entryList(QDir::Files), (QStringList{"filler", "load.sql"}));
}

TEST(FullDisk, errorFileThatCannotBeWrittenIsReportedWithTheReason) {
    SmallFilesystem fs;
    REQUIRE_SMALL_FILESYSTEM(fs);
    fs.fill();
    const ErrorReport report = reportError(std::make_exception_ptr(AppError(QString(5000, QLatin1Char('x')))),
                                           true, false, {}, fs.path(QString()));
    const QString failure = report.lines.value(report.lines.size() - 2);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("A hibafájl nem írható."))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("No space left on device"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("/Error_"))) << failure.toStdString();
    EXPECT_EQ(QDir(fs.path(QString())).entryList(QDir::Files), QStringList{"filler"});
}

TEST(FullDisk, readOnlyFolderIsReportedWithTheReason) {
    SmallFilesystem fs(QStringLiteral("size=64k,ro"));
    REQUIRE_SMALL_FILESYSTEM(fs);
    try {
        TextFileWriter::writeAllLines(fs.path(QStringLiteral("x.txt")), {QStringLiteral("a")});
        ADD_FAILURE() << "a file was written into a read-only folder";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("x.txt"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Read-only file system")))
            << e.message().toStdString();
    }
}

TEST(FullDisk, everyWholeFileWriterNamesTheFileAndTheReasonAndLeavesNothingBehind) {
    SmallFilesystem fs;
    REQUIRE_SMALL_FILESYSTEM(fs);
    FbTempDb db;
    db.exec(
        {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(200))"),
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 500) DO BEGIN "
                        "INSERT INTO T VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); "
                        "I = I + 1; END END")});
    const QStringList many(2000, QStringLiteral("a line long enough to need more than the free space"));
    fs.fill();
    struct Case {
        const char* file;
        std::function<void(const QString&)> write;
    } cases[] = {
        {"script.sql", [&](const QString& f) { TextFileWriter::writeAllLines(f, many); }},
        {"lista.rtf", [&](const QString& f) { WriteRtf(f, many, RtfFont()); }},
        {"data.sql",
         [&](const QString& f) {
             Query q(QStringLiteral("q_data"));
             q.setSql(QStringLiteral("SELECT * FROM T"));
             WriteInsertScript(q, f, QStringLiteral("T"), false, false);
         }},
    };
    for (const Case& c : cases) {
        const QString file = fs.path(QString::fromLatin1(c.file));
        QString message;
        try {
            c.write(file);
        } catch (const AppError& e) {
            message = e.message();
        }
        EXPECT_FALSE(message.contains(u'\n')) << c.file << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file)))
            << c.file << ": " << message.toStdString();
        // The system's reason, in the language the tests run in (the system's text or Qt's own).
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) ||
                    message.contains(QCoreApplication::translate("QIODevice", "No space left on device")))
            << c.file << ": " << message.toStdString();
        EXPECT_EQ(QDir(fs.path(QString())).entryList(QDir::Files), QStringList{"filler"}) << c.file;
    }
}
