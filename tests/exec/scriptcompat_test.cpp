// Scripts written for the databases' own command-line clients run here with the same result:
// isql's scripts on Firebird, the mysql client's on MariaDB.
#include "common/textfile.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "fbtempdb.h"
#include "mysqlfixture.h"
#include "qtprint.h"
#include "servers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessResult runProcess(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// An isql-style DDL and data script: SET TERM blocks, comments after values, several statements
// on a line, a literal over several lines, COMMIT lines and isql's own SET commands.
const char* const isqlScript = R"(SET SQL DIALECT 3;
SET NAMES UTF8;
SET AUTODDL ON;
/* Domains,
   generators and exceptions */
CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) CHECK (VALUE >= 0);
CREATE GENERATOR GEN_EMP;
CREATE EXCEPTION E_BAD 'Bad value; try again';
CREATE TABLE DEPT (
  DEPT_NO INTEGER NOT NULL PRIMARY KEY, -- the key; of course
  NAME VARCHAR(40) NOT NULL UNIQUE,
  BUDGET D_AMOUNT DEFAULT 0
);
CREATE TABLE EMP (
  EMP_NO INTEGER NOT NULL PRIMARY KEY,
  DEPT_NO INTEGER REFERENCES DEPT (DEPT_NO),
  LAST_NAME VARCHAR(40),
  SALARY D_AMOUNT,
  FULL_INFO COMPUTED BY (LAST_NAME || ' #' || EMP_NO)
);
CREATE DESCENDING INDEX EMP_SAL ON EMP (SALARY);
SET TERM ^ ;
CREATE TRIGGER EMP_BI FOR EMP ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.EMP_NO IS NULL) THEN NEW.EMP_NO = GEN_ID(GEN_EMP, 1);
END^
CREATE PROCEDURE RAISE_SAL (PCT INTEGER) AS
BEGIN
  IF (PCT < 0) THEN EXCEPTION E_BAD;
  UPDATE EMP SET SALARY = SALARY * (100 + :PCT) / 100;
END^
SET TERM ; ^
ALTER TRIGGER EMP_BI INACTIVE;
ALTER TRIGGER EMP_BI ACTIVE;
COMMIT;
INSERT INTO DEPT VALUES (1, 'Head; office', 1000.50); /* first */
INSERT INTO DEPT VALUES (2, 'Sales /* no comment */', 26800) /* second */;
INSERT INTO DEPT (DEPT_NO, NAME) VALUES (3, 'Multi
line;

  text */');
INSERT INTO EMP (DEPT_NO, LAST_NAME, SALARY) VALUES (1, 'Kovács Ödön', 100); INSERT INTO EMP (DEPT_NO, LAST_NAME, SALARY) VALUES (2, 'O''Neil', 200);
-- a line comment; with a terminator
COMMIT;
EXECUTE PROCEDURE RAISE_SAL 10;
SET GENERATOR GEN_EMP TO 100;
INSERT INTO EMP (DEPT_NO, LAST_NAME) VALUES (3, 'Last');
GRANT SELECT ON EMP TO PUBLIC;
COMMIT;
)";
// Statements above that go to the database (COMMIT lines included); the SET lines are isql's.
constexpr int isqlStatements = 22;
constexpr int isqlSettings = 3;

QString isqlProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

ProcessResult isql(const QString& database, const QStringList& extra, const QByteArray& input = {}) {
    return runProcess(isqlProgram(),
                      QStringList{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                  QStringLiteral("-user"), testservers::firebirdUser(),
                                  QStringLiteral("-password"), testservers::firebirdPassword()} +
                          extra + QStringList{database},
                      input);
}

