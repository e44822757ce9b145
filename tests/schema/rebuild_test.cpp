// A database with every kind of object a DBA keeps, saved as a structure script, rebuilt from it
// and compared with Firebird's own extract; the structure check and update against the rebuilt
// database; data scripts of every table loaded back.
#include "schema/datascript.h"
#include "schema/structure.h"
#include "schema/structurecheck.h"

#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "exec/scriptrunner.h"
#include "framework/tdm.h"
#include "schema/td.h"

#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "qtprint.h"
#include "servers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Order matters, because the statements run from top to bottom: domains, the exception and the
// sequence come before what uses them, REGION before CUSTOMER, P_TOTAL before A_CHECK, V_TOTALS
// before A_BIG. Several names are awkward on purpose of coverage: quoted lower case, a blank in
// "Order Line", a column called "USER", and REGION as a table, a column and an index at once.
// Adding a foreign key here changes the counts of drops and adds that the test expects.
const QStringList kSchema{
    QStringLiteral("CREATE DOMAIN D_POS AS INTEGER DEFAULT 1 NOT NULL CHECK (VALUE > 0)"),
    QStringLiteral("CREATE DOMAIN D_NAME AS VARCHAR(40) COLLATE UNICODE_CI"),
    QStringLiteral("CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) DEFAULT 0"),
    QStringLiteral("CREATE DOMAIN \"d code\" AS CHAR(3) CHECK (VALUE IS NULL OR VALUE = UPPER(VALUE))"),
    QStringLiteral("CREATE GENERATOR G_ORDER"),
    QStringLiteral("SET GENERATOR G_ORDER TO 26800"),
    QStringLiteral("CREATE SEQUENCE \"seq lower\""),
    QStringLiteral("CREATE EXCEPTION E_TOO_MUCH 'Too much; it''s over'"),
    QStringLiteral("CREATE TABLE REGION (ID INTEGER NOT NULL, NAME D_NAME NOT NULL, CODE \"d code\", "
                   "CONSTRAINT PK_REGION PRIMARY KEY (ID), UNIQUE (CODE))"),
    QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, "
                   "REGION INTEGER REFERENCES REGION (ID) ON DELETE SET NULL, "
                   "NAME VARCHAR(60) CHARACTER SET WIN1250 COLLATE PXW_HUN, "
                   "LONG_COLUMN_NAME_HERE BLOB SUB_TYPE 1, PROJECTED_AMOUNT D_AMOUNT, "
                   "CREDIT NUMERIC(18,4) DEFAULT 0 NOT NULL, \"note\" VARCHAR(200) DEFAULT 'n/a', "
                   "CONSTRAINT UQ_CUST_NAME UNIQUE (NAME, REGION), CHECK (CREDIT >= 0))"),
    QStringLiteral("CREATE TABLE \"Order Line\" (\"id\" INTEGER NOT NULL, CUSTOMER INTEGER NOT NULL, QTY D_POS, "
                   "PRICE D_AMOUNT, TOTAL COMPUTED BY (QTY * PRICE), MONTHS INTEGER [1:12, 0:1], \"USER\" VARCHAR(20), "
                   "CONSTRAINT PK_ORDER_LINE PRIMARY KEY (\"id\"), "
                   "CONSTRAINT FK_LINE_CUST FOREIGN KEY (CUSTOMER) REFERENCES CUSTOMER (ID) ON UPDATE CASCADE, "
                   "CONSTRAINT CK_PRICE CHECK (PRICE >= 0))"),
    QStringLiteral("CREATE DESCENDING INDEX REGION ON CUSTOMER (REGION)"),
    QStringLiteral("CREATE INDEX IX_NAME_ON ON CUSTOMER (NAME, ID)"),
    QStringLiteral("CREATE UNIQUE DESCENDING INDEX IX_LINE ON \"Order Line\" (CUSTOMER, \"id\")"),
    QStringLiteral("CREATE INDEX IX_CUST_UPPER ON CUSTOMER COMPUTED BY (UPPER(NAME))"),
    QStringLiteral("CREATE PROCEDURE P_TOTAL (CUST INTEGER) RETURNS (TOTAL NUMERIC(18,2)) AS\n"
                   "BEGIN\n  SELECT SUM(TOTAL) FROM \"Order Line\" WHERE CUSTOMER = :CUST INTO :TOTAL;\n  SUSPEND;\nEND"),
    // Calls a procedure whose name comes after its own.
    QStringLiteral("CREATE PROCEDURE A_CHECK (CUST INTEGER, LIMIT_AMOUNT D_AMOUNT = 1000) AS\n"
                   "DECLARE T NUMERIC(18,2);\nBEGIN\n  SELECT TOTAL FROM P_TOTAL(:CUST) INTO :T;\n"
                   "  IF (T > LIMIT_AMOUNT) THEN EXCEPTION E_TOO_MUCH;\nEND"),
    QStringLiteral("CREATE VIEW V_TOTALS (CUSTOMER, TOTAL) AS SELECT C.ID, T.TOTAL FROM CUSTOMER C "
                   "LEFT JOIN P_TOTAL(C.ID) T ON 1 = 1"),
    QStringLiteral("CREATE VIEW A_BIG (CUSTOMER) AS SELECT CUSTOMER FROM V_TOTALS WHERE TOTAL > 100"),
    QStringLiteral("CREATE TRIGGER LINE_BI FOR \"Order Line\" ACTIVE BEFORE INSERT POSITION 3 AS\n"
                   "BEGIN\n  IF (NEW.\"id\" IS NULL) THEN NEW.\"id\" = GEN_ID(G_ORDER, 1);\nEND"),
    QStringLiteral("CREATE TRIGGER CUST_AU FOR CUSTOMER INACTIVE AFTER UPDATE POSITION 1 AS\n"
                   "BEGIN\n  EXECUTE PROCEDURE A_CHECK(NEW.ID);\nEND"),
    QStringLiteral("CREATE ROLE CLERK"),
    QStringLiteral("GRANT SELECT, INSERT ON \"Order Line\" TO CLERK"),
    QStringLiteral("GRANT UPDATE (NAME) ON CUSTOMER TO JOE WITH GRANT OPTION"),
    QStringLiteral("GRANT EXECUTE ON PROCEDURE P_TOTAL TO CLERK"),
    QStringLiteral("GRANT CLERK TO JOE"),
    QStringLiteral("GRANT SELECT ON V_TOTALS TO PUBLIC"),
};

