/*
 * Cuts script texts into statements and compares the pieces with tables of expected results,
 * without any database. Each case joins its lines, passes them to cutStatements under one dialect,
 * and turns every piece into a single line that names its kind and shows its text. One table holds
 * the Firebird rules and another those of the mysql client. The last test covers the option that
 * also runs an unterminated last statement, and the search for a SET TERM line.
 */
#include "exec/statementcut.h"
#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// A piece as one line: kind, then its lines joined by "|"; notes and schema where they matter.
QString describe(const CutPiece& p) {
    // Indexed by the numeric value of the kind, so the names must stay in the order of PieceKind.
    // A kind added or moved there has to be matched here.
    static const char* kinds[] = {"SQL", "DIRECTIVE", "COMMIT", "ROLLBACK", "UNSUPPORTED", "UNSENT"};
    QString s = QString::fromLatin1(kinds[int(p.kind)]) + QLatin1Char(' ') + p.lines.join(QLatin1Char('|'));
    // Only a piece that was never terminated shows its starting line, as in "UNSENT INSERT INTO
    // T|VALUES (1) @3".
    if (p.kind == PieceKind::Unterminated)
        s += QStringLiteral(" @%1").arg(p.line);
    // Set when a piece switches the schema: USE `shop` gives " USE=shop", with the backquotes gone
    // from the name.
    if (!p.schema.isEmpty())
        s += QStringLiteral(" USE=") + p.schema;
    return s;
}

// The lines are joined without a final line break, so the last one ends at the very end of the
// text. By default an unterminated last statement is reported as unsent; runLeftover makes it a
// statement to run.
QStringList cut(const QStringList& lines, ScriptDialect dialect, bool runLeftover = false) {
    CutOptions o;
    o.dialect = dialect;
    o.runLeftover = runLeftover;
    QStringList out;
    for (const auto& p : cutStatements(lines.join(QLatin1Char('\n')), o))
        out << describe(p);
    return out;
}

struct Case {
    const char* name;
    QStringList lines;
    QStringList pieces;
};

// A failed comparison does not stop the loop, so one run reports every wrong case, each under its
// name.
void check(const std::vector<Case>& cases, ScriptDialect dialect) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cut(c.lines, dialect), c.pieces);
    }
}

} // namespace