// The metadata isql extracts, without the line naming the database file.
QString extractedMetadata(const QString& database) {
    const ProcessResult r = isql(database, {QStringLiteral("-x")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split(QLatin1Char('\n'));
    lines.removeIf([&](const QString& l) { return l.contains(database); });
    return lines.join(QLatin1Char('\n'));
}

QString rows(const QString& database) {
    const ProcessResult r = isql(database, {},
                                 "SET LIST ON; SELECT * FROM DEPT ORDER BY 1; SELECT * FROM EMP ORDER BY 1; "
                                 "SELECT GEN_ID(GEN_EMP, 0) FROM RDB$DATABASE;");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    return r.out;
}

} // namespace

TEST(ScriptCompat, isqlScriptRunsLikeIsqlDoes) {
    if (isqlProgram().isEmpty())
        GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("schema.sql"));
    writeBytes(script, QByteArray(isqlScript));

    FbTempDb reference(QStringLiteral("isql_reference"));
    reference.connection().close(); // the embedded engine lets one process at a time at a file
    const ProcessResult byIsql = isql(reference.path(), {QStringLiteral("-i"), script});
    ASSERT_EQ(byIsql.exitCode, 0) << byIsql.err.toStdString();
    ASSERT_TRUE(byIsql.err.isEmpty()) << byIsql.err.toStdString();

    FbTempDb ours(QStringLiteral("d_alap"));
    Query q(QStringLiteral("q_sql"));
    QStringList log, shown;
    const ScriptRunResult r = RunScriptFile(
        script, false, q, [&](const QStringList& l) { log << l; }, [&](const QString& m) { shown << m; });
    EXPECT_EQ(r.failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.executed, isqlStatements);
    EXPECT_EQ(r.directives, isqlSettings);
    EXPECT_EQ(r.unsupported, 0);
    ours.connection().close();

    EXPECT_EQ(extractedMetadata(ours.path()), extractedMetadata(reference.path()));
    const QString dump = rows(reference.path());
    EXPECT_TRUE(dump.contains(QStringLiteral("Kovács Ödön"))) << dump.toStdString();
    EXPECT_EQ(rows(ours.path()), dump);
}

// --- MariaDB ---