// Texts a script runner could cut, take for comments or lose.
const QStringList kRows{
    QStringLiteral("INSERT INTO REGION VALUES (1, 'North; and south;', 'NO')"),
    QStringLiteral("INSERT INTO REGION VALUES (2, 'It''s /* not */ a comment -- really', NULL)"),
    QStringLiteral("INSERT INTO CUSTOMER (ID, REGION, NAME, LONG_COLUMN_NAME_HERE, PROJECTED_AMOUNT, CREDIT, \"note\") "
                   "VALUES (10, 1, 'Árvíztűrő', 'line one;' || ASCII_CHAR(10) || ASCII_CHAR(10) || '   indented' || "
                   "ASCII_CHAR(13) || ASCII_CHAR(10) || 'END;', 12.5, 100.25, '*/ closing first')"),
    QStringLiteral("INSERT INTO CUSTOMER (ID, NAME, CREDIT) VALUES (11, ' leading blank', 0)"),
    QStringLiteral("INSERT INTO \"Order Line\" (\"id\", CUSTOMER, QTY, PRICE, \"USER\") VALUES (1, 10, 3, 2.5, 'O''Neil')"),
    QStringLiteral("INSERT INTO \"Order Line\" (CUSTOMER, QTY, PRICE) VALUES (11, 1, 99.99)"),
};

