/*
 * Tests the alias and settings files: where they live, how they are parsed, what is reported for
 * bad lines, and how saving behaves when the disk is full, read-only or open to others. Loading
 * returns a list of problems with line numbers and keeps what it could read, while a failed save
 * throws an AppError. Most tests work in a QTemporaryDir, and the two about failing writes mount a
 * tmpfs through SmallFileSystem. The permissions test changes the umask and XDG_CONFIG_HOME for
 * the whole process, so it must put them back before other tests run.
 */
#include "engine/configfiles.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The QFile is closed by its destructor on return, so the text is flushed and the caller can load
// the path at once.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(ConfigFiles, configFolderFollowsXdgConfigHome) {
    const QString dir = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
    // The variable has to be set by whoever starts the test program; without it this test fails
    // instead of skipping.
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(ConfigPaths::aliasFile(), dir + QStringLiteral("/velmor/aliases.conf"));
    EXPECT_EQ(ConfigPaths::settingsFile(), dir + QStringLiteral("/velmor/velmor.conf"));
}

TEST(ConfigFiles, aliasFileKeepsParameterOrderAndReportsBadLines) {
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("aliases.conf"),
                               "# comment\n"
                               "stray=1\n"
                               "[Raktar]\n"
                               "DRIVER=INTRBASE\n"
                               "SERVER NAME=db.example:/data/raktar.fdb\n"
                               "USER NAME=SYSDBA\n"
                               "SQLDIALECT=3\n"
                               "\n"
                               "[mysql_shop]\n"
                               "DRIVER=MYSQL\n"
                               "DATABASE NAME=shop\n"
                               "this line is wrong\n"
                               "[NoDriver]\n"
                               "SERVER NAME=x\n"
                               "[raktar]\n"
                               "DRIVER=INTRBASE\n"
                               "[broken\n"
                               "[ ]\n"
                               "DRIVER=INTRBASE\n");
    Aliases a;
    const auto problems = a.load(path);
    // The names come back sorted without regard to case, not in file order: a plain character
    // comparison would put "Raktar" before "mysql_shop". NoDriver and the second raktar are
    // dropped.
    EXPECT_EQ(a.names(), (QStringList{QStringLiteral("mysql_shop"), QStringLiteral("Raktar")}));
    const AliasDef* r = a.find(QStringLiteral("RAKTAR"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->driver, QStringLiteral("INTRBASE"));
    // DRIVER goes into its own member and is left out of params; the other lines keep their order
    // and their spelling.
    EXPECT_EQ(r->params, (QStringList{QStringLiteral("SERVER NAME=db.example:/data/raktar.fdb"),
                                      QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("SQLDIALECT=3")}));
    QList<int> lines;
    for (const auto& p : problems) {
        lines << p.line;
        EXPECT_TRUE(p.describe().startsWith(path + QStringLiteral(", line ")));
    }
    // stray parameter, bad line, alias without driver, duplicate alias, broken header, no name
    // (which could not be saved and read back)
    EXPECT_EQ(lines, (QList<int>{2, 12, 13, 15, 17, 18}));

    // What is saved reads back the same.
    const QString copy = dir.path() + QStringLiteral("/copy.conf");
    a.save(copy);
    Aliases b;
    EXPECT_TRUE(b.load(copy).isEmpty());
    EXPECT_EQ(b.find(QStringLiteral("Raktar"))->params, r->params);
}

TEST(ConfigFiles, settingsDefaultWhenMissingAndReadWhenPresent) {
    QTemporaryDir dir;
    Settings s;
    // A missing file is the normal first start, so it gives no problem and the defaults stay.
    EXPECT_TRUE(s.load(dir.path() + QStringLiteral("/none.conf")).isEmpty());
    EXPECT_EQ(s.ibDefaultPassword, QStringLiteral("plumcider"));
    EXPECT_EQ(s.textEncoding, QStringLiteral("Windows-1250"));

    const QString path = write(dir, QStringLiteral("velmor.conf"),
                               "ib_default_password=titok\n"
                               "debugSqlDir=/tmp/dbg\n"
                               "textEncoding=UTF-8\n"
                               "colour=blue\n");
    const auto problems = s.load(path);
    EXPECT_EQ(s.ibDefaultPassword, QStringLiteral("titok"));
    EXPECT_EQ(s.debugSqlDir, QStringLiteral("/tmp/dbg"));
    EXPECT_EQ(s.textEncoding, QStringLiteral("UTF-8"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].line, 4);

    // The file holds a password: only its owner may read it.
    s.save(path);
    // The file already existed with the permissions that write() gave it, so save has to tighten
    // them and not just choose them for a new file. The mask keeps the group and other read bits,
    // and neither may remain.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(ConfigFiles, unreadableAliasFileIsReportedNotFatal) {
    QTemporaryDir dir;
    // A folder where the file should be cannot be read, even by root.
    const QString path = dir.path() + QStringLiteral("/aliases.conf");
    QDir().mkpath(path);
    Aliases a;
    const auto problems = a.load(path);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_TRUE(problems[0].describe().startsWith(path));
    EXPECT_TRUE(a.isEmpty());
}