namespace {

const char* const mysqlScript = R"(-- A schema written for the mysql client
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
SET NAMES utf8mb4;
SET @greeting = 'hi; there';
USE `@SCHEMA@`;
# tables
CREATE TABLE `order items` (
  `id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `name` VARCHAR(40) NOT NULL DEFAULT 'it\'s; new', -- trailing comment
  qty INT DEFAULT 1,
  note TEXT
) ENGINE=InnoDB;
CREATE TABLE audit (id INT AUTO_INCREMENT PRIMARY KEY, msg VARCHAR(100));
CREATE VIEW big_items AS SELECT id, `name` FROM `order items` WHERE qty > 10;
DELIMITER ;;
CREATE TRIGGER items_ai AFTER INSERT ON `order items` FOR EACH ROW
BEGIN
  INSERT INTO audit (msg) VALUES (CONCAT('added; ', NEW.`name`));
END ;;
DELIMITER //
CREATE PROCEDURE add_item(IN p_name VARCHAR(40), IN p_qty INT)
BEGIN
  DECLARE v INT DEFAULT 0;
  SET v = p_qty * 2;
  INSERT INTO `order items` (`name`, qty) VALUES (p_name, v);
END //
CREATE FUNCTION item_count() RETURNS INT
READS SQL DATA
BEGIN
  DECLARE n INT;
  SELECT COUNT(*) INTO n FROM `order items`;
  RETURN n;
END //
delimiter $$
/*!50003 CREATE*/ /*!50003 PROCEDURE `clear_audit`()
BEGIN
  DELETE FROM audit WHERE msg = 'x;y';
END */$$
DELIMITER ;
CALL add_item('first; item', 3);
INSERT INTO `order items` (`name`, qty, note) VALUES ("say \"hi\"", 20, 'line1
line2;
  line3');
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
INSERT INTO audit (msg) VALUES (@greeting);
)";

// What the executor's windows would show: only the Error log and schema switches matter here.
struct RecordingSink : ExecutorSink {
    QStringList errorLog;
    QStringList schemas;
    void clearArchive() override {}
    void appendArchive(const QStringList&) override {}
    void clearErrorLog() override {}
    void appendErrorLog(const QStringList& lines) override { errorLog << lines; }
    void showResultPage(int) override {}
    void setRowsAffected(const QString&) override {}
    void showCounters(const CommandCounters&) override {}
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void processEvents() override {}
    void waiting() override {}
    QStringList reportError(std::exception_ptr e) override {
        try {
            std::rethrow_exception(e);
        } catch (const AppError& err) {
            return {err.message()};
        } catch (...) {
            return {QStringLiteral("?")};
        }
    }
    void selectOpened() override {}
    void queryClosed() override {}
    void schemaChanged(const QString& schema) override { schemas << schema; }
};

struct MariaDb {
    QString schema(const QString& kind) const { return QStringLiteral("velmor_cut_%1_%2").arg(kind, suffix); }
    QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
};

QString cell(Query& q, const QString& sql, int column) {
    q.setSql(sql);
    q.open();
    const QString v = q.field(column)->asString();
    q.close();
    return v;
}

QString tableRows(Query& q, const QString& table) {
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << q.field(c)->asString();
        out << row.join(QLatin1Char('|'));
    }
    q.close();
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Opens the working connection on the MariaDB test server; the reason when it cannot.
QString openMariaDb(Connection& c) {
    Session::instance().registerConnection(&c);
    return openTestMySql(c);
}

QStringList mariadbClientArgs() {
    return {QStringLiteral("-h"),
            testservers::mysqlHost(),
            QStringLiteral("-P"),
            QString::number(testservers::mysqlPort()),
            QStringLiteral("-u"),
            testservers::mysqlUser(),
            QStringLiteral("-p") + testservers::mysqlPassword()};
}

TEST(ScriptCompat, mysqlClientScriptRunsLikeTheMariadbClientDoes) {
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty())
        GTEST_SKIP() << "the mariadb client is not installed";
    Connection admin(QStringLiteral("d_alap"));
    const QString why = openMariaDb(admin);
    VELMOR_REQUIRE_SERVER(admin.connected(), why);

    const MariaDb m;
    const QString ours = m.schema(QStringLiteral("ours")), reference = m.schema(QStringLiteral("ref")),
                  typed = m.schema(QStringLiteral("exec"));
    Query q(QStringLiteral("q_sql"));
    q.setParamCheck(false);
    for (const auto& s : {ours, reference, typed}) {
        q.setSql(QStringLiteral("CREATE DATABASE `%1`").arg(s));
        q.execSql();
    }
    struct Cleanup {
        Query& q;
        QStringList schemas;
        ~Cleanup() {
            for (const auto& s : schemas) {
                try {
                    q.setSql(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s));
                    q.execSql();
                } catch (...) {
                }
            }
        }
    } cleanup{q, {ours, reference, typed}};

    QTemporaryDir dir;
    const QByteArray text(mysqlScript);
    const ProcessResult byClient =
        runProcess(client, mariadbClientArgs(), QByteArray(text).replace("@SCHEMA@", reference.toUtf8()));
    ASSERT_EQ(byClient.exitCode, 0) << byClient.err.toStdString();

    const QString script = dir.filePath(QStringLiteral("schema.sql"));
    writeBytes(script, QByteArray(text).replace("@SCHEMA@", ours.toUtf8()));
    QStringList log, switched;
    const ScriptRunResult r = RunScriptFile(
        script, true, q, [&](const QStringList& l) { log << l; }, [](const QString&) {},
        [&](const QString& schema) { switched << schema; });
    EXPECT_EQ(r.failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.unsupported, 0);
    EXPECT_EQ(switched, QStringList{ours});
    EXPECT_EQ(cell(q, QStringLiteral("SELECT DATABASE()"), 0), ours);

    // The same text typed into the Command page and run with Exec.
    RecordingSink sink;
    CommandCounters counters;
    const bool halt = false;
    CommandExecutor executor(q, counters, halt, sink);
    executor.run(
        QString::fromUtf8(QByteArray(text).replace("@SCHEMA@", typed.toUtf8())).split(QLatin1Char('\n')),
        false, ExecutorOptions());
    EXPECT_EQ(counters.error, 0) << sink.errorLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sink.schemas, QStringList{typed});

    const struct {
        const char* kind;
        const char* name;
        int column;
    } objects[] = {{"TABLE", "`order items`", 1}, {"TABLE", "audit", 1},
                   {"VIEW", "big_items", 1},      {"TRIGGER", "items_ai", 2},
                   {"PROCEDURE", "add_item", 2},  {"PROCEDURE", "clear_audit", 2},
                   {"FUNCTION", "item_count", 2}};
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        const auto show = [&](const QString& schema) {
            // Names are shown qualified when the session stands in another schema.
            q.setSql(QStringLiteral("USE `%1`").arg(schema));
            q.execSql();
            QString sql = cell(q,
                               QStringLiteral("SHOW CREATE %1 `%2`.%3")
                                   .arg(QLatin1String(o.kind), schema, QString::fromLatin1(o.name)),
                               o.column);
            return sql.replace(schema, QStringLiteral("<schema>"));
        };
        const QString theirs = show(reference);
        EXPECT_FALSE(theirs.isEmpty());
        EXPECT_EQ(show(ours), theirs);
        EXPECT_EQ(show(typed), theirs);
    }
    for (const char* table : {"`order items`", "audit"}) {
        SCOPED_TRACE(table);
        const QString expected = tableRows(q, reference + QStringLiteral(".") + QString::fromLatin1(table));
        EXPECT_TRUE(expected.contains(QStringLiteral("hi; there")) ||
                    QString::fromLatin1(table) != QLatin1String("audit"));
        EXPECT_EQ(tableRows(q, ours + QStringLiteral(".") + QString::fromLatin1(table)), expected);
        EXPECT_EQ(tableRows(q, typed + QStringLiteral(".") + QString::fromLatin1(table)), expected);
    }
}

TEST(ScriptCompat, statementRunningWhenTheConnectionDiesHasAnUnknownOutcome) {
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty())
        GTEST_SKIP() << "the mariadb client is not installed";
    Connection working(QStringLiteral("d_alap"));
    const QString why = openMariaDb(working);
    VELMOR_REQUIRE_SERVER(working.connected(), why);
    Query q(QStringLiteral("q_sql"));
    q.setParamCheck(false);
    const QString table =
        QStringLiteral("velmor_cut_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    q.setSql(QStringLiteral("CREATE TABLE %1 (ID INT)").arg(table));
    q.execSql();
    const QString id = cell(q, QStringLiteral("SELECT CONNECTION_ID()"), 0);

    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("load.sql"));
    writeBytes(script, QStringLiteral("INSERT INTO %1 VALUES (1);\n"
                                      "INSERT INTO %1 SELECT 2 FROM DUAL WHERE SLEEP(4) = 0;\n"
                                      "INSERT INTO %1 VALUES (3);\n")
                           .arg(table)
                           .toUtf8());
    // Another session kills ours while the second statement runs.
    QProcess killer;
    killer.start(client,
                 mariadbClientArgs() +
                     QStringList{QStringLiteral("-e"), QStringLiteral("SELECT SLEEP(1); KILL %1;").arg(id)});
    QStringList shown;
    const ScriptRunResult r = RunScriptFile(script, true, q, {}, [&](const QString& m) { shown << m; });
    killer.waitForFinished();
    EXPECT_EQ(r.executed, 1);
    EXPECT_EQ(r.unknown, 1);
    EXPECT_EQ(r.failed, 1); // the third statement never reached the server
    const QStringList bad = TextFileReader::readAllLines(script + QStringLiteral("_BAD.TXT"));
    ASSERT_GE(bad.size(), 3);
    EXPECT_TRUE(bad.first().startsWith(QStringLiteral("-- OUTCOME UNKNOWN")));
    // The one in doubt is commented out: running the companion again does not repeat it blindly.
    EXPECT_TRUE(
        bad.contains(QStringLiteral("-- INSERT INTO %1 SELECT 2 FROM DUAL WHERE SLEEP(4) = 0;").arg(table)));
    EXPECT_EQ(bad.last(), QStringLiteral("INSERT INTO %1 VALUES (3);").arg(table));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("1 db utasítás kimenetele ismeretlen")));

    Connection other(QStringLiteral("cleanup"));
    openMariaDb(other);
    Query drop(QStringLiteral("drop"), QStringLiteral("cleanup"));
    drop.setSql(QStringLiteral("DROP TABLE %1").arg(table));
    drop.execSql();
}
