#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The parsing half, for texts: what one processed definition line says.
struct DefinitionLine {
    enum Kind { None, Domain, Create, Index, Primary, Foreign };
    Kind kind = None;
    QString domainName, domainType;          // Domain
    QString table;                           // Create, Index, Primary, Foreign
    QString constraint;                      // Primary, Foreign
    QString index;                           // Index
    QString columns;                         // Index, Primary: names joined by "," without blanks
    bool unique = false, descending = false; // Index
    QString expression;                      // Index on an expression: "(UPPER(NAME))"
};

// Trims, upper-cases, turns tabs into blanks and drops a "/*" comment, all outside quotes (quoted
// names and texts stay as written): "" means skip the line.
QString processDefinitionLine(const QString& raw);
// Reads the keyword a processed line starts with, token by token. Names come back as the
// catalogue holds them (a quoted name without its quotes); an engine-named key has no
// constraint name.
DefinitionLine parseDefinitionLine(const QString& line);

// The column type of a definition (the text after the column name, domains already replaced)
// in the form the catalogue writes it: "NUMERIC(12,2)", "VARCHAR(30)", "BLOB SUB_TYPE 1" ...
QString definitionTypeText(const QString& definition);

// The statements of "Update structure": each drop that is followed by the re-creation of the same
// index or key becomes one statement with it (an EXECUTE BLOCK), so that a re-creation that fails
// takes its drop back with it and the database keeps what it had; the failing statement shows both.
// Everything else stays as it is.
QStringList atomicDropCreatePairs(const QStringList& statements);

// The tokens definition lines are read by.
namespace definition {
// A word, a quoted name, a string literal or one sign of a line.
struct Token {
    QString text;      // as written
    qsizetype end = 0; // position after it in the line
    bool isName() const {
        return !text.isEmpty() && (text[0] == u'"' || text[0].isLetter() || text[0] == u'_');
    }
    // The name it stands for: a quoted name without its quotes, a word as it is (upper case).
    QString name() const {
        if (text.startsWith(u'"'))
            return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return text;
    }
};
QList<Token> tokens(const QString& line);
// The names between the parentheses that follow position `at`, joined by ",".
QString nameList(const QList<Token>& t, qsizetype at);
qsizetype indexOfWord(const QList<Token>& t, const char* word, qsizetype from = 0);
} // namespace definition
