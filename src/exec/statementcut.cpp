/*
 * Cuts a script's text into the pieces to be sent to a Firebird or MariaDB/MySQL server, following
 * the rules of that database's command-line client. cutStatements feeds lines to addLine, which
 * handles open quotes and block comments itself and hands the code between them to scanCode; a
 * terminator found there leads to complete, which classifies the piece and appends it to the
 * output list. Quote, comment and terminator state lives in the cutter and carries over from line
 * to line, so lines must arrive in order and finish must follow the last one. A SET TERM or
 * DELIMITER changes the terminator while cutting is under way, which is why pieces are classified
 * at once and not after the whole text is cut.
 */
#include "exec/statementcut.h"

#include <QRegularExpression>

namespace {

// The dollar sign counts so that a name like RDB$DATABASE is read as one word. This is also why
// the word loop in scanCode has to look for a terminator such as $$ inside a word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Empty text counts as blank too.
bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

QString rightTrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

// The closing character of a Firebird Q'x ... x' literal.
QChar qLiteralEnd(QChar open) {
    // Brackets close with their partner, so Q'[a]' ends at ]'. Another character closes itself:
    // Q'!it's!' ends at !' and the quote inside is plain text.
    switch (open.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

// isql's own SET switches: they change how isql shows results or talks to the server and mean
// nothing to a statement sent from here. SET GENERATOR, SET STATISTICS, SET TRANSACTION, SET ROLE
// and the other SQL SET statements are not among them and go to the server.
bool isIsqlSetSwitch(const QString& upperWord) {
    static const QStringList switches{
        QStringLiteral("SQL"),
        QStringLiteral("NAMES"),
        QStringLiteral("AUTODDL"),
        QStringLiteral("AUTO"),
        QStringLiteral("ECHO"),
        QStringLiteral("LIST"),
        QStringLiteral("STATS"),
        QStringLiteral("PLAN"),
        QStringLiteral("PLANONLY"),
        QStringLiteral("COUNT"),
        QStringLiteral("BLOB"),
        QStringLiteral("BLOBDISPLAY"),
        QStringLiteral("WIDTH"),
        QStringLiteral("HEADING"),
        QStringLiteral("BAIL"),
        QStringLiteral("TIME"),
        QStringLiteral("WARNINGS"),
        QStringLiteral("WNG"),
        QStringLiteral("ROWCOUNT"),
        QStringLiteral("SQLDA_DISPLAY"),
        QStringLiteral("EXEC_PATH_DISPLAY"),
        QStringLiteral("MAXROWS"),
        QStringLiteral("KEEP_TRAN_PARAMS"),
        QStringLiteral("KEEP_TRAN"),
        QStringLiteral("PER_TABLE_STATS"),
        QStringLiteral("PER_TAB"),
        QStringLiteral("EXPLAIN"),
        QStringLiteral("LOCAL_TIMEOUT"),
    };
    // The comparison is exact, so the caller passes the word in upper case. The empty second word
    // of a lone SET matches nothing.
    return switches.contains(upperWord);
}

// The mysql client's own commands, recognised as the first word of a line outside a statement.
bool isMysqlClientCommand(const QString& firstWord) {
    static const QStringList names{
        QStringLiteral("charset"),
        QStringLiteral("clear"),
        QStringLiteral("connect"),
        QStringLiteral("edit"),
        QStringLiteral("ego"),
        QStringLiteral("exit"),
        QStringLiteral("go"),
        QStringLiteral("help"),
        QStringLiteral("nopager"),
        QStringLiteral("notee"),
        QStringLiteral("nowarning"),
        QStringLiteral("pager"),
        QStringLiteral("print"),
        QStringLiteral("prompt"),
        QStringLiteral("quit"),
        QStringLiteral("rehash"),
        QStringLiteral("source"),
        QStringLiteral("status"),
        QStringLiteral("system"),
        QStringLiteral("tee"),
        QStringLiteral("warnings"),
        QStringLiteral("resetconnection"),
        QStringLiteral("query_attributes"),
        QStringLiteral("?"),
    };
    // Named commands match in either case, but the short forms below are left as written, since
    // the case of the letter after the backslash can matter.
    if (names.contains(firstWord.toLower()))
        return true;
    // The short forms: a backslash and one character (\u and \d are USE and DELIMITER).
    return firstWord.size() == 2 && firstWord[0] == QLatin1Char('\\') && firstWord[1] != QLatin1Char('u') &&
           firstWord[1] != QLatin1Char('d');
}

} // namespace

// Only the start of the driver name is looked at, in either case; a name that does not start with
// MYSQL, an empty one included, gives the Firebird dialect.
ScriptDialect scriptDialectFor(const QString& driverName) {
    return driverName.startsWith(QLatin1String("MYSQL"), Qt::CaseInsensitive) ? ScriptDialect::MySql
                                                                              : ScriptDialect::Firebird;
}

StatementCutter::StatementCutter(const CutOptions& options) : m_options(options) {}

// Clears what belongs to one statement. The terminator, the line counter and the quote and comment
// states belong to the text as a whole and must survive, or a SET TERM would be forgotten as soon
// as its own piece was completed.
void StatementCutter::resetStatement() {
    m_lines.clear();
    m_startLine = 0;
    m_head.clear();
    m_psql = false;
    m_bodyOpen = false;
    m_blockDepth = 0;
    m_bodyClosed = false;
    m_parenDepth = 0;
}

// The first line kept fixes the statement's start line, so blank lines ahead of a statement do not
// shift the line reported for it. keepEmpty is for lines whose emptiness matters, such as an empty
// line inside a quoted text.
void StatementCutter::appendText(const QString& text, bool keepEmpty) {
    if (!keepEmpty && isBlank(text))
        return;
    if (m_lines.isEmpty())
        m_startLine = m_lineNumber;
    m_lines << text;
}

// Needs a terminator that is not empty, since its first character is read without a check; both
// SET TERM and DELIMITER store at least one character. In allMode nothing ends a statement, so the
// whole text stays together until finish.
bool StatementCutter::atTerminator(const QString& raw, qsizetype i) const {
    if (m_options.allMode)
        return false;
    // Every character is asked: two ASCII characters are compared without Unicode's tables.
    const QChar c = raw[i];
    const QChar first = m_terminator[0];
    if (c != first) {
        if (c.unicode() < 128 && first.unicode() < 128) {
            const auto lower = [](char16_t u) { return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u; };
            if (lower(c.unicode()) != lower(first.unicode()))
                return false;
        } else if (c.toCaseFolded() != first.toCaseFolded()) {
            return false;
        }
    }
    // The first character matched, so now the whole terminator is compared, ignoring case: with
    // DELIMITER go, a GO ends the statement as well.
    return QStringView(raw).mid(i).startsWith(m_terminator, Qt::CaseInsensitive);
}

// isql ends a statement at its terminator; without SET TERM a PSQL body's own ";" must not end
// it, so from the AS of a trigger, procedure, function or block to the END that closes its body
// the terminator is text.
bool StatementCutter::terminatorEndsStatement() const {
    // With another terminator in force the script has marked its own statement ends, so the PSQL
    // tracking is not consulted.
    if (m_options.dialect != ScriptDialect::Firebird || m_terminator != QLatin1String(";"))
        return true;
    // Before the AS a ";" still ends the statement, as in ALTER TRIGGER T INACTIVE; which has no
    // body. Once the body is open, both conditions are needed: depth 0 alone also holds in the
    // declarations before the first BEGIN, whose ";" must stay text.
    return !m_psql || !m_bodyOpen || (m_blockDepth == 0 && m_bodyClosed);
}

void StatementCutter::word(QStringView w) {
    // Past its first words only a PSQL statement needs its words read.
    if (m_options.allMode || (m_head.size() >= 4 && !m_psql) || m_options.dialect != ScriptDialect::Firebird)
        return;
    // Follows just enough of a Firebird statement to know where a PSQL body begins and ends. The
    // first four words outside parentheses decide whether it is PSQL; after that AS opens the body
    // and BEGIN, CASE and END move the depth. Words in quotes and comments do not reach this
    // method, so a quoted "END" does not count.
    const QString upper = w.toString().toUpper();
    if (m_head.size() < 4 && m_parenDepth == 0) {
        m_head << upper;
        static const QStringList bodies{QStringLiteral("TRIGGER"), QStringLiteral("PROCEDURE"),
                                        QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE")};
        const QString& first = m_head.first();
        // Two words settle CREATE TRIGGER or EXECUTE BLOCK. CREATE OR ALTER PROCEDURE shows its
        // object type only at the fourth word, hence the second test below.
        if (m_head.size() == 2) {
            m_psql = ((first == QLatin1String("CREATE") || first == QLatin1String("RECREATE") ||
                       first == QLatin1String("ALTER")) &&
                      bodies.contains(upper)) ||
                     (first == QLatin1String("EXECUTE") && upper == QLatin1String("BLOCK"));
        } else if (m_head.size() == 4) {
            if (first == QLatin1String("CREATE") && m_head[1] == QLatin1String("OR") &&
                m_head[2] == QLatin1String("ALTER") && bodies.contains(upper))
                m_psql = true;
        }
    }
    if (!m_psql)
        return;
    // An AS inside parentheses, as in a CAST within a parameter list, does not open the body. The
    // word that opens it is not counted as a block.
    if (!m_bodyOpen) {
        if (upper == QLatin1String("AS") && m_parenDepth == 0)
            m_bodyOpen = true;
        return;
    }
    // CASE is counted because it is closed by END too; without it the END of a CASE would look
    // like the end of its block. For AS BEGIN x = CASE ... END; END the depth runs 1, 2, 1, 0, and
    // the body closes at the last END, not at the first.
    if (upper == QLatin1String("BEGIN") || upper == QLatin1String("CASE")) {
        ++m_blockDepth;
    } else if (upper == QLatin1String("END") && m_blockDepth > 0) {
        if (--m_blockDepth == 0)
            m_bodyClosed = true;
    }
}

// Emits the collected lines as one piece and starts afresh. With no lines kept, as when a "//"
// terminator stands alone, nothing is emitted, so callers that touch the last piece must check
// that the list grew.
void StatementCutter::complete(QList<CutPiece>& out, bool terminated) {
    if (m_lines.isEmpty()) {
        resetStatement();
        return;
    }
    CutPiece piece;
    piece.lines = m_lines;
    piece.line = m_startLine;
    piece.terminated = terminated;
    if (!m_options.allMode)
        classify(piece);
    out << piece;
    resetStatement();
}

// Sets the piece's kind from its text and, for SET TERM, switches the cutter's own terminator. It
// must therefore run before the next character is scanned. A piece matching none of the tests
// keeps its default kind.
void StatementCutter::classify(CutPiece& piece) {
    // Every statement told apart here has a few words at most (a ";" standing alone counted):
    // a longer one is an ordinary statement, told by its first two words.
    bool whole = false;
    // The head joins words with single spaces across line breaks, so COMMIT on one line and WORK
    // on the next read as "COMMIT WORK" in the patterns below.
    QString text = statementHead(piece.lines, 8, whole);
    // The ";" a statement was cut at stays in its text; another terminator does not.
    if (whole && m_terminator == QLatin1String(";") && text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    if (m_options.dialect == ScriptDialect::MySql) {
        // Reached for a USE that lineCommand passed over, for example in "USE shop; SELECT 1;" on
        // one line. Backticks are taken off, so the schema for `shop` is shop.
        static const QRegularExpression use(QStringLiteral("^USE\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto m = use.match(text);
        if (whole && m.hasMatch())
            piece.schema = m.captured(1).remove(QLatin1Char('`'));
        return;
    }
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool set = text.startsWith(QLatin1String("SET"), Qt::CaseInsensitive);
    // SET TERM ^ ; under ";" has lost its ";" above and yields "^". SET TERM ; ^ under "^" was cut
    // before the "^" and yields ";", which is why the ";" is stripped above only when it is the
    // current terminator.
    if (const auto m = set ? setTerm.match(text) : QRegularExpressionMatch(); whole && m.hasMatch()) {
        piece.kind = PieceKind::Directive;
        piece.terminator = m_terminator = m.captured(1);
        return;
    }
    // Now a trailing ";" can go under another terminator as well, so that COMMIT; written before a
    // "^" is still seen as a commit. Doing this before the SET TERM test would eat the new
    // terminator of SET TERM ;.
    if (whole && text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    const QString upper = text.toUpper();
    const QStringList words = upper.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.value(0);
    const QString second = words.value(1);
    if (first == QLatin1String("SET") && isIsqlSetSwitch(second)) {
        piece.kind = PieceKind::Directive;
        return;
    }
    // The whole statement has to match. ROLLBACK TO SAVEPOINT S does not, so it stays an ordinary
    // statement and is not taken for the end of the transaction.
    static const QRegularExpression commit(
        QStringLiteral("^(COMMIT|ROLLBACK)( WORK)?( RETAIN( SNAPSHOT)?)?$"));
    const bool ends = first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK");
    if (const auto m = ends ? commit.match(upper) : QRegularExpressionMatch(); whole && m.hasMatch()) {
        piece.kind = m.captured(1) == QLatin1String("COMMIT") ? PieceKind::Commit : PieceKind::Rollback;
        return;
    }
    // These pieces are still emitted, with a note that names the command, so that the caller can
    // report them in their place in the script.
    if (((first == QLatin1String("CREATE") || first == QLatin1String("DROP")) &&
         (second == QLatin1String("DATABASE") || second == QLatin1String("SCHEMA"))) ||
        first == QLatin1String("CONNECT")) {
        piece.kind = PieceKind::Unsupported;
        piece.note = QStringLiteral("%1 is not supported in a script: connect to the database first.")
                         .arg(first == QLatin1String("CONNECT") ? first : first + QLatin1Char(' ') + second);
        return;
    }
    static const QStringList isqlCommands{
        QStringLiteral("SHOW"),     QStringLiteral("INPUT"), QStringLiteral("OUTPUT"),
        QStringLiteral("QUIT"),     QStringLiteral("EXIT"),  QStringLiteral("HELP"),
        QStringLiteral("EDIT"),     QStringLiteral("SHELL"), QStringLiteral("BLOBDUMP"),
        QStringLiteral("BLOBVIEW"), QStringLiteral("ADD"),   QStringLiteral("COPY")};
    // The first word alone decides here, whatever follows it.
    if (isqlCommands.contains(first)) {
        piece.kind = PieceKind::Unsupported;
        piece.note = QStringLiteral("The isql command %1 is not supported in a script.").arg(first);
    }
}

// The mysql client's commands that stand on a line of their own outside a statement and need no
// terminator: DELIMITER, USE and the client-only ones.
bool StatementCutter::lineCommand(const QString& trimmed, QList<CutPiece>& out) {
    // The word must be followed by a blank, a ";" or the line's end, so a name such as go2 or a
    // call such as status( is not mistaken for a client command. Returning true means the whole
    // line is used up; false sends it through the normal scan.
    static const QRegularExpression firstWordRe(QStringLiteral("^(\\\\.|[A-Za-z_?]+)(?=\\s|;|$)"));
    const auto fw = firstWordRe.match(trimmed);
    if (!fw.hasMatch())
        return false;
    const QString first = fw.captured(1);
    const QString rest = trimmed.mid(first.size()).trimmed();
    CutPiece piece;
    piece.line = m_lineNumber;
    piece.lines << trimmed;
    if (first.compare(QLatin1String("delimiter"), Qt::CaseInsensitive) == 0 ||
        first == QLatin1String("\\d")) {
        // Text after the first blank is ignored: DELIMITER // x sets "//". With no token the old
        // delimiter stays in force and the piece carries a note instead.
        const QString token = rest.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        if (token.isEmpty()) {
            piece.kind = PieceKind::Unsupported;
            piece.note = QStringLiteral("DELIMITER needs a delimiter.");
        } else {
            piece.kind = PieceKind::Directive;
            piece.terminator = m_terminator = token;
        }
        out << piece;
        return true;
    }
    if (first.compare(QLatin1String("use"), Qt::CaseInsensitive) == 0 || first == QLatin1String("\\u")) {
        // Accepts the current terminator or a plain ";" after the name, so USE shop; works under
        // DELIMITER // too. A name with a blank left in it is not taken here.
        QString name = rest;
        if (name.endsWith(m_terminator))
            name.chop(m_terminator.size());
        else if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        name = name.trimmed();
        if (name.isEmpty() || name.contains(QRegularExpression(QStringLiteral("\\s"))))
            return false; // not the client's USE: let the server judge it
        piece.lines = QStringList{QStringLiteral("USE ") + name};
        piece.schema = name.remove(QLatin1Char('`'));
        out << piece;
        return true;
    }
    if (!isMysqlClientCommand(first))
        return false;
    piece.kind = PieceKind::Unsupported;
    piece.note = QStringLiteral("The mysql client command %1 is not supported in a script.").arg(first);
    out << piece;
    return true;
}

// Takes one line without its line end and appends the pieces that end on it; a line may complete
// several, or none. Text left at its end is stored as a line of the statement still open.
void StatementCutter::addLine(const QString& raw, QList<CutPiece>& out) {
    // Counted first, because lineCommand, appendText and the quote and comment openings all record
    // this number.
    ++m_lineNumber;
    const bool firebird = m_options.dialect == ScriptDialect::Firebird;
    const bool startsInQuote = m_quote != Quote::None;
    if (!m_options.allMode && !firebird && m_lines.isEmpty() && !startsInQuote && !m_blockComment &&
        !m_versionComment && lineCommand(raw.trimmed(), out))
        return;

    // Lines go to Firebird trimmed (as they always have here), except inside a PSQL statement:
    // the server keeps its source, and isql sends it as written, comments included. The mysql
    // client keeps every line as written, which is what the server stores as a routine's body.
    const bool asWritten = !firebird || m_psql;
    // Both settings are fixed for the whole line. The line on which CREATE TRIGGER is recognised
    // is thus still trimmed, and the lines after it are kept as written.
    m_keepComments = m_options.keepComments || (firebird && m_psql);
    qsizetype codeEnd = raw.size();
    if (!asWritten)
        while (codeEnd > 0 && raw[codeEnd - 1].isSpace())
            --codeEnd;
    QString text;
    // A line that starts inside a quote is kept even when empty: dropping it would remove a line
    // break from the quoted text.
    bool touchedQuote = startsInQuote;
    qsizetype i = 0;
    // Indentation is skipped only outside a quote, where blanks are not part of a value.
    if (!asWritten && !startsInQuote)
        while (i < codeEnd && raw[i].isSpace())
            ++i;
    // Runs to the raw end and not to codeEnd, since trailing blanks belong to the value when a
    // quote is open there. Outside a quote the check against codeEnd below stops the loop.
    while (i < raw.size()) {
        if (m_quote != Quote::None) {
            touchedQuote = true;
            if (m_quote != Quote::QLiteral) {
                // The quoted text up to its closing quote (or a backslash escape) goes as one piece.
                const QChar q = m_quote == Quote::Single   ? QLatin1Char('\'')
                                : m_quote == Quote::Double ? QLatin1Char('"')
                                                           : QLatin1Char('`');
                // Backslash escapes apply to MySQL's single and double quotes, not to backtick
                // names. In Firebird a backslash is an ordinary character, so 'C:\' ends at its
                // second quote.
                const bool escapes = !firebird && m_quote != Quote::Back;
                qsizetype stop = i;
                while (stop < raw.size() && raw[stop] != q && !(escapes && raw[stop] == QLatin1Char('\\')))
                    ++stop;
                if (stop > i) {
                    text += QStringView(raw).mid(i, stop - i);
                    i = stop;
                    continue;
                }
            }
            const QChar c = raw[i];
            const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
            if (m_quote == Quote::QLiteral) {
                // The closing character counts only with a quote right after it: in Q'[a]b]' the
                // first ] is text.
                if (c == m_qEnd && next == QLatin1Char('\'')) {
                    text += c;
                    text += next;
                    i += 2;
                    m_quote = Quote::None;
                    continue;
                }
            } else if (!firebird && c == QLatin1Char('\\') && m_quote != Quote::Back && i + 1 < raw.size()) {
                text += c;
                text += next;
                i += 2;
                continue;
            } else {
                const QChar q = m_quote == Quote::Single   ? QLatin1Char('\'')
                                : m_quote == Quote::Double ? QLatin1Char('"')
                                                           : QLatin1Char('`');
                if (c == q) {
                    text += c;
                    ++i;
                    // A doubled quote stands for one quote inside the text: 'it''s' stays open
                    // past the pair and closes at the last quote.
                    if (next == q) {
                        text += next;
                        ++i;
                    } else {
                        m_quote = Quote::None;
                    }
                    continue;
                }
            }
            text += c;
            ++i;
            continue;
        }
        if (i >= codeEnd)
            break;
        if (m_blockComment) {
            const qsizetype close = raw.indexOf(QLatin1String("*/"), i);
            const qsizetype stop = close < 0 ? codeEnd : close + 2;
            if (m_keepComments)
                text += raw.mid(i, stop - i);
            if (close >= 0)
                m_blockComment = false;
            i = stop;
            continue;
        }
        // Compared after the scan to see whether a piece was completed. Without the reset, the
        // rest of a line like SELECT 'a'; would be stored as an empty first line of the next
        // statement.
        const qsizetype before = out.size();
        scanCode(raw, i, codeEnd, text, out);
        if (out.size() != before || (m_lines.isEmpty() && text.isEmpty()))
            touchedQuote = false; // a quote earlier on the line belonged to a finished statement
    }
    // MySQL keeps blank lines once a statement has begun, so a routine's body retains its layout.
    appendText(text, touchedQuote || (!firebird && !m_lines.isEmpty()));
}

// Reads code (outside quotes and comments) from i until something changes state: a quote or
// comment opens, a terminator ends the statement, or the line ends.
void StatementCutter::scanCode(const QString& raw, qsizetype& i, qsizetype end, QString& text,
                               QList<CutPiece>& out) {
    // Called with no quote or block comment open. It returns after a change of state so that
    // addLine can pick the right handling for what follows, with i already past the opening or
    // closing characters.
    const bool firebird = m_options.dialect == ScriptDialect::Firebird;
    while (i < end) {
        const QChar c = raw[i];
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        if (c.isSpace() && text.isEmpty() && m_lines.isEmpty()) {
            ++i; // a statement starts at its first word
            continue;
        }
        // Tested ahead of comments and quotes, so a delimiter such as ## ends the statement and
        // does not start a comment.
        if (atTerminator(raw, i) && terminatorEndsStatement()) {
            // The ";" is part of the text sent on, other terminators are client notation and are
            // dropped together with the blanks before them: SELECT 1 // becomes SELECT 1.
            if (m_terminator == QLatin1String(";"))
                text += c;
            else
                text = rightTrimmed(text);
            appendText(text, false);
            text.clear();
            i += m_terminator.size(); // before complete(): SET TERM changes the terminator
            complete(out, true);
            return;
        }
        if (!firebird && !m_options.allMode && c == QLatin1Char('\\') &&
            (next == QLatin1Char('g') || next == QLatin1Char('G'))) {
            // \g ends a statement as the terminator does; \G asks for the client's vertical display.
            appendText(rightTrimmed(text), false);
            text.clear();
            // complete may emit nothing when no statement was open. The size check keeps the \G
            // note from landing on the piece before it.
            const qsizetype before = out.size();
            complete(out, true);
            if (next == QLatin1Char('G') && out.size() > before) {
                out.last().kind = PieceKind::Unsupported;
                out.last().note =
                    QStringLiteral("\\G (the mysql client's vertical display) is not supported in a script.");
            }
            i += 2;
            return;
        }
        // MySQL needs a blank, a control character or the line's end after the two dashes, so 5--3
        // remains arithmetic there. Firebird starts a comment at the dashes whatever follows.
        const bool dashComment =
            c == QLatin1Char('-') && next == QLatin1Char('-') &&
            (firebird || i + 2 >= raw.size() || raw[i + 2].isSpace() || raw[i + 2].unicode() < 32);
        if (dashComment || (!firebird && c == QLatin1Char('#'))) {
            if (m_keepComments)
                text += raw.mid(i, end - i);
            i = raw.size();
            return;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const QChar third = i + 2 < raw.size() ? raw[i + 2] : QChar();
            if (!firebird && (third == QLatin1Char('!') || third == QLatin1Char('+'))) {
                // Version comments are code for the server: sent, and read for quotes and terminators.
                m_versionComment = true;
                text += QLatin1String("/*");
            } else {
                m_blockComment = true;
                m_openedAt = m_lineNumber;
                if (m_keepComments)
                    text += QLatin1String("/*");
            }
            i += 2;
            return;
        }
        if (m_versionComment && c == QLatin1Char('*') && next == QLatin1Char('/')) {
            m_versionComment = false;
            text += QLatin1String("*/");
            i += 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (!firebird && c == QLatin1Char('`'))) {
            m_quote = c == QLatin1Char('\'')  ? Quote::Single
                      : c == QLatin1Char('"') ? Quote::Double
                                              : Quote::Back;
            // Remembered so that finish can name the line where a quote that is never closed
            // began.
            m_openedAt = m_lineNumber;
            text += c;
            ++i;
            return;
        }
        // The letter must not be the tail of a longer word, and the delimiter must be on the same
        // line. For Q'[ the three opening characters are copied and ] becomes the closing
        // character.
        if (firebird && (c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
            i + 2 < raw.size() && (i == 0 || !isWordChar(raw[i - 1]))) {
            m_quote = Quote::QLiteral;
            m_qEnd = qLiteralEnd(raw[i + 2]);
            m_openedAt = m_lineNumber;
            text += raw.mid(i, 3);
            i += 3;
            return;
        }
        if (isWordChar(c)) {
            qsizetype j = i + 1;
            // Stops at a terminator within a run of word characters. Under DELIMITER $$ the text
            // END$$ would otherwise be read as one word and the statement would run on.
            while (j < end && isWordChar(raw[j]) && !atTerminator(raw, j))
                ++j;
            const QStringView w = QStringView(raw).mid(i, j - i);
            text += w;
            word(w);
            i = j;
            continue;
        }
        // word() relies on this depth to ignore an AS in parentheses. A stray closing one is not
        // counted, so the depth cannot go below zero.
        if (c == QLatin1Char('('))
            ++m_parenDepth;
        else if (c == QLatin1Char(')') && m_parenDepth > 0)
            --m_parenDepth;
        text += c;
        ++i;
    }
}

// Closes the run after the last line. An open quote or comment is tested first and reported even
// when leftovers may run, because a statement cut off inside one is not complete.
void StatementCutter::finish(QList<CutPiece>& out) {
    CutPiece piece;
    piece.kind = PieceKind::Unterminated;
    piece.lines = m_lines;
    piece.terminated = false;
    if (m_quote != Quote::None) {
        piece.line = m_openedAt;
        piece.note =
            QStringLiteral("Line %1: the text ends inside the quoted text that begins here; it was not run.")
                .arg(m_openedAt);
    } else if (m_blockComment) {
        // This comes before the test for an empty statement, so an unclosed comment is reported
        // even when no statement precedes it.
        piece.line = m_openedAt;
        piece.note =
            QStringLiteral("Line %1: the comment that begins here is never closed; nothing after it was run.")
                .arg(m_openedAt);
    } else if (m_lines.isEmpty()) {
        return;
    } else if (m_options.runLeftover || m_options.allMode) {
        // The leftover is emitted as a normal piece marked as not terminated; in allMode this is
        // where the whole text comes out.
        complete(out, false);
        return;
    } else {
        piece.line = m_startLine;
        piece.note = QStringLiteral(
                         "Line %1: the statement that begins here does not end with \"%2\"; it was not run.")
                         .arg(m_startLine)
                         .arg(m_terminator);
    }
    out << piece;
    resetStatement();
    m_quote = Quote::None;
    m_blockComment = false;
}

// Returns at most maxWords words, parted by blanks, and sets whole to tell whether that was
// everything. It stops as soon as one more word turns up, so a long statement is not read through;
// exactly maxWords words still count as whole.
QString statementHead(const QStringList& lines, int maxWords, bool& whole) {
    QString head;
    int words = 0;
    for (const QString& line : lines) {
        const qsizetype n = line.size();
        qsizetype i = 0;
        while (i < n) {
            while (i < n && line[i].isSpace())
                ++i;
            if (i >= n)
                break;
            if (words == maxWords) {
                whole = false;
                return head;
            }
            qsizetype j = i + 1;
            while (j < n && !line[j].isSpace())
                ++j;
            if (words++ > 0)
                head += QLatin1Char(' ');
            head += QStringView(line).mid(i, j - i);
            i = j;
        }
    }
    whole = true;
    return head;
}

// Splits at line feeds and drops a carriage return before them, so both line end styles give the
// same pieces and line numbers.
QList<CutPiece> cutStatements(const QString& text, const CutOptions& options) {
    StatementCutter cutter(options);
    QList<CutPiece> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty() && i > 0)
            break; // the text's final line end
        cutter.addLine(line, out);
    }
    cutter.finish(out);
    return out;
}

// A quick look at single lines without cutting: a SET TERM inside a comment counts, while one
// split over two lines, or with nothing after TERM, does not.
bool hasSetTermLine(const QStringList& lines) {
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const auto& l : lines)
        if (re.match(l).hasMatch())
            return true;
    return false;
}
