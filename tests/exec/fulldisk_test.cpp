// What the program says when a disk is full: the file that could not be written and the system's
// reason, and nothing reported as saved that was not.
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/errorreport.h"
#include "exec/scriptrunner.h"
#include "fbtempdb.h"
#include "qtprint.h"
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A 64 KiB tmpfs mounted for one test and filled to the last byte on request. Mounting needs
// root; elsewhere the test is skipped (and fails under CI, which runs as root).
class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString& options = QStringLiteral("size=64k")) {
        if (geteuid() != 0) {
            m_why = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          options, QStringLiteral("tmpfs"), m_dir.path()});
        p.waitForFinished();
        m_mounted = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!m_mounted)
            m_why = QString::fromUtf8(p.readAllStandardError());
    }
    ~SmallFilesystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Takes every byte left.
    void fill() {
        QFile f(path(QStringLiteral("filler")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (f.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#define REQUIRE_SMALL_FILESYSTEM(fs)                                                                         \
    do {                                                                                                     \
        if (!(fs).mounted()) {                                                                               \
            if (testservers::underCi() && geteuid() == 0)                                                    \
                FAIL() << "cannot mount a tmpfs: " << (fs).why().toStdString();                              \
            GTEST_SKIP() << "cannot mount a tmpfs: " << (fs).why().toStdString();                            \
        }                                                                                                    \
    } while (0)

} // namespace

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
