#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Cuts a script into statements the way the database's own command-line client does, so that a
// script written for isql (Firebird) or the mysql client runs here statement for statement.
// One cutter serves the executor (Exec, Exec All) and the script runner.

enum class ScriptDialect {
    Firebird, // isql: SET TERM, PSQL bodies, isql's SET switches, "--" and "/* */" comments
    MySql,    // the mysql client: DELIMITER, "#", "-- " and "/* */" comments, "/*! */" kept, `names`
};

// The dialect of a connection's driver name: MySQL-family drivers read the mysql client's.
ScriptDialect scriptDialectFor(const QString& driverName);

struct CutOptions {
    ScriptDialect dialect = ScriptDialect::Firebird;
    // Comments stay in the text sent to the server ("Enable /* */"); they still hide terminators.
    bool keepComments = false;
    // Exec All: nothing is cut, the whole text is one statement.
    bool allMode = false;
    // What a statement without a terminator at the end of the text does: the executor runs it
    // (the last line of the command text needs no ";"), the script runner reports it unsent.
    bool runLeftover = false;
};

enum class PieceKind {
    Statement, // goes to the server
    Directive, // the client's own setting (SET TERM, SET SQL DIALECT, DELIMITER ...): not sent
    Commit,    // transaction control the client does itself
    Rollback,
    Unsupported,  // a client command a script cannot run here (CREATE DATABASE, CONNECT, source ...)
    Unterminated, // text left at the end that was never sent
};

struct CutPiece {
    PieceKind kind = PieceKind::Statement;
    QStringList lines;      // the text as it goes to the server (statements) or as written
    qint64 line = 0;        // where it starts, counted from 1 (Unterminated: what was left open)
    bool terminated = true; // ended by a terminator (false: the end of the text ended it)
    QString schema;         // USE db: the schema the connection switches to
    QString terminator;     // SET TERM and DELIMITER: the terminator from here on
    QString note;           // why an Unsupported or Unterminated piece was not run
};

// Feeds a script line by line, so a script of any size is cut in constant memory; pieces come
// out as soon as they are complete.
class StatementCutter {
public:
    explicit StatementCutter(const CutOptions& options);

    // One line without its line end.
    void addLine(const QString& line, QList<CutPiece>& out);
    // The end of the text: whatever is left open becomes a last piece.
    void finish(QList<CutPiece>& out);

    const QString& terminator() const { return m_terminator; }

private:
    enum class Quote { None, Single, Double, Back, QLiteral };

    void scanCode(const QString& raw, qsizetype& i, qsizetype end, QString& text, QList<CutPiece>& out);
    bool lineCommand(const QString& trimmed, QList<CutPiece>& out);
    bool atTerminator(const QString& raw, qsizetype i) const;
    bool terminatorEndsStatement() const;
    void word(QStringView w);
    void appendText(const QString& text, bool keepEmpty);
    void complete(QList<CutPiece>& out, bool terminated);
    void classify(CutPiece& piece);
    void resetStatement();

    CutOptions m_options;
    QString m_terminator = QStringLiteral(";");
    qint64 m_lineNumber = 0;

    // Across lines
    Quote m_quote = Quote::None;
    QChar m_qEnd;                  // closing character of a Q'x...x' literal
    bool m_blockComment = false;   // inside /* */ (not a kept /*! */)
    bool m_versionComment = false; // inside /*! */ or /*+ */, whose text is code
    qint64 m_openedAt = 0;         // line of the quote or comment that is open

    // The statement being collected
    QStringList m_lines;
    qint64 m_startLine = 0;
    QStringList m_head;        // its first words, upper-cased, to recognise a PSQL body
    bool m_psql = false;       // CREATE/ALTER ... TRIGGER/PROCEDURE/FUNCTION, EXECUTE BLOCK
    bool m_bodyOpen = false;   // past the AS of a PSQL statement
    int m_blockDepth = 0;      // BEGIN/CASE ... END inside the body
    bool m_bodyClosed = false; // the body's last END has been read
    int m_parenDepth = 0;
    bool m_keepComments = false; // for the line being read
};

// Cuts a whole text (lines split at LF, a CR before it dropped). A plain function over a QString
// so that anything (a fuzzer, a test) can drive the cutter without a connection.
QList<CutPiece> cutStatements(const QString& text, const CutOptions& options);

// The beginning of lines.join(' ').simplified() without building all of it: at most maxWords
// words, one space between them. whole: the text has no more words, so the head is all of it.
// A statement is told by its first words; a 4 KB INSERT need not be copied to be told.
QString statementHead(const QStringList& lines, int maxWords, bool& whole);

// Whether a command text holds a SET TERM line: Exec All then cuts as Exec does.
bool hasSetTermLine(const QStringList& lines);
