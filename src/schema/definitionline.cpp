/*
 * Reads DDL statements as flat token lists, without a grammar: tokens() cuts a line up, then
 * parseDefinitionLine and dropTarget compare the words at known positions. Keywords match in upper
 * case only, so a raw line has to go through processDefinitionLine first. definitionTypeText works
 * apart from this and rewrites a column type by regular expressions until equal types have equal
 * text. atomicDropCreatePairs asks dropTarget about one statement and recreates, which uses
 * parseDefinitionLine, about the one after it.
 */
#include "schema/definitionline.h"

#include "common/sqlnames.h"

#include <QRegularExpression>

namespace definition {

// Blanks separate tokens and are not kept; the end position of a token lets a caller cut the
// untouched rest out of the line. ADD "A B"(C) gives the five tokens ADD, "A B", (, C and ).
QList<Token> tokens(const QString& line) {
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == u'"' || c == u'\'') {
            for (++i; i < n; ++i)
                if (line[i] == c) {
                    // A doubled quote stands for one quote inside the text, so both are stepped
                    // over and "A""B" stays one token.
                    if (i + 1 < n && line[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            // Steps past the closing quote; an unclosed quote has already run to n, and the
            // minimum keeps the end inside the line.
            i = std::min(i + 1, n);
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            while (i < n && (line[i].isLetterOrNumber() || line[i] == u'_' || line[i] == u'$'))
                ++i;
        } else {
            // Any other character is a token of its own, so the loop moves on in every case.
            ++i;
        }
        out.append({line.mid(start, i - start), i});
    }
    return out;
}

// The names between the parentheses that follow position `at`: "(A, \"b\")" gives A,b.
QString nameList(const QList<Token>& t, qsizetype at) {
    QStringList names;
    bool open = false;
    for (qsizetype i = at; i < t.size(); ++i) {
        if (t[i].text == QLatin1String("(")) {
            open = true;
        } else if (t[i].text == QLatin1String(")")) {
            // The list ends at the first ")" after its "(", so it suits plain names, not nested
            // expressions.
            if (open)
                break;
        } else if (open && t[i].isName()) {
            names << t[i].name();
        }
    }
    return names.join(QLatin1Char(','));
}

// A quoted name doesn't match, because its token keeps the quotes. Gives -1 when the word is not
// there.
qsizetype indexOfWord(const QList<Token>& t, const char* word, qsizetype from) {
    for (qsizetype i = from; i < t.size(); ++i)
        if (t[i].text == QLatin1String(word))
            return i;
    return -1;
}
} // namespace definition

using namespace definition;

QString processDefinitionLine(const QString& raw) {
    // Upper case and comments only outside quotes: quoted names and texts stay as written.
    QString line = raw.trimmed();
    // Null outside quotes, otherwise the character that has to close the text, so a ' within "..."
    // changes nothing.
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            // A doubled quote closes the text and reopens it at once, so 'O''neil' keeps its case
            // without a special rule.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'*') {
            line.truncate(i);
            break;
        } else if (c == u'\t') {
            line[i] = u' ';
        } else {
            line[i] = c.toUpper();
        }
    }
    // Trims again, because cutting off a comment can leave the blanks that stood before it.
    return line.trimmed();
}

