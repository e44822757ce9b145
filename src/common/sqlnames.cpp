/*
 * Turns names and text values into pieces of SQL source that read back as the same name or value.
 * Names pass through a test for plain upper-case form and a reserved-word lookup, and are quoted
 * when either one rules them out. Text is cut into terms, each a quoted literal or an ASCII_CHAR
 * call, which are then joined with the concatenation operator. The only shared state is the word
 * set, which is built once and then just read.
 */
#include "common/sqlnames.h"

#include <QSet>
#include <QStringList>

namespace {

// Firebird 3 reserved words (the release notes' list), so that a column named, say, USER or
// POSITION is quoted in generated scripts instead of breaking them.
const QSet<QString>& reservedWords() {
    // Built on the first call and kept for the rest of the run. The lookup is case-sensitive and
    // the entries are upper case, so callers must pass upper-case text.
    static const QSet<QString> words = {
        "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN",
        "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR",
        "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN",
        "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE",
        "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE",
        "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
        "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING",
        "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE",
        "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR",
        "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING",
        "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER",
        "INTO", "IS", "JOIN", "KEY", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MERGE",
        "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
        "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER",
        "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE",
        "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE",
        "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2",
        "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN",
        "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWS",
        "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR",
        "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM",
        "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE",
        "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE",
        "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP", "VAR_SAMP", "VIEW", "WHEN",
        "WHERE", "WHILE", "WITH", "YEAR",
    };
    return words;
}

// Compares with ASCII ranges instead of asking Qt for letters, so an accented capital fails and
// gets quoted. An empty name fails too, as does one of 64 characters or more.
bool isPlainUpperIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 63)
        return false;
    const QChar first = name.at(0);
    if (!(first >= u'A' && first <= u'Z'))
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool isReservedWord(const QString& word) {
    return reservedWords().contains(word.toUpper());
}

QString sqlName(const QString& name) {
    // No upper-casing is needed before the lookup, because the first test has already ruled out
    // lower case. USER is quoted as reserved, Order because of its small letters.
    if (isPlainUpperIdentifier(name) && !reservedWords().contains(name))
        return name;
    QString quoted = name;
    // Inner quotes are doubled before the outer ones are added: A"b becomes "A""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString sqlStringLiteral(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

namespace {

bool needsOwnPiece(QChar c) {
    return c.unicode() < 32 && c != u'\t';
}

// A comment opener or closer would start right here if the literal went on.
bool splitsBefore(const QString& text, qsizetype i) {
    if (i == 0)
        return false;
    const QChar prev = text.at(i - 1);
    const QChar cur = text.at(i);
    // Looks at the source text, not at the current literal, so overlapping pairs are cut too:
    // three hyphens become three literals.
    return (prev == u'/' && cur == u'*') || (prev == u'*' && cur == u'/') || (prev == u'-' && cur == u'-');
}

} // namespace

QStringList firebirdTextTerms(const QString& text) {
    // The loop would yield no terms for empty text, leaving an empty expression.
    if (text.isEmpty())
        return {QStringLiteral("''")};
    QStringList pieces;
    QString literal;
    bool literalOpen = false;
    // Does nothing when no literal is open, so neighbouring control characters leave no empty
    // literals between them. Quotes are doubled here, after the cutting, so a doubled quote cannot
    // be torn apart.
    auto closeLiteral = [&] {
        if (literalOpen)
            pieces << sqlStringLiteral(literal);
        literal.clear();
        literalOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // With a, CR, LF, b the terms are 'a', ASCII_CHAR(13), ASCII_CHAR(10), 'b'.
        if (needsOwnPiece(c)) {
            closeLiteral();
            pieces << QStringLiteral("ASCII_CHAR(%1)").arg(c.unicode());
            continue;
        }
        // Must run before the character is appended, so that the pair's second half opens the new
        // literal.
        if (literalOpen && splitsBefore(text, i))
            closeLiteral();
        literal += c;
        literalOpen = true;
    }
    closeLiteral();
    return pieces;
}

QString firebirdTextExpression(const QString& text) {
    return firebirdTextTerms(text).join(QStringLiteral(" || "));
}
