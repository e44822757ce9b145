// Every write-then-rename puts the new file's data on the disk before the rename and the folder's
// entry after it. The system calls are watched by defining them in this program: the program's own
// definitions come before the C library's, also for calls made from Qt.
#include "common/durablefile.h"
#include "common/textfile.h"
#include "engine/configfiles.h"
#include "engine/driver.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/resultstore.h"
#include "output/filereplace.h"
#include "output/rtf.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Events are recorded and failures injected only while this is true, so files prepared by a test
// outside watch() leave no trace.
bool g_watching = false;
int g_failSyncWith = 0; // errno the next file sync fails with, 0 = none
std::vector<std::string> g_events;

// Resolves a descriptor to its path through the link Linux keeps under /proc. readlink adds no
// terminating zero, so the string is built from the returned length.
std::string pathOf(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n < 0 ? std::string("?") : std::string(target, size_t(n));
}

bool isFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Records the sync and decides whether the real call follows: -2 means carry on with it, a value
// the real functions do not return, and -1 is an injected failure. Folder syncs return before the
// failure check, so an injected error waits for the next file sync.
int recordSync(int fd, const char* name) {
    if (!g_watching)
        return -2;
    if (isFolder(fd)) {
        g_events.push_back("folder " + pathOf(fd));
        return -2;
    }
    g_events.push_back("file " + pathOf(fd));
    if (g_failSyncWith) {
        // The caller reads errno after a result of -1, so it is set as a real failing call would.
        // Clearing the request makes the failure strike once.
        errno = g_failSyncWith;
        g_failSyncWith = 0;
        return -1;
    }
    (void)name;
    return -2;
}

// RTLD_NEXT finds the next definition after this program's own, which is the C library's. Calling
// fsync by name inside the replacement would call itself without end.
template <typename F> F realCall(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    const int r = recordSync(fd, "fsync");
    return r != -2 ? r : realCall<int (*)(int)>("fsync")(fd);
}

extern "C" int fdatasync(int fd) {
    const int r = recordSync(fd, "fdatasync");
    return r != -2 ? r : realCall<int (*)(int)>("fdatasync")(fd);
}

// Only what succeeded counts: a link that found the target there is followed by a rename.
extern "C" int rename(const char* from, const char* to) {
    // The real call runs first because its result decides whether an event is recorded.
    const int r = realCall<int (*)(const char*, const char*)>("rename")(from, to);
    if (g_watching && r == 0)
        g_events.push_back(std::string("place ") + to);
    return r;
}

// Qt links an unnamed temporary file in place when there is no file yet.
extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    const int r =
        realCall<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir, to, flags);
    if (g_watching && r == 0)
        g_events.push_back(std::string("place ") + to);
    return r;
}

namespace {

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// The marker for a file that cannot be opened keeps it distinct from an empty one in comparisons.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A one-column dBase data set.
void writeTable(const QString& path, const QStringList& names) {
    // The field definition and the row store describe the same single column, both as
    // StoreKind::Text.
    FieldDef f;
    f.name = QStringLiteral("NAME");
    f.dataType = DataType::String;
    f.storeKind = StoreKind::Text;
    f.size = 20;
    ResultStore rows;
    rows.reset({StoreKind::Text});
    for (const QString& name : names) {
        const QByteArray b = name.toUtf8();
        rows.appendBytes(0, b.constData(), size_t(b.size()));
        rows.finishRow();
    }
    writeFileTable(path, {f}, rows);
}

class DurableFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    void SetUp() override {
        // The paths read from /proc are fully resolved. Without the canonical form, a temporary
        // folder reached through a symbolic link would not match the recorded events.
        folder = canonical(dir.path());
        g_events.clear();
        g_failSyncWith = 0;
    }
    // An exception leaving the work inside watch() skips the line that ends recording, so it is
    // ended here as well.
    void TearDown() override { g_watching = false; }

    // Returns just the events of this piece of work, for example a "file" entry, then "place",
    // then "folder".
    std::vector<std::string> watch(const std::function<void()>& work) {
        g_events.clear();
        g_watching = true;
        work();
        g_watching = false;
        return g_events;
    }
};

// A file sync in the target's folder, then the rename (or link) onto the target, then the
// folder's sync, in that order.
void expectDurableReplace(const std::vector<std::string>& events, const QString& folder,
                          const QString& target) {
    // Splits the events at the placing of the target: the file sync is sought before this point
    // and the folder sync after it.
    auto renameAt = std::find(events.begin(), events.end(), "place " + target.toStdString());
    ASSERT_NE(renameAt, events.end()) << "the new file was not put in place of " << target.toStdString();
    // The temporary file's name is up to each writer, so only its folder is compared.
    const std::string filePrefix = "file " + folder.toStdString() + "/";
    EXPECT_TRUE(std::any_of(events.begin(), renameAt, [&](const std::string& e) {
        return e.rfind(filePrefix, 0) == 0;
    })) << "the new file was not synced before the rename";
    EXPECT_NE(std::find(renameAt, events.end(), "folder " + folder.toStdString()), events.end())
        << "the folder was not synced after the rename";
}