// Runs Firebird's command line tool on the database file and returns all it printed. Failure is
// reported in the returned text, not by an exception, so a caller has to look at the content or
// its length.
QString isqlExtract(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), QStringLiteral("-user"), testservers::firebirdUser(),
                                        QStringLiteral("-password"), testservers::firebirdPassword(), path});
    // A minute is the limit. The wait also returns false when the program could not be started, so
    // both cases give this one line of text.
    if (!p.waitForFinished(60000))
        return QStringLiteral("isql-fb did not finish");
    // Error output is appended to the extract, so a complaint by the tool turns up as extra lines
    // in the comparison.
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// The extract without what differs by nature: the file name, owners, engine-made constraint
// names, and the order of the lines.
QStringList comparable(const QString& extract) {
    // Turns "CONSTRAINT INTEG_12 CHECK (CREDIT >= 0)" into "CHECK (CREDIT >= 0)", while a given
    // name such as PK_REGION stays and is compared. The engine numbers unnamed constraints itself,
    // so dropping and adding one may change its number without changing the schema.
    static const QRegularExpression engineNames(QStringLiteral("CONSTRAINT (INTEG_\\d+|RDB\\$\\w+) "));
    QStringList lines;
    for (QString line : extract.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Only lines that begin with the comment sign are dropped; a comment further along a line
        // stays part of what is compared.
        if (line.isEmpty() || line.contains(QLatin1String("CREATE DATABASE")) || line.startsWith(QLatin1String("/*")))
            continue;
        line.replace(engineNames, QString());
        lines << line;
    }
    // Sorting makes the comparison independent of the order of objects. Duplicates are kept, so a
    // line that occurs twice in one extract must occur twice in the other.
    lines.sort();
    return lines;
}