DefinitionLine parseDefinitionLine(const QString& line) {
    DefinitionLine d;
    const QList<Token> t = tokens(line);
    // A position past the end reads as empty text, so the comparisons below need no length checks.
    auto word = [&](qsizetype i) { return i < t.size() ? t[i].text : QString(); };
    auto nameAt = [&](qsizetype i) { return i < t.size() && t[i].isName() ? t[i].name() : QString(); };
    if (word(0) == QLatin1String("CREATE") && word(1) == QLatin1String("DOMAIN")) {
        d.kind = DefinitionLine::Domain;
        d.domainName = nameAt(2);
        // The type is cut from the line, not rebuilt from tokens, so its spacing stays; at most
        // 200 characters are taken. CREATE DOMAIN D AS INTEGER and CREATE DOMAIN D INTEGER both
        // give INTEGER.
        if (word(3) == QLatin1String("AS") && t.size() > 3)
            d.domainType = line.mid(t[3].end, 200).trimmed();
        else if (t.size() > 2)
            d.domainType = line.mid(t[2].end, 200).trimmed();
    } else if (word(0) == QLatin1String("CREATE") && word(1) == QLatin1String("TABLE")) {
        d.kind = DefinitionLine::Create;
        d.table = nameAt(2);
    } else if (word(0) == QLatin1String("CREATE")) {
        // The words before INDEX may come in any order. CREATE UNIQUE DESC INDEX I ON T (A) stops
        // at i = 3, so i + 1 is the index name, i + 3 the table and i + 4 the parenthesis.
        qsizetype i = 1;
        for (; i < t.size(); ++i) {
            const QString w = t[i].text;
            if (w == QLatin1String("UNIQUE"))
                d.unique = true;
            else if (w == QLatin1String("DESC") || w == QLatin1String("DESCENDING"))
                d.descending = true;
            else if (w != QLatin1String("ASC") && w != QLatin1String("ASCENDING"))
                break;
        }
        // Returns a fresh value instead of d, whose unique or descending may already be set.
        if (word(i) != QLatin1String("INDEX"))
            return DefinitionLine();
        d.kind = DefinitionLine::Index;
        d.index = nameAt(i + 1);
        if (word(i + 2) == QLatin1String("ON")) {
            d.table = nameAt(i + 3);
            if (word(i + 4) == QLatin1String("COMPUTED")) {
                // BY is optional: the expression starts after it when present, otherwise right
                // after COMPUTED.
                const qsizetype by = word(i + 5) == QLatin1String("BY") ? i + 5 : i + 4;
                QString expression = line.mid(t[by].end).trimmed();
                if (expression.endsWith(u';'))
                    expression.chop(1);
                d.expression = expression.trimmed();
            } else {
                d.columns = nameList(t, i + 4);
            }
        }
    } else if (word(0) == QLatin1String("ALTER") && word(1) == QLatin1String("TABLE")) {
        d.table = nameAt(2);
        qsizetype i = 3;
        // Other ALTER TABLE forms come back with the table filled in but kind None, so callers
        // have to look at kind first.
        if (word(i) != QLatin1String("ADD"))
            return d;
        ++i;
        if (word(i) == QLatin1String("CONSTRAINT")) {
            d.constraint = nameAt(i + 1);
            i += 2;
        }
        if (word(i) == QLatin1String("PRIMARY") && word(i + 1) == QLatin1String("KEY")) {
            d.kind = DefinitionLine::Primary;
            d.columns = nameList(t, i + 2);
        } else if (word(i) == QLatin1String("FOREIGN") && word(i + 1) == QLatin1String("KEY")) {
            // The columns stay empty for a foreign key; parseForeignKey reads them together with
            // the referenced side.
            d.kind = DefinitionLine::Foreign;
        }
    }
    return d;
}

