// Runs the built velmor-cli as a process, as cron or a CI job would, on real databases.
#include "cli/clidatabase.h"
#include "cli/commands.h"
#include "cli/resultwriter.h"
#include "common/textfile.h"
#include "engine/field.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "fbtempdb.h"
#include "import/sheetreader.h"
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <thread>

namespace {
// The command line program's texts are English first; these tests read them in English.
class EnglishMessages : public ::testing::Environment {
    // Changes the environment of the test process itself; each velmor-cli started below inherits
    // it through systemEnvironment, unless a test overrides the variable.
    void SetUp() override { qputenv("LC_MESSAGES", "C.UTF-8"); }
};
// The initializer registers the object while the program loads, before the tests run. GoogleTest
// then owns and deletes it, so nothing here may delete it, and the pointer is kept only to have
// something to initialize.
[[maybe_unused]] ::testing::Environment* const englishMessages =
    ::testing::AddGlobalTestEnvironment(new EnglishMessages);
} // namespace

namespace {

struct CliRun {
    // -1 also marks a process that crashed or was ended by a signal, so it cannot be mistaken for
    // an exit code the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Gives each test its own Firebird database with the two-row table VEVO, a configuration folder
// whose single alias PROBA names that database, and an empty working folder.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<FbTempDb>(QStringLiteral("cli_fixture"));
        // Row 1 is made of awkward values: accents, a comma and quotes, a number of 18 digits,
        // more than a double can hold, and a leap day. Row 2 is NULL in all but the key.
        db->exec(
            {QStringLiteral("CREATE TABLE VEVO (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(30), "
                            "OSSZEG NUMERIC(18,4), NAP DATE)"),
             QStringLiteral(
                 "INSERT INTO VEVO VALUES (1, 'Őrült, \"idézett\" név', 12345678901234.5678, '2024-02-29')"),
             QStringLiteral("INSERT INTO VEVO VALUES (2, NULL, NULL, NULL)")});
        db->connection().close(); // the embedded engine opens a file for one process at a time
        // QFile creates no folders, so the one for the alias file has to be there before
        // writeConfig opens it.
        QDir(config.path()).mkpath(QStringLiteral("velmor"));
        writeConfig(QStringLiteral("[PROBA]\nDRIVER=INTRBASE\nSERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\n")
                        .arg(db->database(), testservers::firebirdUser(), testservers::firebirdPassword()));
    }
    // Replaces the whole alias file. The file closes when f goes out of scope, so its text is on
    // disk before a test starts the program.
    void writeConfig(const QString& aliases) {
        QFile f(config.path() + QStringLiteral("/velmor/aliases.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aliases.toUtf8());
    }
    // Runs the program to its end and returns both output streams apart, since results and
    // messages go to different ones. The entries of env are set last, so they win over inherited
    // values and over the folders set here.
    CliRun cli(const QStringList& args, const QMap<QString, QString>& env = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Both folders point into the temporary one, which keeps the aliases and data of whoever
        // runs the tests out of reach.
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        // Commands that are given no output path write here, as the data command does with
        // VEVO.sql.
        p.setWorkingDirectory(work.path());
        p.start(QStringLiteral(VELMOR_CLI_PATH), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes the lines as UTF-8 into the working folder and returns the full path, which can be
    // passed on as an argument.
    QString file(const QString& name, const QStringList& lines) {
        const QString path = work.filePath(name);
        TextFileWriter::writeAllLines(path, lines, QStringLiteral("UTF-8"));
        return path;
    }

    std::unique_ptr<FbTempDb> db;
    // QTemporaryDir deletes its folder when the fixture goes, along with the scripts and exports
    // left in it.
    QTemporaryDir config;
    QTemporaryDir work;
};

TEST_F(Cli, sqlWritesAResultAsCsvTsvOrAlignedTextExactly) {
    const QString select = QStringLiteral("SELECT ID, NEV, OSSZEG, NAP FROM VEVO ORDER BY ID");
    CliRun r = cli({"sql", "PROBA", select, "--format", "csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The name holds a comma and quotes, so CSV puts it in quotes and doubles the inner ones.
    // NULLs become empty fields, so row 2 is the key followed by three commas.
    EXPECT_EQ(
        r.out,
        QString::fromUtf8(
            "ID,NEV,OSSZEG,NAP\n1,\"Őrült, \"\"idézett\"\" név\",12345678901234.5678,2024-02-29\n2,,,\n"));

    r = cli({"sql", "PROBA", select, "--format", "tsv", "--quiet"});
    // In TSV neither a comma nor a quote needs treatment, so the name stands as stored.
    EXPECT_EQ(
        r.out,
        QString::fromUtf8(
            "ID\tNEV\tOSSZEG\tNAP\n1\tŐrült, \"idézett\" név\t12345678901234.5678\t2024-02-29\n2\t\t\t\n"));
    // With --quiet the error stream stays empty, so a script can take anything on it as a problem.
    EXPECT_TRUE(r.err.isEmpty());

    // The database named by its file instead of an alias; the aligned text marks NULLs.
    r = cli({"sql", db->database(), "SELECT NEV FROM VEVO WHERE ID = 2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("<null>"))) << r.out.toStdString();
}

TEST_F(Cli, sqlChangesDataAndReportsAFailingStatementWithExitOne) {
    CliRun r = cli({"sql", "PROBA", "UPDATE VEVO SET NEV = 'x' WHERE ID = 2"});
    EXPECT_EQ(r.exitCode, 0);
    // The row count goes to the error stream, which leaves standard output to results alone.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Rows affected: 1")));
    r = cli({"sql", "PROBA", "INSERT INTO VEVO (ID) VALUES (1)"});
    EXPECT_EQ(r.exitCode, 1);
    // Either word will do, since the engine may name the violated key by its constraint or by its
    // unique index.
    EXPECT_TRUE(r.err.contains(QStringLiteral("PRIMARY")) || r.err.contains(QStringLiteral("unique")))
        << r.err.toStdString();
}

// A script that ran without a failure is renamed, so a second run of the same command does not
// find it. Failed statements are kept in a companion file beside the script.
TEST_F(Cli, runExecutesScriptsKeepsTheFailedStatementsAndSaysSoInItsExitCode) {
    const QString good = file(QStringLiteral("jo.sql"),
                              {"INSERT INTO VEVO (ID) VALUES (10);", "INSERT INTO VEVO (ID) VALUES (11);"});
    CliRun r = cli({"run", "PROBA", good});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(good)); // renamed ..._done_...

    // The second line repeats the key 12, so one statement is stored and one fails.
    const QString bad = file(QStringLiteral("rossz.sql"),
                             {"INSERT INTO VEVO (ID) VALUES (12);", "INSERT INTO VEVO (ID) VALUES (12);"});
    r = cli({"run", "PROBA", bad, work.filePath(QStringLiteral("nincs.sql"))});
    EXPECT_EQ(r.exitCode, 3); // a missing script is worse than a failed statement
    EXPECT_TRUE(r.err.contains(QStringLiteral("nincs.sql: no such file")));
    EXPECT_TRUE(QFile::exists(bad + QStringLiteral("_BAD.TXT")));

    r = cli({"sql", "PROBA", "SELECT COUNT(*) FROM VEVO", "--format", "csv", "--quiet"});
    // Five rows: two from the fixture, 10 and 11 from the good script, and the one 12 that was
    // stored.
    EXPECT_EQ(r.out, QStringLiteral("COUNT\n5\n"));
}

TEST_F(Cli, runSaysWhyAStatementFailedBailStopsAtTheFirstAndCtrlCStopsCleanly) {
    // The middle statement repeats key 20. Without --bail the run goes on, so 20 and 21 are stored
    // and the summary says 2 executed.
    const QString twice = file(QStringLiteral("ketszer.sql"),
                               {"INSERT INTO VEVO (ID) VALUES (20);", "INSERT INTO VEVO (ID) VALUES (20);",
                                "INSERT INTO VEVO (ID) VALUES (21);"});
    CliRun r = cli({"run", "PROBA", twice, "--keep-name"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("failed: INSERT INTO VEVO (ID) VALUES (20);\n  SQL error -803: ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 executed,"))) << r.err.toStdString();
    const QStringList bad = TextFileReader::readAllLines(twice + QStringLiteral("_BAD.TXT"));
    // Two lines for one failure: the reason in an SQL comment, then the statement, so the file can
    // be run again as it is once the cause is gone.
    ASSERT_EQ(bad.size(), 2);
    EXPECT_TRUE(bad[0].startsWith(QStringLiteral("/* SQL error -803: "))) << bad[0].toStdString();

    const QString bail = file(QStringLiteral("bail.sql"),
                              {"INSERT INTO VEVO (ID) VALUES (30);", "INSERT INTO VEVO (ID) VALUES (30);",
                               "INSERT INTO VEVO (ID) VALUES (31);"});
    r = cli({"run", "PROBA", bail, "--bail"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("(--bail): the rest of the script from line 3 ")))
        << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(bail)); // not done: not renamed
    r = cli({"sql", "PROBA", "SELECT COUNT(*) FROM VEVO WHERE ID >= 30", "--format", "csv", "--quiet"});
    // Only the first 30 is there; a 31 would mean the run went on after the failure.
    EXPECT_EQ(r.out, QStringLiteral("COUNT\n1\n"));

    // Minutes of single-row commits; Ctrl+C after a moment.
    QStringList many;
    // 100000 statements with keys from 1000 up, clear of the keys used above, so the later count
    // finds only rows of this script.
    for (int i = 1000; i < 101000; ++i)
        many << QStringLiteral("INSERT INTO VEVO (ID) VALUES (%1);").arg(i);
    const QString big = file(QStringLiteral("sok.sql"), many);
    // The helper waits for the end of the program, and here a signal has to reach it halfway, so
    // the process is started by hand with the same folders.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    e.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(VELMOR_CLI_PATH), {"run", "PROBA", big});
    ASSERT_TRUE(p.waitForStarted());
    // Time enough to connect and store some rows, while 100000 separate commits take much longer.
    // The next check makes sure the program is still at work when the signal goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A normal exit shows that the program handled the interrupt and ended by itself; a process
    // killed by the signal would count as crashed.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Halted: the rest of the script from line ")))
        << err.toStdString();
    // An unfinished script keeps its name, as with --bail.
    EXPECT_TRUE(QFile::exists(big));
    r = cli({"sql", "PROBA", "SELECT COUNT(*) FROM VEVO WHERE ID >= 1000", "--format", "csv", "--quiet"});
    // Takes the second line of the CSV output, the number below the COUNT header.
    const qint64 stored = r.out.section(QLatin1Char('\n'), 1, 1).toLongLong();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 100000);
    // The number of statements reported as executed has to equal the rows found in the table: the
    // interrupt may neither lose a counted row nor leave one uncounted.
    EXPECT_TRUE(err.contains(QStringLiteral("%1 executed,").arg(stored))) << err.toStdString();
}

TEST_F(Cli, structureThenCheckFindsNothingUntilTheDatabaseDiffersAndUpdateBringsItBack) {
    const QString ddl = work.filePath(QStringLiteral("szerkezet.sql"));
    // Writes the database's own structure as a script, which then serves as the definition to
    // check against.
    CliRun r = cli({"structure", "PROBA", "-o", ddl});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(TextFileReader::readAllLines(ddl)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("CREATE TABLE VEVO")));

    r = cli({"check", "PROBA", ddl});
    // Exit code 0 means no difference, so a build job can use the code alone.
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    // A table of the script that the database lacks.
    QStringList lines = TextFileReader::readAllLines(ddl);
    // From here on the script asks for a table UJ that the database does not have.
    lines << "CREATE TABLE UJ (A INTEGER NOT NULL);";
    TextFileWriter::writeAllLines(ddl, lines);
    r = cli({"check", "PROBA", ddl});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("UJ"))) << r.out.toStdString();

    // With --update the differences are carried out, so the plain check after it has to come back
    // with 0.
    r = cli({"check", "PROBA", ddl, "--update"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"check", "PROBA", ddl});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
}

// dump writes the three scripts of a restore; run in order into an empty database they give the
// same rows and sequence values, with the key-filling trigger back but not fired on the rows.
TEST_F(Cli, dumpWritesScriptsThatRebuildTheDatabaseInAnEmptyOne) {
    // TAG refers to itself and to VEVO, and its trigger overwrites the key of each inserted row
    // with the next sequence value. A restore that let the trigger fire would therefore give the
    // rows new keys.
    for (const char* statement :
         {"CREATE SEQUENCE S_VEVO START WITH 10",
          "CREATE TABLE TAG (ID INTEGER NOT NULL PRIMARY KEY, "
          "UP INTEGER REFERENCES TAG, VEVO INTEGER REFERENCES VEVO)",
          "CREATE TRIGGER TAG_BI FOR TAG BEFORE INSERT AS BEGIN NEW.ID = NEXT VALUE FOR S_VEVO; END",
          "INSERT INTO TAG (UP, VEVO) VALUES (NULL, 1)", "INSERT INTO TAG (UP, VEVO) VALUES (11, 2)"}) {
        const CliRun r = cli({"sql", "PROBA", QString::fromLatin1(statement)});
        ASSERT_EQ(r.exitCode, 0) << statement << r.err.toStdString();
    }
    const QString folder = work.filePath(QStringLiteral("dump"));
    CliRun r = cli({"dump", "PROBA", "-o", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // GEN_ID with a step of 0 reads the sequence without moving it, so the query compares the rows
    // and the sequence value together.
    const QString select = QStringLiteral("SELECT T.*, GEN_ID(S_VEVO, 0) FROM TAG T ORDER BY ID");
    // The expected texts are read from the source with the same command that later reads the
    // target, so the two outputs can be compared as they are.
    const QString expectedTags = cli({"sql", "PROBA", select, "--quiet"}).out;
    const QString expectedVevo = cli({"sql", "PROBA", "SELECT * FROM VEVO ORDER BY ID", "--quiet"}).out;

    FbTempDb target(QStringLiteral("cli_target"));
    // The program opens the target itself, so the test gives up its connection first.
    target.connection().close();
    // The scripts run in this order because the rows need the tables, and the trigger must not be
    // there until the rows are in.
    r = cli({"run", target.database(), folder + QStringLiteral("/1_before.sql"),
             folder + QStringLiteral("/2_data.sql"), folder + QStringLiteral("/3_after.sql"), "--keep-name"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cli({"sql", target.database(), select, "--quiet"}).out, expectedTags);
    EXPECT_EQ(cli({"sql", target.database(), "SELECT * FROM VEVO ORDER BY ID", "--quiet"}).out, expectedVevo);
    // The trigger is there again: a new row takes the next key.
    r = cli({"sql", target.database(), "INSERT INTO TAG (VEVO) VALUES (1)"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The two restored rows hold keys 11 and 12, so 13 shows that the trigger works and that the
    // sequence goes on from where the source stood.
    EXPECT_TRUE(cli({"sql", target.database(), "SELECT MAX(ID) FROM TAG", "--quiet"})
                    .out.contains(QStringLiteral("13")));

    // An unknown value for --part is a mistake in the command line, which gives exit code 2.
    r = cli({"structure", "PROBA", "--part", "middle"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(Cli, dataWritesInsertScriptsThatRunBack) {
    // The table is named in lower case, yet it is found and the file gets the database's spelling.
    // With --with-delete the script empties the table first, so it can run over rows that are
    // still there without a key conflict.
    CliRun r = cli({"data", "PROBA", "vevo", "--with-delete"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString script = work.filePath(QStringLiteral("VEVO.sql"));
    ASSERT_TRUE(QFile::exists(script));
    // Spoils the name in both rows, so the right text further down can come only from the script.
    r = cli({"sql", "PROBA", "UPDATE VEVO SET NEV = 'elrontva'"});
    r = cli({"run", "PROBA", script});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"sql", "PROBA", "SELECT NEV FROM VEVO WHERE ID = 1", "--format", "tsv", "--quiet"});
    EXPECT_EQ(r.out, QString::fromUtf8("NEV\nŐrült, \"idézett\" név\n"));

    // An unknown table counts as a wrong argument, not as a failed job.
    r = cli({"data", "PROBA", "NINCS"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(Cli, badInputEndsWithOneClearLineAndNeverShowsThePassword) {
    struct Case {
        QStringList args;
        int exitCode;
        // A part of the expected message. It may stand on either stream, as the check below
        // searches both.
        const char* says;
    };
    const QString missing = work.filePath(QStringLiteral("nincs.fdb"));
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"sql", "PROBA"}, 2, "usage: velmor-cli sql"},
        {{"structure", "PROBA", "--update"}, 2, "takes no option --update"},
        {{"sql", "NINCSILYEN", "SELECT 1 FROM RDB$DATABASE"},
         3,
         "NINCSILYEN: no such alias or database file"},
        {{"sql", missing, "SELECT 1 FROM RDB$DATABASE"}, 3, "no such alias or database file"},
        {{"sql", "PROBA", "SELECT 1 FROM RDB$DATABASE", "--format", "xml"}, 2, "unknown format"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says)) || r.out.contains(QString::fromUtf8(c.says)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }

    // A wrong password from the environment: the engine's reason, not the password.
    const QString secret = QStringLiteral("Titok-987");
    const CliRun r =
        cli({"sql", db->database(), "SELECT 1 FROM RDB$DATABASE"}, {{"VELMOR_PASSWORD", secret}});
    // The two are equal when the engine opens the file directly, and then no exit code is
    // expected. The two checks after this block hold either way.
    if (db->database() != db->path()) { // through the server a wrong password is refused
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot connect to")));
    }
    EXPECT_FALSE(r.err.contains(secret));
    EXPECT_FALSE(r.out.contains(secret));
}

// Checks the order of the language settings: --lang comes first, then the locale variables. The
// option works before or after the command and with a blank or an equals sign.
TEST_F(Cli, messagesFollowLangThenTheMessageLocaleWhileResultsStayTheSame) {
    struct Case {
        QStringList args;
        QMap<QString, QString> env;
        const char* says;
    };
    // The second case overrides the variable set for the whole test run. In the third, --lang wins
    // even over LC_ALL, which normally outranks the other locale variables.
    const Case cases[] = {
        {{"--lang", "hu", "sql", "NINCSILYEN", "SELECT 1 FROM RDB$DATABASE"},
         {},
         "NINCSILYEN: nincs ilyen álnév"},
        {{"sql", "NINCSILYEN", "SELECT 1 FROM RDB$DATABASE"},
         {{"LC_MESSAGES", "hu_HU.UTF-8"}},
         "NINCSILYEN: nincs ilyen álnév"},
        {{"sql", "NINCSILYEN", "SELECT 1 FROM RDB$DATABASE", "--lang=en"},
         {{"LC_ALL", "hu_HU.UTF-8"}},
         "NINCSILYEN: no such alias"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args, c.env);
        EXPECT_EQ(r.exitCode, 3) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // A language the program does not have is a wrong argument, even for a command that needs no
    // database.
    EXPECT_EQ(cli({"--lang", "de", "aliases"}).exitCode, 2);
    // Numbers and names of a result are the same in either language.
    for (const char* lang : {"hu", "en"}) {
        // Hungarian writes a decimal comma and another order of the date, but a result has to read
        // the same for the next program, so both values stay as they are.
        const CliRun r = cli({"sql", "PROBA", "SELECT ID, OSSZEG, NAP FROM VEVO WHERE ID = 1", "--format",
                              "text", "--lang", lang});
        EXPECT_TRUE(r.out.contains(QStringLiteral("12345678901234.5678"))) << lang << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("2024-02-29"))) << lang;
    }
}

// One rule for every command: 1 when the job ran and something in it failed or differed, 3 when a
// database or a file could not be reached, read or written.
TEST_F(Cli, everyCommandTellsAFailedJobFromAnUnreachableDatabaseOrFile) {
    // Nothing listens on port 1 of the loopback: the server is "dead".
    const QString dead = QStringLiteral("127.0.0.1/1:/tmp/velmor_nothing_here.fdb");
    // The folder nincs_mappa is never created, so each output path built on this one cannot be
    // written.
    const QString noFolder = work.filePath(QStringLiteral("nincs_mappa/ki"));
    const QString badScript = file(QStringLiteral("hibas.sql"), {"INSERT INTO NINCS_TABLA VALUES (1);"});
    // Defines a table that the database does not have, which makes the check find a difference.
    const QString definition = file(QStringLiteral("def.sql"), {"CREATE TABLE UJ_TABLA (ID INTEGER NOT NULL);"});
    // The same table without rows, so a compare with PROBA finds both rows lacking and ends with
    // 1.
    FbTempDb second(QStringLiteral("cli_exit_second"));
    second.exec({QStringLiteral("CREATE TABLE VEVO (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(30), "
                                "OSSZEG NUMERIC(18,4), NAP DATE)")});
    second.connection().close();
    // A target whose check refuses every row the clone sends.
    FbTempDb refusing(QStringLiteral("cli_exit_refusing"));
    // The rows to be cloned have the keys 1 and 2 and this check allows only negative ones, so the
    // copying runs but the rows are refused.
    refusing.exec({QStringLiteral("CREATE TABLE VEVO (ID INTEGER NOT NULL PRIMARY KEY CHECK (ID < 0), "
                                  "NEV VARCHAR(30), OSSZEG NUMERIC(18,4), NAP DATE)")});
    refusing.connection().close();
    // A name the configured Windows-1250 cannot hold, for the writers to refuse.
    const QString cyrillic =
        QStringLiteral("SELECT CAST(_UTF8 'Жук' AS VARCHAR(10) CHARACTER SET UTF8) AS NEV "
                       "FROM RDB$DATABASE");
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
    };
    // Some arguments are wrong on purpose: the working folder itself stands for a script or a
    // definition that cannot be read, and a path below the file badScript for a folder that cannot
    // be made. The runs of badScript use --keep-name, so it stays in place for the later cases.
    const Case cases[] = {
        {"sql: bad statement", {"sql", "PROBA", "SELEC 1 FROM RDB$DATABASE"}, 1},
        {"sql: refused value", {"sql", "PROBA", "INSERT INTO VEVO (ID, NAP) VALUES (7, 'nem dátum')"}, 1},
        {"sql: dead server", {"sql", dead, "SELECT 1 FROM RDB$DATABASE"}, 3},
        {"run: bad statement", {"run", "PROBA", badScript, "--keep-name"}, 1},
        {"run: dead server", {"run", dead, badScript, "--keep-name"}, 3},
        {"run: unreadable script", {"run", "PROBA", work.path()}, 3},
        {"structure: dead server", {"structure", dead}, 3},
        {"structure: unwritable file", {"structure", "PROBA", "-o", noFolder + ".sql"}, 3},
        {"check: differs", {"check", "PROBA", definition}, 1},
        {"check: dead server", {"check", dead, definition}, 3},
        {"check: unreadable definition", {"check", "PROBA", work.path()}, 3},
        {"data: dead server", {"data", dead, "VEVO"}, 3},
        {"data: unwritable file", {"data", "PROBA", "VEVO", "--one-file", "-o", noFolder + ".sql"}, 3},
        {"compare: differs", {"compare", "PROBA", second.database(), "VEVO"}, 1},
        {"compare: dead server", {"compare", "PROBA", dead, "VEVO"}, 3},
        {"compare: tables and --all", {"compare", "PROBA", second.database(), "VEVO", "--all"}, 2},
        {"compare: unwritable file",
         {"compare", "PROBA", second.database(), "VEVO", "-o", noFolder + ".sql"},
         3},
        {"clone: dead server", {"clone", "PROBA", dead}, 3},
        {"clone: refused rows", {"clone", "PROBA", refusing.database(), "VEVO"}, 1},
        {"clone: no such table (a bad argument)", {"clone", "PROBA", refusing.database(), "NINCS_ILYEN"}, 2},
        {"export: bad statement", {"export", "PROBA", "SELEC ID FROM VEVO", "-o", work.filePath("a.txt")}, 1},
        {"export: refused value", {"export", "PROBA", cyrillic, "-o", work.filePath("b.txt")}, 1},
        {"export: dead server", {"export", dead, "SELECT ID FROM VEVO", "-o", work.filePath("c.txt")}, 3},
        {"export: unwritable text file",
         {"export", "PROBA", "SELECT ID FROM VEVO", "-o", noFolder + ".txt"},
         3},
        {"export: unwritable table file",
         {"export", "PROBA", "SELECT ID FROM VEVO", "-o", noFolder + ".dbf"},
         3},
        {"import: dead server", {"import", dead, "M/VEVO", work.filePath("nincs.xlsx")}, 3},
        {"import: unreadable workbook", {"import", "PROBA", "M/VEVO", work.filePath("nincs.xlsx")}, 3},
        {"dump: dead server", {"dump", dead, "-o", work.filePath("dump_dead")}, 3},
        {"dump: unwritable folder", {"dump", "PROBA", "-o", badScript + "/dump"}, 3},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
    }
    // The compare's script holding a name the encoding cannot take is a refused value, not a
    // file that could not be written.
    FbTempDb third(QStringLiteral("cli_exit_third"));
    // This database is the main one of the compare, so its Cyrillic name would have to go into the
    // script.
    third.exec({QStringLiteral("CREATE TABLE VEVO (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(30), "
                               "OSSZEG NUMERIC(18,4), NAP DATE)"),
                QStringLiteral("INSERT INTO VEVO (ID, NEV) VALUES (1, _UTF8 'Жук')")});
    third.connection().close();
    const CliRun r = cli({"compare", third.database(), "PROBA", "VEVO", "-o", work.filePath("kodlap.sql")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
}

TEST_F(Cli, aliasesListsNamesAndDriversNeverPasswords) {
    // One line for each alias, the name and the driver with a tab between them; the test compares
    // the whole output, so an extra field would show.
    const CliRun r = cli({"aliases"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("PROBA\tINTRBASE\n"));
    EXPECT_FALSE(r.out.contains(testservers::firebirdPassword()));
}

// The first database is the main one, and the script changes the second to match it. The exit code
// describes the state found at the time of the compare, so it is 1 even when the script written
// would remove the differences.
TEST_F(Cli, compareExitsZeroOnlyWhenTheTablesAreEqualAndTheExactScriptMakesThemSo) {
    FbTempDb second(QStringLiteral("cli_second"));
    // The second database lacks row 1, has values in row 2 where the main one has NULLs, and has a
    // table of its own.
    second.exec({QStringLiteral("CREATE TABLE VEVO (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(30), "
                                "OSSZEG NUMERIC(18,4), NAP DATE)"),
                 QStringLiteral("INSERT INTO VEVO VALUES (2, 'más', 1, '2020-01-01')"),
                 QStringLiteral("CREATE TABLE CSAK_ITT (A INTEGER)")});
    second.connection().close();
    const QString script = work.filePath(QStringLiteral("kulonbseg.sql"));
    CliRun r = cli({"compare", "PROBA", second.database(), "VEVO", "-o", script});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(script));
    r = cli({"run", second.database(), script});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Row 2's values are NULL in the main table: this mode leaves them, and the tables still differ.
    r = cli({"compare", "PROBA", second.database(), "VEVO"});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    // The three values are NEV, OSSZEG and NAP of row 2.
    EXPECT_TRUE(r.err.contains(QStringLiteral("VEVO: 3 values NULL in the main table: not written in this mode")))
        << r.err.toStdString();
    r = cli({"sql", second.database(), "SELECT NEV FROM VEVO ORDER BY ID", "--format", "tsv", "--quiet"});
    // Row 1 has arrived, and row 2 still has its own name, since a NULL in the main table does not
    // overwrite it without --exact.
    EXPECT_EQ(r.out, QString::fromUtf8("NEV\nŐrült, \"idézett\" név\nmás\n"));

    // With --exact the script also writes the NULLs, and after it has run the same compare finds
    // the tables equal.
    r = cli({"compare", "PROBA", second.database(), "VEVO", "--exact", "-o", script});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    r = cli({"run", second.database(), script});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"compare", "PROBA", second.database(), "VEVO", "--exact"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("VEVO: equal"))) << r.err.toStdString();

    // VEVO is equal by now, so the 1 comes from the table that only the second database has.
    r = cli({"compare", "PROBA", second.database(), "--all", "-o", script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("CSAK_ITT: only in the second database, not compared")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("VEVO: equal"))) << r.err.toStdString();
}

// Tables that reference each other, themselves and a chain, with names that need quotes; the
// engine names most keys.
const QStringList kLinkedTables{
    QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"),
    QStringLiteral(
        "CREATE TABLE \"order\" (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER INTEGER, PARENT INTEGER)"),
    QStringLiteral(
        "CREATE TABLE \"a b\" (ID INTEGER NOT NULL PRIMARY KEY, ORD INTEGER, \"q\"\"t\" VARCHAR(5))"),
    QStringLiteral("CREATE TABLE DEPT (ID INTEGER NOT NULL PRIMARY KEY, BOSS INTEGER)"),
    QStringLiteral("CREATE TABLE EMP (ID INTEGER NOT NULL PRIMARY KEY, DEPT INTEGER)"),
};
// The keys no cycle runs through: an empty copy of the structure has them before the data.
const QStringList kChainKeys{
    QStringLiteral("ALTER TABLE \"order\" ADD FOREIGN KEY (CUSTOMER) REFERENCES CUSTOMER (ID)"),
    QStringLiteral("ALTER TABLE \"a b\" ADD FOREIGN KEY (ORD) REFERENCES \"order\" (ID) ON DELETE CASCADE"),
};
// A self-reference and a cycle of two: their keys come after the data.
const QStringList kCycleKeys{
    QStringLiteral(
        "ALTER TABLE \"order\" ADD CONSTRAINT FK_PARENT FOREIGN KEY (PARENT) REFERENCES \"order\" (ID)"),
    QStringLiteral("ALTER TABLE DEPT ADD FOREIGN KEY (BOSS) REFERENCES EMP (ID)"),
    QStringLiteral("ALTER TABLE EMP ADD FOREIGN KEY (DEPT) REFERENCES DEPT (ID)"),
};

// Exports tables tied by foreign keys, loads the script into a copy where part of the keys are
// already in force, and adds the keys of the cycles afterwards. A wrong order of the rows or
// tables would fail at one of these steps.
TEST_F(Cli, dataOfLinkedTablesLoadsInKeyOrderAndTheCheckOfTheOwnStructureIsClean) {
    // The fixture closed this connection so that the program can use the file. It is opened for
    // the preparation only and closed again before the first run.
    db->connection().open();
    db->exec(kLinkedTables + kChainKeys + kCycleKeys);
    // Order 1 refers to 3, and 2 to 1, so the keys do not follow the order of dependence. DEPT and
    // EMP refer to each other: the department goes in without a boss and gets one when the
    // employee exists.
    db->exec({"INSERT INTO CUSTOMER VALUES (1, 'one')", "INSERT INTO \"order\" VALUES (3, 1, NULL)",
              "INSERT INTO \"order\" VALUES (1, 1, 3)", "INSERT INTO \"order\" VALUES (2, NULL, 1)",
              "INSERT INTO \"a b\" VALUES (1, 2, 'x\"y')", "INSERT INTO DEPT VALUES (5, NULL)",
              "INSERT INTO EMP VALUES (7, 5)", "UPDATE DEPT SET BOSS = 7"});
    db->connection().close();

    // Given children first; written parents first, each name quoted where it needs it.
    const QString all = work.filePath(QStringLiteral("all.sql"));
    CliRun r = cli({"data", "PROBA", "a b", "EMP", "order", "DEPT", "customer", "--one-file", "-o", all,
                    "--with-delete"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = TextFileReader::readAllLines(all);
    const QString text = lines.join(QLatin1Char('\n'));
    // CUSTOMER comes before "order", and "order" before "a b", as each refers to the one before
    // it. EMP and DEPT form a cycle, in which neither order satisfies both keys.
    EXPECT_TRUE(text.contains(QStringLiteral("/* Load order: EMP, DEPT, CUSTOMER, \"order\", \"a b\" */")))
        << text.toStdString();
    // The script also names a key its order cannot satisfy, here the one by which "order" refers
    // to itself.
    EXPECT_TRUE(text.contains(QStringLiteral("FK_PARENT (\"order\" -> \"order\")"))) << text.toStdString();
    // Deletes go children first, before any insert.
    const qsizetype deleteOrder = lines.indexOf(QStringLiteral("Delete From \"a b\";"));
    // indexOf gives -1 when the line is not found. Stopping here keeps the next comparison from
    // working with a position that means nothing.
    ASSERT_GE(deleteOrder, 0) << text.toStdString();
    // Two lines further on, because the delete for "order" stands between them: children are
    // emptied before their parents.
    EXPECT_EQ(lines.indexOf(QStringLiteral("Delete From CUSTOMER;")), deleteOrder + 2);
    EXPECT_LT(lines.indexOf(QStringLiteral("Delete From EMP;")),
              lines.indexOf(QStringLiteral("Insert Into EMP (ID,DEPT) Values (7,5);")));
    // The quote in the column name is doubled because the name itself stands in double quotes. The
    // one in the value stays single, as values stand in single quotes.
    EXPECT_TRUE(
        text.contains(QStringLiteral("Insert Into \"a b\" (ID,ORD,\"q\"\"t\") Values (1,2,'x\"y');")));

    // Into an empty copy of the structure whose cycle keys come after the data: no statement
    // fails, and the cycle keys then find every row they need.
    FbTempDb target(QStringLiteral("cli_linked"));
    // The chain keys are in force during the load, so a child row written before its parent would
    // make the run fail.
    target.exec(kLinkedTables + kChainKeys);
    target.connection().close();
    r = cli({"run", target.database(), all});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    target.connection().open();
    // Adding a foreign key makes the engine check the rows already there, so this shows that the
    // cycles came over complete.
    target.exec(kCycleKeys);
    target.connection().close();
    // Joins order, "a b" and DEPT into one result, so a single comparison covers the references
    // and the oddly named column.
    const QString rows =
        QStringLiteral("SELECT O.ID, O.CUSTOMER, O.PARENT, A.\"q\"\"t\", D.BOSS FROM \"order\" O "
                       "LEFT JOIN \"a b\" A ON A.ORD = O.ID LEFT JOIN DEPT D ON D.ID = 5 ORDER BY 1");
    const CliRun expected = cli({"sql", "PROBA", rows, "--format", "csv", "--quiet"});
    r = cli({"sql", target.database(), rows, "--format", "csv", "--quiet"});
    EXPECT_EQ(r.out, expected.out);
    // Four line ends: the header and three orders. Without this, two results that were both empty
    // would pass as equal.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 4) << r.out.toStdString();

    // The database against its own structure script: nothing to do, exit 0.
    const QString ddl = work.filePath(QStringLiteral("structure.sql"));
    r = cli({"structure", "PROBA", "-o", ddl});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"check", "PROBA", ddl});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // A check that finds nothing also prints nothing on standard output.
    EXPECT_EQ(r.out, QString());

    // The .sql export of a quoted table names it as the statement did.
    const QString exported = work.filePath(QStringLiteral("ab.sql"));
    r = cli({"export", "PROBA", "SELECT * FROM \"a b\"", "-o", exported});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(TextFileReader::readAllLines(exported),
              QStringList{QStringLiteral("Insert Into \"a b\" (ID,ORD,\"q\"\"t\") Values (1,2,'x\"y');")});
}

TEST_F(Cli, cloneCopiesTablesIntoAnEmptyDatabaseAndExportWritesEachFormat) {
    FbTempDb target(QStringLiteral("cli_target"));
    target.connection().close();
    // The target has no tables yet, so the two options have to create them before any row can be
    // copied.
    CliRun r = cli({"clone", "PROBA", target.database(), "--create-tables", "--create-fields"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"sql", target.database(), "SELECT ID, NEV, OSSZEG FROM VEVO ORDER BY ID", "--format", "csv",
             "--quiet"});
    // The 18 digits, the quotes and the NULLs have to survive the way through both databases.
    EXPECT_EQ(r.out, QString::fromUtf8(
                         "ID,NEV,OSSZEG\n1,\"Őrült, \"\"idézett\"\" név\",12345678901234.5678\n2,,\n"));
    r = cli({"clone", "PROBA", "PROBA"});
    EXPECT_NE(r.exitCode, 0); // one database on both sides is refused

    // The ending of the file name chooses the format; no option names it.
    for (const char* name : {"vevo.xlsx", "vevo.xls", "vevo.dbf", "vevo.txt", "vevo.sql"}) {
        const QString out = work.filePath(QString::fromLatin1(name));
        r = cli({"export", "PROBA", "SELECT ID, NEV FROM VEVO ORDER BY ID", "-o", out});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0) << name;
        EXPECT_FALSE(r.err.contains(QStringLiteral("Kívánja megnyitni"))) << name; // no window's question
    }
    // An output nobody can write is refused before the database is even opened.
    const QString nowhere = work.filePath(QStringLiteral("nincs/vevo.xlsx"));
    // The alias does not exist either. Both mistakes give exit code 3, so only the text below
    // shows that the output path was looked at first.
    r = cli({"export", "NINCSILYEN", "SELECT 1 FROM RDB$DATABASE", "-o", nowhere});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.trimmed(),
              QStringLiteral("velmor-cli: Cannot write %1: the folder %2 cannot be used: No such file or "
                             "directory (ENOENT)")
                  .arg(nowhere, work.filePath(QStringLiteral("nincs"))));
    r = cli({"structure", "NINCSILYEN", "-o", nowhere});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("No such file or directory (ENOENT)"))) << r.err.toStdString();
    // The export has no .csv format, so the ending is refused as a wrong argument with 2, not as a
    // file that could not be written.
    r = cli({"export", "PROBA", "SELECT ID FROM VEVO", "-o", work.filePath(QStringLiteral("vevo.csv"))});
    EXPECT_EQ(r.exitCode, 2);
}

// Stands outside the fixture, as it needs no Firebird database: only a configuration folder with a
// MariaDB alias built from the test server's settings.
TEST(CliMariaDb, sqlAndExportRunOnAMariaDbAlias) {
    QTemporaryDir config, work;
    QDir(config.path()).mkpath(QStringLiteral("velmor"));
    QFile f(config.path() + QStringLiteral("/velmor/aliases.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral(
            "[MARIA]\nDRIVER=MYSQL\nSERVER NAME=%1\nPORT=%2\nDATABASE NAME=%3\nUSER NAME=%4\nPASSWORD=%5\n")
            .arg(testservers::mysqlHost())
            .arg(testservers::mysqlPort())
            .arg(testservers::mysqlDatabase(), testservers::mysqlUser(), testservers::mysqlPassword())
            .toUtf8());
    // Writes out what is still in the buffer; the program started next reads this file.
    f.close();
    // Returns the exit code and standard output only, so messages do not get into the text that is
    // compared.
    auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(VELMOR_CLI_PATH), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    auto [code, out] =
        run({"sql", "MARIA", "SELECT 'árvíztűrő' AS T, 12.50 AS N", "--format", "csv", "--quiet"});
    const QString why =
        QStringLiteral("velmor-cli could not connect to MariaDB at %1").arg(testservers::mysqlHost());
    // Exit code 3 is what the program gives when it cannot connect, so it goes to the server
    // requirement with the reason and is not compared as a wrong result.
    VELMOR_REQUIRE_SERVER(code != 3, why);
    EXPECT_EQ(code, 0);
    // The accents arrive unchanged, and 12.50 keeps its last zero, which it would lose on the way
    // through a floating-point number.
    EXPECT_EQ(out, QString::fromUtf8("T,N\nárvíztűrő,12.50\n"));
    const QString xlsx = work.filePath(QStringLiteral("m.xlsx"));
    auto [exportCode, exportOut] = run({"export", "MARIA", "SELECT 1 AS A", "-o", xlsx, "--quiet"});
    EXPECT_EQ(exportCode, 0);
    EXPECT_TRUE(QFile::exists(xlsx));
}

// TIME intervals, the top of BIGINT UNSIGNED, 65-digit decimals and floats keep their own text
// on the command line and in the exports (a number in a spreadsheet only where it holds every
// digit, else text; dBase fields as text or numbers of their width).
TEST(CliMariaDb, intervalsUnsignedWideDecimalsAndFloatsKeepTheirTextInSqlAndExports) {
    QTemporaryDir config, work;
    QDir(config.path()).mkpath(QStringLiteral("velmor"));
    QFile f(config.path() + QStringLiteral("/velmor/aliases.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[MARIA]\nDRIVER=MYSQL\nSERVER NAME=%1\nPORT=%2\nDATABASE NAME=%3\nUSER NAME=%4\n"
                           "PASSWORD=%5\n")
                .arg(testservers::mysqlHost())
                .arg(testservers::mysqlPort())
                .arg(testservers::mysqlDatabase(), testservers::mysqlUser(), testservers::mysqlPassword())
                .toUtf8());
    f.close();
    // Unlike the lambda in the test above, this one puts the error stream after the output. A
    // failed run then shows its reason, and the exact comparison below also demands that nothing
    // was written there.
    auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(VELMOR_CLI_PATH), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(),
                              QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    // Each value goes past a common limit: a time below zero, one over 24 hours, the longest TIME,
    // the largest unsigned 64-bit number, a decimal of 45 digits and a very small float. The last
    // is a plain value for contrast.
    const QString select =
        QStringLiteral("SELECT CAST('-01:00:00' AS TIME) AS NEG, CAST('25:00:00' AS TIME) AS LONGER, "
                       "CAST('838:59:59' AS TIME(6)) AS TOP, CAST(18446744073709551615 AS UNSIGNED) AS UB, "
                       "CAST('12345678901234567890123456789012345678901234.5' AS DECIMAL(65,1)) AS D65, "
                       "CAST(-1.17549e-38 AS FLOAT) AS F, CAST(0.25 AS DECIMAL(30,2)) AS SMALLDEC");
    auto [code, out] = run({"sql", "MARIA", select, "--format", "csv", "--quiet"});
    VELMOR_REQUIRE_SERVER(
        code != 3,
        QStringLiteral("velmor-cli could not connect to MariaDB at %1").arg(testservers::mysqlHost()));
    ASSERT_EQ(code, 0) << out.toStdString();
    // Each column keeps its own number of decimals: TIME(6) shows six zeros and DECIMAL(65,1) a
    // single digit after the point.
    EXPECT_EQ(out, QStringLiteral("NEG,LONGER,TOP,UB,D65,F,SMALLDEC\n-01:00:00,25:00:00,838:59:59.000000,"
                                  "18446744073709551615,12345678901234567890123456789012345678901234.5,"
                                  "-1.17549e-38,0.25\n"));

    // The workbooks: intervals as texts, digits a cell cannot hold as text, the rest as numbers.
    for (const char* name : {"m.xlsx", "m.xls"}) {
        SCOPED_TRACE(name);
        const QString path = work.filePath(QLatin1String(name));
        auto [exportCode, exportOut] = run({"export", "MARIA", select, "-o", path, "--quiet"});
        ASSERT_EQ(exportCode, 0) << exportOut.toStdString();
        QString error;
        auto reader = openSheetReader(path, &error);
        ASSERT_NE(reader, nullptr) << error.toStdString();
        ASSERT_TRUE(reader->openSheet(0, &error)) << error.toStdString();
        int row = 0;
        std::vector<SheetCell> cells;
        ASSERT_TRUE(reader->nextRow(&row, &cells, &error));
        // The first call above read the header row; this one puts the single row of data into
        // cells.
        ASSERT_TRUE(reader->nextRow(&row, &cells, &error)) << error.toStdString();
        ASSERT_EQ(cells.size(), 7u);
        const QStringList texts{QStringLiteral("-01:00:00"), QStringLiteral("25:00:00"),
                                QStringLiteral("838:59:59.000000"), QStringLiteral("18446744073709551615"),
                                QStringLiteral("12345678901234567890123456789012345678901234.5")};
        for (int c = 0; c < texts.size(); ++c) {
            // The kind is checked besides the text, because a number cell could show similar
            // digits after losing the last ones to rounding.
            EXPECT_EQ(cells[size_t(c)].kind, SheetCell::Kind::Text) << c;
            EXPECT_EQ(cells[size_t(c)].text, texts[c]) << c;
        }
        EXPECT_EQ(cells[5].kind, SheetCell::Kind::Number);
        // The cell has to hold the double read from the short text. The stored float widened to a
        // double would differ from it in the later digits.
        EXPECT_EQ(cells[5].number, -1.17549e-38);
        EXPECT_EQ(cells[6].kind, SheetCell::Kind::Number);
        EXPECT_EQ(cells[6].number, 0.25);
    }

    // dBase and Paradox: every value back exactly as the command line shows it (a float as
    // small as -1.17549e-38 has no place in a dBase number field, so a plainer one here).
    QString plainer = select;
    // The same statement apart from this one value, so the other six columns meet the two file
    // formats with the texts checked above.
    plainer.replace(QStringLiteral("-1.17549e-38"), QStringLiteral("3.25"));
    const QString dbf = work.filePath(QStringLiteral("m.dbf"));
    auto [dbfCode, dbfOut] = run({"export", "MARIA", plainer, "-o", dbf, "--quiet"});
    ASSERT_EQ(dbfCode, 0) << dbfOut.toStdString();
    FileTable table;
    table.open(dbf);
    ASSERT_EQ(table.recordCount(), 1);
    // The row number whose address createFields takes, 0 for the only record. Both tables below
    // use this one variable.
    const qsizetype current = 0;
    const auto fields = table.createFields(&current);
    QStringList back;
    for (const auto& field : fields)
        back << field->decimalTextAt(0).trimmed();
    EXPECT_EQ(back, (QStringList{QStringLiteral("-01:00:00"), QStringLiteral("25:00:00"),
                                 QStringLiteral("838:59:59.000000"), QStringLiteral("18446744073709551615"),
                                 QStringLiteral("12345678901234567890123456789012345678901234.5"),
                                 QStringLiteral("3.25"), QStringLiteral("0.25")}));
    const QString px = work.filePath(QStringLiteral("m.db"));
    // The same export in the other table format, read back in the same way, so both have to give
    // the same seven texts.
    auto [pxCode, pxOut] = run({"export", "MARIA", plainer, "-o", px, "--quiet"});
    ASSERT_EQ(pxCode, 0) << pxOut.toStdString();
    FileTable paradox;
    paradox.open(px);
    ASSERT_EQ(paradox.recordCount(), 1);
    const auto pxFields = paradox.createFields(&current);
    back.clear();
    // Trimming takes off any padding from a fixed field width, so only the value itself is
    // compared.
    for (const auto& field : pxFields)
        back << field->decimalTextAt(0).trimmed();
    EXPECT_EQ(back, (QStringList{QStringLiteral("-01:00:00"), QStringLiteral("25:00:00"),
                                 QStringLiteral("838:59:59.000000"), QStringLiteral("18446744073709551615"),
                                 QStringLiteral("12345678901234567890123456789012345678901234.5"),
                                 QStringLiteral("3.25"), QStringLiteral("0.25")}));
}

// Runs the same statement twice and changes only the password, so the different outcome can come
// from nothing else. The configuration folder has no alias file, which leaves the environment as
// the source of the password.
TEST(CliServerPath, passwordsComeFromTheEnvironmentAndAreCheckedByTheServer) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("cli_server"), true);
    db.connection().close();
    QTemporaryDir config;
    auto run = [&](const QString& password) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        e.insert(QStringLiteral("VELMOR_PASSWORD"), password);
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(VELMOR_CLI_PATH),
                {"sql", db.database(), "SELECT 42 FROM RDB$DATABASE", "--format", "csv", "--quiet"});
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(),
                              QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    auto [ok, okText] = run(testservers::firebirdPassword());
    EXPECT_EQ(ok, 0) << okText.toStdString();
    EXPECT_TRUE(okText.contains(QStringLiteral("42")));
    auto [bad, badText] = run(QStringLiteral("Rossz-Jelszo-55"));
    // A refused login counts as a database that could not be reached, hence 3 and not 1.
    EXPECT_EQ(bad, 3);
    // The message names the database, so a job that works on several can tell which one failed,
    // but it must not repeat the password.
    EXPECT_TRUE(badText.contains(QStringLiteral("cannot connect to ") + db.database()))
        << badText.toStdString();
    EXPECT_FALSE(badText.contains(QStringLiteral("Rossz-Jelszo-55")));
}

// The statement running when the server drops the connection may or may not have been stored:
// it is told as unknown, the rest as failed, and the companion keeps the unknown one commented out.
TEST(CliServerPath, runTellsTheStatementUnderALostConnectionAsUnknown) {
    QString why;
    VELMOR_REQUIRE_SERVER(testservers::firebirdServerReachable(&why), why);
    FbTempDb db(QStringLiteral("cli_lost"), true);
    db.exec({QStringLiteral("CREATE TABLE T (ID BIGINT)")});
    QTemporaryDir work;
    const QString script = work.filePath(QStringLiteral("lost.sql"));
    // Counting the combinations of four copies of a system table keeps the server busy for long:
    // even 100 rows would make 100 million combinations. That leaves time to find the statement
    // while it runs.
    const QString slow =
        QStringLiteral("INSERT INTO T SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, "
                       "RDB$RELATION_FIELDS B, RDB$RELATION_FIELDS C, RDB$RELATION_FIELDS D;");
    // One statement ends before the connection is lost, one is running at that moment and one
    // comes after it, so the report has to tell all three outcomes apart.
    TextFileWriter::writeAllLines(script, {"INSERT INTO T VALUES (1);", slow, "INSERT INTO T VALUES (3);"},
                                  QStringLiteral("UTF-8"));
    QTemporaryDir config;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    e.insert(QStringLiteral("VELMOR_PASSWORD"), testservers::firebirdPassword());
    p.setProcessEnvironment(e);
    // Started by hand and not waited for, because the test has to act on the server while the
    // program runs. With --keep-name the companion file is found under the script's own name.
    p.start(QStringLiteral(VELMOR_CLI_PATH), {"run", db.database(), script, "--keep-name"});
    ASSERT_TRUE(p.waitForStarted());

    // Once the slow statement runs on the cli's attachment, the attachment is deleted.
    Query mon(QStringLiteral("mon"), QStringLiteral("cli_lost"));
    mon.setParamCheck(false);
    QString attachment;
    // Looks up to 300 times with 100 ms between, about 30 seconds in all, and gives up early if
    // the program has already ended.
    for (int i = 0; i < 300 && attachment.isEmpty() && p.state() == QProcess::Running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mon.close();
        db.connection().commit(); // a new snapshot of the monitoring tables
        // State 1 is a statement being executed. This query contains the text COUNT(*) too and is
        // itself running, so the process number is what keeps it from finding the test's own
        // attachment.
        mon.setSql(QStringLiteral("SELECT A.MON$ATTACHMENT_ID FROM MON$ATTACHMENTS A JOIN MON$STATEMENTS S "
                                  "ON S.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = %1 "
                                  "AND S.MON$STATE = 1 AND S.MON$SQL_TEXT CONTAINING 'COUNT(*)'")
                       .arg(p.processId()));
        mon.open();
        if (!mon.eof())
            attachment = mon.field(0)->asString();
    }
    // Without an attachment number the delete below would have no target, so the test stops here.
    ASSERT_FALSE(attachment.isEmpty()) << "the slow statement was not seen running";
    mon.close();
    // Firebird breaks a connection when its row is deleted from this monitoring table. The program
    // thus loses it in the middle of its second statement.
    mon.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + attachment);
    mon.execSql();
    db.connection().commit();
    // Ends a program that hangs after the loss, so the test cannot wait without limit; the checks
    // below then fail on what it has written.
    if (!p.waitForFinished(60000))
        p.kill();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("unknown: ") + slow)) << err.toStdString();
    // Telling it as failed would invite running it again, which could store the row twice if the
    // server had finished it.
    EXPECT_FALSE(err.contains(QStringLiteral("failed: ") + slow)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("failed: INSERT INTO T VALUES (3);"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("1 statement(s) with unknown outcome"))) << err.toStdString();
    const QStringList bad = TextFileReader::readAllLines(script + QStringLiteral("_BAD.TXT"));
    ASSERT_FALSE(bad.isEmpty());
    EXPECT_TRUE(bad.first().startsWith(QStringLiteral("-- OUTCOME UNKNOWN"))) << bad.first().toStdString();
    // The unknown statement is commented out, so running the companion again does not repeat it by
    // accident.
    EXPECT_TRUE(bad.contains(QStringLiteral("-- ") + slow));
    // The statement after the loss was certainly not stored, so it stands ready to run.
    EXPECT_EQ(bad.last(), QStringLiteral("INSERT INTO T VALUES (3);"));
}