TEST(StatementCut, firebirdScriptsAreCutAsIsqlCutsThem) {
    check(
        {
            {"comment then terminator",
             {"INSERT INTO T VALUES (1, 26800) /* c */;", "INSERT INTO T VALUES (2, 0);"},
             {"SQL INSERT INTO T VALUES (1, 26800) ;", "SQL INSERT INTO T VALUES (2, 0);"}},
            {"two statements on one line",
             {"DELETE FROM A; DELETE FROM B;"},
             {"SQL DELETE FROM A;", "SQL DELETE FROM B;"}},
            {"terminator inside a quoted text and inside comments",
             {"INSERT INTO T VALUES ('a;b', \"x;\"); -- x;", "/* y; */ DELETE FROM T;"},
             {"SQL INSERT INTO T VALUES ('a;b', \"x;\");", "SQL DELETE FROM T;"}},
            {"a multi-line literal is kept byte for byte",
             {"INSERT INTO T VALUES ('one;", "", "  /* two */ -- three", "*/ four  ');"},
             {"SQL INSERT INTO T VALUES ('one;||  /* two */ -- three|*/ four  ');"}},
            {"doubled quotes and Q literals",
             {"SELECT 'it''s;', q'{a;'b}' FROM RDB$DATABASE;"},
             {"SQL SELECT 'it''s;', q'{a;'b}' FROM RDB$DATABASE;"}},
            {"ALTER TRIGGER ... ACTIVE/INACTIVE/POSITION are ordinary statements",
             {"ALTER TRIGGER A ACTIVE;", "ALTER TRIGGER B INACTIVE;", "ALTER TRIGGER C POSITION 3;",
              "DELETE FROM T;"},
             {"SQL ALTER TRIGGER A ACTIVE;", "SQL ALTER TRIGGER B INACTIVE;",
              "SQL ALTER TRIGGER C POSITION 3;", "SQL DELETE FROM T;"}},
            {"procedure with declarations, nested BEGIN/END and CASE, without SET TERM",
             {"CREATE OR ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS", "DECLARE VARIABLE V INTEGER;",
              "BEGIN", "  V = CASE WHEN A > 0 THEN 1 ELSE 0 END;", "  IF (V = 1) THEN BEGIN B = 1; END",
              "  SUSPEND; -- kept", "END;", "DELETE FROM T;"},
             {"SQL CREATE OR ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS|DECLARE VARIABLE V "
              "INTEGER;|BEGIN|"
              "  V = CASE WHEN A > 0 THEN 1 ELSE 0 END;|  IF (V = 1) THEN BEGIN B = 1; END|  SUSPEND; -- "
              "kept|END;",
              "SQL DELETE FROM T;"}},
            {"EXECUTE BLOCK and a trigger",
             {"execute block as declare i int; begin i = 1; end;",
              "RECREATE TRIGGER TR FOR T AS BEGIN NEW.A = 1; END;"},
             {"SQL execute block as declare i int; begin i = 1; end;",
              "SQL RECREATE TRIGGER TR FOR T AS BEGIN NEW.A = 1; END;"}},
            {"SET TERM blocks",
             {"SET TERM ^ ;", "CREATE PROCEDURE P AS BEGIN EXIT; END^", "SET TERM ; ^", "COMMIT;"},
             {"DIRECTIVE SET TERM ^ ;", "SQL CREATE PROCEDURE P AS BEGIN EXIT; END", "DIRECTIVE SET TERM ;",
              "COMMIT COMMIT;"}},
            {"isql SET switches are directives, SQL SET statements are not",
             {"SET SQL DIALECT 3;", "set names UTF8;", "SET AUTODDL ON;", "SET ECHO OFF; SET LIST ON;",
              "SET GENERATOR G TO 5;", "SET STATISTICS INDEX I;"},
             {"DIRECTIVE SET SQL DIALECT 3;", "DIRECTIVE set names UTF8;", "DIRECTIVE SET AUTODDL ON;",
              "DIRECTIVE SET ECHO OFF;", "DIRECTIVE SET LIST ON;", "SQL SET GENERATOR G TO 5;",
              "SQL SET STATISTICS INDEX I;"}},
            {"transaction control and what a script cannot do here",
             {"COMMIT WORK;", "rollback;", "ROLLBACK TO SAVEPOINT S;", "CREATE DATABASE 'x.fdb';",
              "CONNECT 'x.fdb' USER 'SYSDBA';", "SHOW TABLES;"},
             {"COMMIT COMMIT WORK;", "ROLLBACK rollback;", "SQL ROLLBACK TO SAVEPOINT S;",
              "UNSUPPORTED CREATE DATABASE 'x.fdb';", "UNSUPPORTED CONNECT 'x.fdb' USER 'SYSDBA';",
              "UNSUPPORTED SHOW TABLES;"}},
            {"text left at the end",
             {"DELETE FROM T;", "", "INSERT INTO T", "VALUES (1)"},
             {"SQL DELETE FROM T;", "UNSENT INSERT INTO T|VALUES (1) @3"}},
            {"an open literal at the end",
             {"INSERT INTO T VALUES (1);", "INSERT INTO T VALUES ('x);", "DELETE FROM T;"},
             {"SQL INSERT INTO T VALUES (1);", "UNSENT INSERT INTO T VALUES ('x);|DELETE FROM T; @2"}},
            {"an unclosed comment at the end", {"/* DELETE FROM T;"}, {"UNSENT  @1"}},
        },
        ScriptDialect::Firebird);
}