// Lets CommandExecutor run without any window: output, progress and counters are thrown away, and
// only error log lines are kept, for the failure message of the test.
struct NullSink : ExecutorSink {
    QStringList errors;
    void clearArchive() override {}
    void appendArchive(const QStringList&) override {}
    void clearErrorLog() override {}
    void appendErrorLog(const QStringList& l) override { errors << l; }
    void showResultPage(int) override {}
    void setRowsAffected(const QString&) override {}
    void showCounters(const CommandCounters&) override {}
    void progressStart(int, int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void processEvents() override {}
    void waiting() override {}
    // Rethrows the stored exception to learn its type. An AppError becomes a list of one message;
    // with no other handler here, an exception of another type passes on to the caller.
    QStringList reportError(std::exception_ptr e) override {
        try {
            std::rethrow_exception(e);
        } catch (const AppError& a) {
            return {a.message()};
        }
    }
    void selectOpened() override {}
    void queryClosed() override {}
};

// Holds the application's objects and the steps the test repeats on two databases. The query
// helpers take no connection argument: they work on the database that connectTo opened last, so
// each call's meaning depends on where it stands in the test.
class Rebuild : public ::testing::Test {
protected:
    void connectTo(FbTempDb& db) {
        // The shared connection is closed first, as it may still be open on the other database
        // when the driver and parameters are replaced.
        tdm.d_alap.close();
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
    }
    QStringList structure(const QStringList& tables) {
        Query probe(QStringLiteral("q_tabla"));
        return BuildStructureScript({QStringLiteral("SOURCE"), {}, tables, QStringLiteral("INTRBASE")}, probe);
    }
    // Runs a script file as "Open && Exec" does with a file: through the script runner.
    void runScript(const QString& file) {
        // The runner gets a copy, so the saved script stays as written for the structure check
        // that reads it later.
        const QString copy = file + QStringLiteral(".run.sql");
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first. When
        // there is none, the false result of remove does no harm.
        QFile::remove(copy);
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // with the script not run.
        ASSERT_TRUE(QFile::copy(file, copy));
        QStringList failed;
        // Each failed statement arrives as a list of lines and is stored with a "--" line after
        // it, the mark by which whyFailed tells statements apart.
        const ScriptRunResult r = RunScriptFile(
            copy, true, tdm.q_sql, [&](const QStringList& l) { failed << l << QStringLiteral("--"); },
            [](const QString&) {});
        // The streamed parts are evaluated only when the expectation fails, so whyFailed does not
        // touch the database after a clean run.
        EXPECT_EQ(r.failed, 0) << failed.join(QLatin1Char('\n')).toStdString() << whyFailed(failed);
    }
    // The engine's message for each failed statement, to say why in the test's output.
    static std::string whyFailed(const QStringList& failed) {
        // Gathers lines up to a "--" line, then executes them again to catch the message. A
        // statement that succeeds this time adds nothing to the text and does take effect, which
        // can happen when it depended on something created further down the script.
        std::string why;
        QStringList statement;
        for (const auto& line : failed) {
            if (line != QLatin1String("--")) {
                statement << line;
                continue;
            }
            Query q(QStringLiteral("why"));
            // Statements go out as written: procedure bodies such as P_TOTAL contain :CUST and
            // :TOTAL, which are the procedure's own variables and not parameters of this query.
            q.setParamCheck(false);
            q.setSql(statement);
            try {
                q.execSql();
            } catch (const AppError& e) {
                why += "\n" + e.message().toStdString();
            }
            statement.clear();
        }
        return why;
    }
    // Gives one text per row, fields joined by a bar, for example "1|North; and south;|NO". The
    // table name goes into the SQL unchanged, so the caller must pass "Order Line" already in its
    // quotes. Sorting by the first column, the primary key in these tables, gives both databases
    // the same row order.
    QStringList rows(const QString& table) {
        Query q(QStringLiteral("rows"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
            out << values.join(QLatin1Char('|'));
        }
        q.close();
        return out;
    }
    qint64 generator(const QString& name) {
        Query q(QStringLiteral("gen"));
        q.setParamCheck(false);
        // A step of 0 reads the generator without advancing it, and RDB$DATABASE has exactly one
        // row, so the call happens once.
        q.setSql(QStringLiteral("SELECT GEN_ID(") + name + QStringLiteral(", 0) FROM RDB$DATABASE"));
        q.open();
        return q.field(0)->asLargeInt();
    }

    Tdm tdm;
    Td td;
    FakeInteraction fake;
    // Holds the structure and data scripts with their run copies; the directory is deleted with
    // the fixture.
    QTemporaryDir dir;
};

// Views are listed along with tables, and names are bare, without SQL quotes, unlike the arguments
// of rows.
const QStringList kTables{QStringLiteral("A_BIG"), QStringLiteral("CUSTOMER"), QStringLiteral("Order Line"),
                          QStringLiteral("REGION"), QStringLiteral("V_TOTALS")};
// In the order their keys allow loading them.
const QStringList kDataTables{QStringLiteral("REGION"), QStringLiteral("CUSTOMER"), QStringLiteral("Order Line")};

} // namespace

// Everything needed from the source (script, rows, generator value, data files) is collected
// before connectTo switches to the target, because the helpers follow the shared connection.
TEST_F(Rebuild, savedStructureRebuildsTheDatabaseThatTheCheckThenFindsEqual) {
    FbTempDb source(QStringLiteral("source"));
    source.exec(kSchema);
    source.exec(kRows);
    connectTo(source);
    const QStringList script = structure(kTables);
    const QString file = dir.path() + QStringLiteral("/structure.sql");
    TextFileWriter::writeAllLines(file, script);
    const QStringList sourceRows = [&] {
        QStringList all;
        for (const auto& t : {QStringLiteral("CUSTOMER"), QStringLiteral("\"Order Line\""), QStringLiteral("REGION")})
            all << rows(t);
        return all;
    }();
    // This is 26801, not the 26800 set in kSchema: the second "Order Line" row has no id, so
    // trigger LINE_BI drew one value.
    const qint64 orderValue = generator(QStringLiteral("G_ORDER"));
    // The data scripts, one per table.
    for (const auto& table : kDataTables) {
        Query q(QStringLiteral("q_save"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("Select * From ") + sqlName(table));
        // The file name loses its blanks, giving data_OrderLine.sql; the loading loop below must
        // build it the same way. QString(table) makes a copy because remove changes the string in
        // place.
        WriteInsertScript(q, dir.path() + QStringLiteral("/data_") + QString(table).remove(u' ') + QStringLiteral(".sql"),
                          table, true, false);
    }

    FbTempDb target(QStringLiteral("target"));
    connectTo(target);
    runScript(file);
    // No rows have been loaded yet, so the value can only have come from the structure script.
    EXPECT_EQ(generator(QStringLiteral("G_ORDER")), orderValue);

    // Firebird's own extract of both databases says the same.
    const auto extracts = [&] {
        // All three connections are closed before isql-fb opens the database files. Afterwards the
        // shared one is opened on the target again, which the following steps rely on.
        tdm.d_alap.close();
        source.connection().close();
        target.connection().close();
        const auto both = std::make_pair(comparable(isqlExtract(source.path())), comparable(isqlExtract(target.path())));
        connectTo(target);
        return both;
    };
    const auto [expected, rebuilt] = extracts();
    // Guards the equality below: if isql-fb failed for both databases, two identical short error
    // texts would otherwise count as a match.
    ASSERT_GT(expected.size(), 20) << expected.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rebuilt, expected) << "source:\n"
                                 << expected.join(QLatin1Char('\n')).toStdString() << "\nrebuilt:\n"
                                 << rebuilt.join(QLatin1Char('\n')).toStdString() << "\nscript:\n"
                                 << script.join(QLatin1Char('\n')).toStdString();

    // The check of the rebuilt database against the script finds only the foreign keys it always
    // drops and adds again.
    QStringList result;
    // Compares the script with the connected database, which is the target since extracts reopened
    // it, and fills result with the statements that would remove the differences.
    ASSERT_TRUE(CompareStructure(file, result));
    QStringList drops, adds;
    for (const auto& line : result) {
        if (line.contains(QLatin1String(" DROP CONSTRAINT ")))
            drops << line;
        else if (line.contains(QLatin1String(" FOREIGN KEY ")))
            adds << line;
        else
            ADD_FAILURE() << "unexpected: " << line.toStdString();
    }
    // kSchema has two foreign keys, CUSTOMER to REGION and "Order Line" to CUSTOMER, hence two
    // drops and two adds.
    EXPECT_EQ(drops.size(), 2);
    EXPECT_EQ(adds.size(), 2);
    EXPECT_TRUE(result.contains(QStringLiteral("ALTER TABLE CUSTOMER ADD FOREIGN KEY (REGION) REFERENCES REGION (ID) ON "
                                               "DELETE SET NULL;")))
        << result.join(QLatin1Char('\n')).toStdString();

    // Update structure runs them and the database stays as it was.
    {
        Query q(QStringLiteral("q_sql"));
        CommandCounters counters;
        bool halt = false;
        NullSink sink;
        // Runs the very list the check produced, so both foreign keys are really dropped and
        // created anew before the data is loaded.
        CommandExecutor(q, counters, halt, sink).run(result, false, ExecutorOptions());
        EXPECT_EQ(counters.error, 0) << sink.errors.join(QLatin1Char('\n')).toStdString();
    }

    // Data scripts of every table load into the rebuilt schema and give the same rows.
    for (const auto& table : kDataTables)
        runScript(dir.path() + QStringLiteral("/data_") + QString(table).remove(u' ') + QStringLiteral(".sql"));
    QStringList targetRows;
    for (const auto& t : {QStringLiteral("CUSTOMER"), QStringLiteral("\"Order Line\""), QStringLiteral("REGION")})
        targetRows << rows(t);
    // Both lists were built from the tables in the same order, so one comparison covers them all,
    // including NULLs, line breaks and leading blanks.
    EXPECT_EQ(targetRows, sourceRows);

    // The second extract is taken after the update and the loading. FK_LINE_CUST must be back
    // under its own name, since comparable strips only engine-made ones.
    EXPECT_EQ(extracts().second, expected);
}
