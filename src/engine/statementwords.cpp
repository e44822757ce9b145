/*
 * Finds the leading keyword of an SQL text without parsing it. firstSqlWord steps over blanks,
 * comments and opening parentheses, then reads one upper-cased word, which rowChangeType can match
 * against the statements that change rows.
 */
#include "engine/statementwords.h"

qsizetype skipSqlTrivia(const QString& sql, qsizetype i, bool hashComments) {
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if ((c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) ||
                   (hashComments && c == QLatin1Char('#'))) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// Leaves i just past the word. Digits end a word, and the result is empty when i is not at a
// letter or underscore.
QString sqlWordAt(const QString& sql, qsizetype& i) {
    const qsizetype start = i;
    while (i < sql.size() && (sql[i].isLetter() || sql[i] == QLatin1Char('_')))
        ++i;
    return sql.mid(start, i - start).toUpper();
}

QString firstSqlWord(const QString& sql, bool hashComments, qsizetype* end) {
    qsizetype i = skipSqlTrivia(sql, 0, hashComments);
    while (i < sql.size() && sql[i] == QLatin1Char('('))
        i = skipSqlTrivia(sql, i + 1, hashComments);
    const QString word = sqlWordAt(sql, i);
    if (end)
        *end = i;
    return word;
}

// The comparison is case-sensitive and expects upper case, as sqlWordAt returns it.
std::optional<StatementType> rowChangeType(const QString& word) {
    if (word == QLatin1String("INSERT") || word == QLatin1String("REPLACE"))
        return StatementType::Insert;
    if (word == QLatin1String("UPDATE"))
        return StatementType::Update;
    if (word == QLatin1String("DELETE"))
        return StatementType::Delete;
    return std::nullopt;
}