TEST(StatementCut, mysqlScriptsAreCutAsTheMysqlClientCutsThem) {
    // The delimiter is removed together with the blank before it, so "END ;;" becomes "END", while
    // a plain ";" is kept. A dash pair opens a comment only when a blank follows, so "2--1;" stays
    // whole. Version comments are sent because the server executes their content; ordinary ones
    // are dropped. Client commands such as USE or source end with their line even without a
    // terminator, and USE loses the one it has. The backslashes are doubled for C++: \\' in the
    // table is \' in the script.
    check(
        {
            {"DELIMITER changes, any token, any case",
             {"DELIMITER ;;", "CREATE PROCEDURE p()", "BEGIN", "  SELECT 1;", "END ;;", "delimiter $$",
              "CREATE FUNCTION f() RETURNS INT RETURN 1$$", "DELIMITER ;", "SELECT 2;"},
             {"DIRECTIVE DELIMITER ;;", "SQL CREATE PROCEDURE p()|BEGIN|  SELECT 1;|END",
              "DIRECTIVE delimiter $$", "SQL CREATE FUNCTION f() RETURNS INT RETURN 1",
              "DIRECTIVE DELIMITER ;", "SQL SELECT 2;"}},
            {"# and -- comments; --1 is no comment",
             {"# note;", "SELECT 1; -- x;", "SELECT 2--1;"},
             {"SQL SELECT 1;", "SQL SELECT 2--1;"}},
            {"backquotes and backslash escapes in both quote kinds",
             {"INSERT INTO `a;b` VALUES ('it\\'s;', \"say \\\"hi;\\\"\", 'c:\\\\');"},
             {"SQL INSERT INTO `a;b` VALUES ('it\\'s;', \"say \\\"hi;\\\"\", 'c:\\\\');"}},
            {"version comments are sent",
             {"/*!40101 SET @OLD=@@SQL_MODE */;", "/* gone */ SELECT 1;"},
             {"SQL /*!40101 SET @OLD=@@SQL_MODE */;", "SQL SELECT 1;"}},
            {"a ; inside a trigger body in version comments",
             {"DELIMITER ;;",
              "/*!50003 CREATE*/ /*!50003 TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 1; END "
              "*/;;",
              "DELIMITER ;"},
             {"DIRECTIVE DELIMITER ;;",
              "SQL /*!50003 CREATE*/ /*!50003 TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 1; "
              "END */",
              "DIRECTIVE DELIMITER ;"}},
            {"USE switches the schema, with or without a terminator",
             {"USE `shop`;", "use test"},
             {"SQL USE `shop` USE=shop", "SQL USE test USE=test"}},
            {"client-only commands",
             {"source other.sql", "charset utf8", "warnings", "SELECT 1\\G"},
             {"UNSUPPORTED source other.sql", "UNSUPPORTED charset utf8", "UNSUPPORTED warnings",
              "UNSUPPORTED SELECT 1"}},
            {"session statements go to the server",
             {"SET @a = 1;", "SET NAMES utf8mb4;", "SET FOREIGN_KEY_CHECKS=0;"},
             {"SQL SET @a = 1;", "SQL SET NAMES utf8mb4;", "SQL SET FOREIGN_KEY_CHECKS=0;"}},
        },
        ScriptDialect::MySql);
}

TEST(StatementCut, theExecutorRunsTheLastStatementWithoutATerminator) {
    // The same text with the default option would give the SELECT as UNSENT; here it is an
    // ordinary statement, only without its ";".
    EXPECT_EQ(cut({"DELETE FROM T;", "SELECT * FROM T"}, ScriptDialect::Firebird, true),
              (QStringList{"SQL DELETE FROM T;", "SQL SELECT * FROM T"}));
    EXPECT_EQ(cut({"SELECT 'x", "FROM T"}, ScriptDialect::Firebird, true),
              QStringList{"UNSENT SELECT 'x|FROM T @1"});
    // Found on any line, after leading blanks and in either case.
    EXPECT_TRUE(hasSetTermLine({"x", "  set term ^ ;"}));
    // The same words inside a quoted text do not count, so a SELECT that merely mentions SET TERM
    // is not taken for a script that changes its terminator.
    EXPECT_FALSE(hasSetTermLine({"SELECT 'SET TERM ^ ;' FROM T;"}));
}