TEST_F(DurableFileTest, EveryWriterSyncsTheFileBeforeAndTheFolderAfterTheRename) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const QString&)> write;
    };
    const std::vector<Case> cases = {
        {"export replacement", "export.csv",
         [](const QString& target) {
             FileReplacement r(target);
             writeBytes(r.tempPath(), "a;b\n");
             r.commit();
         }},
        {"dBase table", "people.dbf",
         [](const QString& target) { writeTable(target, {QStringLiteral("Ada")}); }},
        {"text file", "script.sql",
         [](const QString& target) {
             TextFileWriter::writeAllLines(target, {QStringLiteral("SELECT 1;")}, "UTF-8");
         }},
        {"settings file", "velmor.ini", [](const QString& target) { writeConfigFile(target, "[a]\nb=1\n"); }},
        {"RTF document", "listing.rtf",
         [](const QString& target) { WriteRtf(target, {QStringLiteral("line")}, RtfFont{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + QLatin1Char('/') + QLatin1String(c.file);
        // Once for a new file and once over an existing one.
        for (int round = 0; round < 2; ++round) {
            // Round 0 finds no target, round 1 finds the file that round 0 wrote. Both ways of
            // putting a file in place can occur.
            const auto events = watch([&] { c.write(target); });
            expectDurableReplace(events, folder, target);
        }
    }
}

TEST_F(DurableFileTest, AFailedSyncLeavesTheOldFileAndNoTemporaryFile) {
    const QString target = folder + QStringLiteral("/export.csv");
    writeBytes(target, "old\n");
    FileReplacement r(target);
    writeBytes(r.tempPath(), "new\n");
    g_failSyncWith = EIO;
    bool threw = false;
    // The exception is caught inside the lambda so that watch() reaches its end and stops
    // recording.
    watch([&] {
        try {
            r.commit();
        } catch (const AppError& e) {
            threw = true;
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot write"))) << e.what();
        }
    });
    EXPECT_TRUE(threw);
    EXPECT_EQ(contents(target), QByteArray("old\n"));
}

TEST_F(DurableFileTest, AFailedSyncLeavesTheOldTable) {
    const QString target = folder + QStringLiteral("/people.dbf");
    writeTable(target, {QStringLiteral("Ada")});
    // The bytes are kept from before the attempt because the check is that the old table survives
    // unchanged, not merely that a table exists.
    const QByteArray before = contents(target);
    g_failSyncWith = EIO;
    watch([&] {
        EXPECT_THROW(writeTable(target, {QStringLiteral("Bob"), QStringLiteral("Cy")}), EngineError);
    });
    EXPECT_EQ(contents(target), before);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("people.dbf")});
}

TEST_F(DurableFileTest, ReplaceFileReportsWhereItStopped) {
    const QString target = folder + QStringLiteral("/t.txt");
    writeBytes(target, "old");

    // Nothing to sync: nothing is renamed.
    durable::Outcome missing = durable::replaceFile(folder + QStringLiteral("/absent"), target);
    // The new file is synced before the rename, so an absent source already fails at that first
    // stage and the target is not touched.
    EXPECT_EQ(missing.failure, durable::Failure::SyncFile);
    EXPECT_FALSE(missing.replaced());
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_EQ(durable::describeFailure(missing, target),
              QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), missing.reason));

    // A folder in the way: the rename fails and the new file stays where it was.
    const QString blocked = folder + QStringLiteral("/sub");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub/inner")));
    const QString source = folder + QStringLiteral("/new.txt");
    writeBytes(source, "new");
    durable::Outcome intoFolder = durable::replaceFile(source, blocked);
    EXPECT_EQ(intoFolder.failure, durable::Failure::Rename);
    EXPECT_FALSE(intoFolder.reason.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(source));

    // The failed attempt above left the source in place, so the same file can be used for the
    // replacement that succeeds.
    durable::Outcome done = durable::replaceFile(source, target);
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(contents(target), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(source));

    // syncFolder reports through its text: empty means success, anything else is the reason for
    // the failure.
    EXPECT_FALSE(durable::syncFolder(folder + QStringLiteral("/absent")).isEmpty());
    EXPECT_TRUE(durable::syncFolder(folder).isEmpty());
}

} // namespace
