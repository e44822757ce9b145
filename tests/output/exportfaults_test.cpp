// What every export writer says when its file cannot be written: a full disk and a read-only
// folder give one line of ours that names the file and the system's reason, no library's own
// output, and no file or temporary file left behind.
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "output/exportstream.h"
#include "servers.h"
#include "smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {


// What a writer prints on stderr while it runs.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_saved = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 2);
    }
    QString take() {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        std::rewind(m_file);
        QByteArray text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            text.append(buffer, qsizetype(n));
        std::fclose(m_file);
        return QString::fromUtf8(text);
    }

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
};

const char* const formats[] = {"lista.txt", "lista.xlsx", "lista.xls", "lista.dbf", "lista.db"};

class ExportFaults : public ::testing::Test {
protected:
    void SetUp() override {
        Session::instance().settings() = Settings();
        db.exec({QStringLiteral("CREATE TABLE BIG (ID INTEGER, S VARCHAR(200))"),
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                     "INSERT INTO BIG VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
                     "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); "
                     "I = I + 1; END END")});
    }

    // The export's error message, or empty when it succeeded.
    QString exportTo(const QString& file, QString* printed = nullptr) {
        Query q(QStringLiteral("Q"));
        q.setSql(QStringLiteral("SELECT ID, S FROM BIG"));
        StderrCapture capture;
        QString message;
        try {
            std::unique_ptr<ExportStream> out;
            q.openChunked(1000, [&] {
                if (!out)
                    out = createExportStream(file, QStringLiteral("BIG"), nullptr);
                out->addRows(q);
            });
            out->finish();
        } catch (const AppError& e) {
            message = e.message();
        }
        const QString err = capture.take();
        if (printed)
            *printed = err;
        return message;
    }

    FbTempDb db;
    FakeInteraction fake;
};

} // namespace

TEST_F(ExportFaults, aFullDiskIsNamedWithTheFileAndTheSystemsReason) {
    for (const char* name : formats) {
        SCOPED_TRACE(name);
        // Room for the start of every file, not for 540 KB of rows that do not compress.
        SmallFilesystem fs(QStringLiteral("size=128k"));
        REQUIRE_SMALL_FILESYSTEM(fs);
        const QString file = fs.path(QString::fromLatin1(name));
        QString printed;
        const QString message = exportTo(file, &printed);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(file)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("No space left on device (ENOSPC)")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
        EXPECT_TRUE(printed.isEmpty()) << printed.toStdString(); // no "[ERROR]" of libxlsxwriter
        EXPECT_TRUE(QDir(fs.path(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ExportFaults, aReadOnlyOrMissingFolderIsRefusedBeforeAnyRowIsRead) {
    SmallFilesystem fs(QStringLiteral("size=64k,ro"));
    REQUIRE_SMALL_FILESYSTEM(fs);
    for (const char* name : formats) {
        SCOPED_TRACE(name);
        const QString file = fs.path(QString::fromLatin1(name));
        const QString message = exportTo(file);
        EXPECT_EQ(message, QStringLiteral("Cannot write %1: Read-only file system (EROFS)").arg(file));
        const QString missing = fs.path(QStringLiteral("nincs/") + QString::fromLatin1(name));
        EXPECT_TRUE(exportTo(missing).contains(QStringLiteral("No such file or directory (ENOENT)")));
    }
}