TEST(ConfigFiles, paramLinesAreFoundAndSetWithoutRegardToCase) {
    QStringList p{QStringLiteral("SERVER NAME=/a.fdb"), QStringLiteral("user name=sysdba")};
    EXPECT_EQ(paramValue(p, QStringLiteral("USER NAME")), QStringLiteral("sysdba"));
    EXPECT_EQ(paramValue(p, QStringLiteral("PASSWORD")), QString());
    // The value contains an equals sign itself, so reading it back works only if the line is split
    // at the first one.
    setParamValue(p, QStringLiteral("PASSWORD"), QStringLiteral("x=y"));
    setParamValue(p, QStringLiteral("Server Name"), QStringLiteral("/b.fdb"));
    EXPECT_EQ(paramValue(p, QStringLiteral("password")), QStringLiteral("x=y"));
    EXPECT_EQ(paramValue(p, QStringLiteral("SERVER NAME")), QStringLiteral("/b.fdb"));
    // Two lines at the start plus PASSWORD make three. "Server Name" replaced the existing line; a
    // comparison that minds case would have added a fourth.
    EXPECT_EQ(p.size(), 3);
}

namespace {
// A small file system of its own for one test: full disks and read-only folders without touching
// the machine's. Needs the right to mount (root); without it the tests that need one skip,
// except under CI as root, where they must run.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const char* options) {
        const QString opts = QString::fromLatin1(options);
        // execute returns the exit code, or a negative number when the program cannot be started,
        // so a machine without the mount command also counts as not mounted.
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       opts, QStringLiteral("tmpfs"), m_dir.path()}) == 0;
    }
    // The destructor body runs before m_dir is destroyed, so the tmpfs is unmounted before
    // QTemporaryDir removes the folder beneath it.
    ~SmallFileSystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    bool remountReadOnly() {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()}) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// FAIL and GTEST_SKIP both return from the function they stand in. The macro therefore belongs
// directly in a test body; inside a helper it would end only the helper and the test would run on
// without its file system.
#define REQUIRE_MOUNT(fs)                                                                                    \
    do {                                                                                                     \
        if (!(fs).mounted()) {                                                                               \
            if (qEnvironmentVariable("CI") == QLatin1String("true") && geteuid() == 0)                       \
                FAIL() << "CI runs as root and must be able to mount a tmpfs";                               \
            GTEST_SKIP() << "cannot mount a small file system here (needs root)";                            \
        }                                                                                                    \
    } while (0)

// A file that cannot be opened gives an empty array, the same as an empty file, so callers that
// depend on the content check for that first.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ConfigFiles, aFailedWriteKeepsTheOldFileWholeAndNamesTheTargetAndTheReason) {
    // 16 KiB is enough for the small settings file saved first, but not for the values of 65536
    // characters that follow.
    SmallFileSystem fs("size=16k,mode=0755");
    REQUIRE_MOUNT(fs);
    const QString path = fs.path() + QStringLiteral("/velmor.conf");
    Settings before;
    before.ibDefaultPassword = QStringLiteral("regi-jelszo");
    before.save(path);
    const QByteArray old = readAll(path);
    ASSERT_FALSE(old.isEmpty());

    Settings big = before;
    big.ibDefaultPassword = QStringLiteral("uj-jelszo");
    big.debugSqlDir = QString(64 * 1024, QLatin1Char('x')); // more than the disk holds
    Aliases aliases;
    aliases.set({QStringLiteral("NAGY"),
                 QStringLiteral("INTRBASE"),
                 {QStringLiteral("SERVER NAME=") + QString(64 * 1024, QLatin1Char('y'))}});
    const QString aliasPath = fs.path() + QStringLiteral("/aliases.conf");

    const struct {
        const char* what;
        std::function<void()> save;
        QString target;
    } cases[] = {
        {"settings", [&] { big.save(path); }, path},
        {"aliases", [&] { aliases.save(aliasPath); }, aliasPath},
    };
    // The message must name the file the caller asked for, not a temporary one used on the way,
    // and must carry the system's reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.save();
            ADD_FAILURE() << "a write to a full disk reported success";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("Cannot write %1: No space left on device").arg(c.target).toStdString());
        }
    }
    EXPECT_EQ(readAll(path), old);
    EXPECT_FALSE(QFile::exists(aliasPath));
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(fs.path()).entryList(QDir::Files), QStringList{QStringLiteral("velmor.conf")});
}

TEST(ConfigFiles, aReadOnlyFolderIsReportedWithTheSystemsReason) {
    SmallFileSystem fs("size=64k");
    REQUIRE_MOUNT(fs);
    // Mounting has already worked at this point, so a failing remount is an error and no ground
    // for skipping.
    ASSERT_TRUE(fs.remountReadOnly());
    const QString path = fs.path() + QStringLiteral("/velmor.conf");
    try {
        Settings().save(path);
        ADD_FAILURE() << "a write to a read-only folder reported success";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  QStringLiteral("Cannot write %1: Read-only file system").arg(path).toStdString());
    }
}

TEST(ConfigFiles, configFolderAndFilesAreOwnerOnlyWhateverTheUmask) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // With a umask of 0 the system takes no permission bits away, so the modes checked below are
    // exactly those the saving code asked for.
    const mode_t oldMask = umask(0);
    Settings().save(ConfigPaths::settingsFile());
    Aliases().save(ConfigPaths::aliasFile());
    umask(oldMask);
    qputenv("XDG_CONFIG_HOME", oldHome);

    const QString dir = home.path() + QStringLiteral("/velmor");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
    // Masking with 0777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* name : {"/velmor.conf", "/aliases.conf"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(stat(QFile::encodeName(dir + QLatin1String(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // An older, open config folder is closed the next time a file is saved in it.
    ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0755), 0);
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    Settings().save(ConfigPaths::settingsFile());
    qputenv("XDG_CONFIG_HOME", oldHome);
    ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