QString definitionTypeText(const QString& definition) {
    QString d = definition.trimmed().toUpper();
    // The type ends where the column's other clauses begin.
    static const QRegularExpression clause(
        QStringLiteral("\\s(NOT\\s+NULL|DEFAULT|CHARACTER\\s+SET|COLLATE|CHECK|IDENTITY|GENERATED|PRIMARY|"
                       "REFERENCES|UNIQUE|COMPUTED|"
                       "CONSTRAINT)\\b.*$"));
    // A clause needs a blank before its keyword, and CHARACTER counts only with SET after it, so
    // CHARACTER(20) keeps its type.
    d.remove(clause);
    if (d.endsWith(QLatin1Char(',')) || d.endsWith(QLatin1Char(';')))
        d.chop(1);
    d = d.trimmed();
    // Spacing is evened out before the synonyms run, as their patterns expect none around
    // parentheses and commas: "numeric ( 12 ) not null" is "NUMERIC(12)" after these steps and
    // "NUMERIC(12,0)" after the synonyms.
    d.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    d.replace(QRegularExpression(QStringLiteral("\\s*\\(\\s*")), QStringLiteral("("));
    d.replace(QRegularExpression(QStringLiteral("\\s*,\\s*")), QStringLiteral(","));
    d.replace(QRegularExpression(QStringLiteral("\\s*\\)")), QStringLiteral(")"));
    // The spellings Firebird stores the same way.
    static const QList<std::pair<QRegularExpression, QString>> synonyms{
        {QRegularExpression(QStringLiteral("^INT$")), QStringLiteral("INTEGER")},
        {QRegularExpression(QStringLiteral("^CHARACTER VARYING\\(")), QStringLiteral("VARCHAR(")},
        {QRegularExpression(QStringLiteral("^CHARACTER\\(")), QStringLiteral("CHAR(")},
        {QRegularExpression(QStringLiteral("^(NUMERIC|DECIMAL)\\((\\d+)\\)$")), QStringLiteral("\\1(\\2,0)")},
        {QRegularExpression(QStringLiteral("^BLOB$")), QStringLiteral("BLOB SUB_TYPE 0")},
        {QRegularExpression(QStringLiteral("^BLOB SUB_TYPE TEXT")), QStringLiteral("BLOB SUB_TYPE 1")},
        {QRegularExpression(QStringLiteral(" SEGMENT SIZE \\d+$")), QString()},
    };
    // Each rule works on the result of the one before: "BLOB SUB_TYPE TEXT SEGMENT SIZE 80" first
    // gets SUB_TYPE 1, then loses its segment size.
    for (const auto& [re, by] : synonyms)
        d.replace(re, by);
    return d;
}

namespace {
// The index or constraint a drop statement names, and the table for a constraint.
bool dropTarget(const QString& statement, QString& kind, QString& table, QString& name) {
    // The output arguments are written only when the result is true, and table is left alone for
    // an index.
    const QList<Token> t = tokens(statement);
    auto word = [&](qsizetype i) { return i < t.size() ? t[i].text : QString(); };
    if (word(0) == QLatin1String("DROP") && word(1) == QLatin1String("INDEX") && t.size() > 2) {
        kind = QStringLiteral("INDEX");
        name = t[2].name();
        return true;
    }
    if (word(0) == QLatin1String("ALTER") && word(1) == QLatin1String("TABLE") &&
        word(3) == QLatin1String("DROP") && word(4) == QLatin1String("CONSTRAINT") && t.size() > 5) {
        kind = QStringLiteral("CONSTRAINT");
        table = t[2].name();
        name = t[5].name();
        return true;
    }
    return false;
}

// An index is compared by name alone, since index names are unique in a Firebird database. A
// dropped constraint pairs only with a primary key on the same table, under the same name or none;
// a foreign key gives false.
bool recreates(const QString& statement, const QString& kind, const QString& table, const QString& name) {
    const DefinitionLine d = parseDefinitionLine(statement);
    if (kind == QLatin1String("INDEX"))
        return d.kind == DefinitionLine::Index && d.index == name;
    return d.kind == DefinitionLine::Primary && d.table == table &&
           (d.constraint == name || d.constraint.isEmpty());
}

// EXECUTE STATEMENT takes the statement without its ";".
QString withoutTerminator(QString statement) {
    statement = statement.trimmed();
    if (statement.endsWith(u';'))
        statement.chop(1);
    return statement;
}
} // namespace

QStringList atomicDropCreatePairs(const QStringList& statements) {
    QStringList out;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QString kind, table, name;
        // Only direct neighbours pair up; a drop with another statement in between stays separate.
        if (i + 1 < statements.size() && dropTarget(statements[i], kind, table, name) &&
            recreates(statements[i + 1], kind, table, name)) {
            // PSQL does not accept DDL directly, so both statements are passed as string literals
            // to EXECUTE STATEMENT.
            out << QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT ") +
                       sqlStringLiteral(withoutTerminator(statements[i])) +
                       QStringLiteral("; EXECUTE STATEMENT ") +
                       sqlStringLiteral(withoutTerminator(statements[i + 1])) + QStringLiteral("; END;");
            // The re-creation is already inside the block and must not be written a second time.
            ++i;
            continue;
        }
        out << statements[i];
    }
    return out;
}
