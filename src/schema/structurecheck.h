#pragma once

#include <QString>
#include <QStringList>

// Compares the connected database with a definition file (an SQL script such as the structure
// script) and writes the statements that bring the database up to it into result. False, after
// a message, when the file does not exist (result unchanged).
bool CompareStructure(const QString& fileName, QStringList& result);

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