// CSV and TSV write values straight from the result's store; what they write must stay each
// value's command-line text, quoted or escaped, for every kind of value.
TEST(CliText, csvAndTsvWriteEachValuesTextQuotedOrEscaped) {
    FbTempDb db(QStringLiteral("cli_values"));
    // Row 1 has values that need quoting, escaping or padding, row 2 has empty strings and numbers
    // at the edge of their types, and row 3 is NULL in all but its ID.
    db.exec(
        {QStringLiteral("CREATE TABLE W (ID INTEGER, S SMALLINT, B BIGINT, N NUMERIC(18,4), M NUMERIC(9,2), "
                        "D DOUBLE PRECISION, F FLOAT, DT DATE, T TIME, TS TIMESTAMP, L BOOLEAN, "
                        "V VARCHAR(40), C CHAR(6), X BLOB SUB_TYPE 1, Y BLOB SUB_TYPE 0)"),
         QString::fromUtf8(
             "INSERT INTO W VALUES (1, -32768, -9223372036854775807, -0.0005, 0.05, "
             "0.1, 1.5, '0001-01-01', '13:45:10.1234', '2024-02-29 23:59:59.9990', TRUE, "
             "'a,\"b\" Ő', 'x\\y', 'line1' || ASCII_CHAR(10) || 'l2' || ASCII_CHAR(9) || 'end', "
             "x'00FF10')"),
         QStringLiteral("INSERT INTO W VALUES (2, 7, 1152921504606846976, 99999999999999.9999, -12.30, "
                        "1.234567e-7, -3.25e20, '9999-12-31', '00:00:00', '1899-12-31 00:00:00', FALSE, "
                        "'', '', '', NULL)"),
         QStringLiteral("INSERT INTO W (ID) VALUES (3)")});
    for (const ResultFormat format : {ResultFormat::Csv, ResultFormat::Tsv}) {
        Query q(QStringLiteral("w"), QStringLiteral("cli_values"));
        q.setSql(QStringLiteral("SELECT * FROM W ORDER BY ID"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
        ASSERT_NE(out, nullptr);
        // The query has not been opened by the test at this point; the returned number is the
        // count of rows written.
        EXPECT_EQ(ResultWriter(out, format).write(q), 3);
        // Closing writes out what is still in the buffer, which has to happen before the file is
        // read back.
        std::fclose(out);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString all = QString::fromUtf8(written.readAll());

        // Opened only now, to read the same rows value by value and build the expected text along
        // the other way.
        q.open();
        ASSERT_EQ(q.recordCount(), 3);
        const QLatin1Char separator(format == ResultFormat::Csv ? ',' : '\t');
        // The header line is taken over from the output, so the comparison is about the rows.
        QString expected = all.left(all.indexOf(QLatin1Char('\n')) + 1); // the header
        for (qsizetype r = 0; r < q.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c) {
                // Takes the text a value has on the command line, then quotes or escapes it below.
                // That is the rule the faster direct writing has to match.
                const QString v = cliValueText(*q.field(c), r);
                cells << (format == ResultFormat::Csv ? csvField(v) : tsvField(v));
            }
            expected += cells.join(separator) + QLatin1Char('\n');
        }
        EXPECT_EQ(all, expected);
        // A few texts spelled out, so that the comparison above compares the right thing.
        if (format == ResultFormat::Csv) {
            // The CHAR(6) value has three characters and is padded with three blanks, the time is
            // cut from .1234 to .123, and the bytes appear as hexadecimal digits. The text with a
            // line break is quoted and keeps the break.
            EXPECT_TRUE(all.contains(QString::fromUtf8(
                "1,-32768,-9223372036854775807,-0.0005,0.05,0.1,1.5,0001-01-01,13:45:10.123,"
                "2024-02-29 23:59:59.999,TRUE,\"a,\"\"b\"\" Ő\",x\\y   ,\"line1\nl2\tend\",00ff10")))
                << all.toStdString();
        } else {
            // TSV has no quotes, so a line break and a tab inside a value are written as backslash
            // sequences and the backslash itself is doubled. A row then stays on one line.
            EXPECT_TRUE(all.contains(QStringLiteral("x\\\\y   \tline1\\nl2\\tend\t00ff10")))
                << all.toStdString();
        }
        // The table has 15 columns and row 3 has only its ID, so 14 separators follow the 3 with
        // nothing between them.
        EXPECT_TRUE(all.endsWith(QStringLiteral("\n3") + QString(14, separator) + QLatin1Char('\n')))
            << all.toStdString();
    }
}

TEST(CliText, serverPathsAndRowStatementsAreRecognised) {
    EXPECT_TRUE(looksLikeServerPath(QStringLiteral("dbhost:/data/a.fdb")));
    EXPECT_TRUE(looksLikeServerPath(QStringLiteral("127.0.0.1/3050:/data/a.fdb")));
    EXPECT_FALSE(looksLikeServerPath(QStringLiteral("/data/a.fdb")));
    // A single letter before the colon is read as a drive, not as the name of a host.
    EXPECT_FALSE(looksLikeServerPath(QStringLiteral("C:/data/a.fdb")));
    // Leading comments are skipped before the first word is looked at, and a statement that begins
    // with WITH counts as returning rows too.
    EXPECT_TRUE(statementReturnsRows(QStringLiteral("/* x */ select 1 from rdb$database")));
    EXPECT_TRUE(statementReturnsRows(
        QStringLiteral("-- a\nWITH x AS (SELECT 1 A FROM RDB$DATABASE) SELECT * FROM x")));
    EXPECT_FALSE(statementReturnsRows(QStringLiteral("update t set a = 1")));
    // The whole value goes into quotes and each inner quote is doubled, so a,"b" ends in three
    // quotes: two for the inner one and the closing one.
    EXPECT_EQ(csvField(QStringLiteral("a,\"b\"")), QStringLiteral("\"a,\"\"b\"\"\""));
    // Tab, backslash and line break each become two characters. The doubled backslash keeps a
    // stored backslash followed by t from being read back as a tab.
    EXPECT_EQ(tsvField(QStringLiteral("a\tb\\c\n")), QStringLiteral("a\\tb\\\\c\\n"));
}

} // namespace
