// Stored functions and packages of the Firebird structure script.
#include "common/sqlnames.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/ibmetadata.h"
#include "schema/ibstructure.h"
#include "schema/td.h"

#include <QHash>

namespace ibstructure {

namespace {

// A NULL field gives a null string, so packages() can treat a source that was never stored like a
// blank one and skip it.
QString text(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? QString() : f->asString();
}

struct Function {
    QString name;
    QString source;
    bool deterministic = false;
    QString returns;       // the declaration of the returned value
    QStringList arguments; // "NAME declaration"
};

// Works in two passes: the first query makes one entry per function and notes its place by name,
// the second finds the owner of every argument row through that name and fills in the return type
// and the arguments. Both are shared queries of Td, so each is closed once it is read.
QList<Function> readFunctions(const IbMetadata& meta) {
    Td* d = Td::instance();
    QList<Function> functions;
    QHash<QString, qsizetype> index;
    QHash<QString, int> returnPosition;
    Query& q = d->query(QStringLiteral("q_IBpsqlfunctions"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString name = textOf(q, "FUNCTION_NAME");
        // Taken before the append, so the size is the place the entry is about to get: 0 for the
        // first function.
        index.insert(name, functions.size());
        // A NULL RETURN_ARGUMENT counts as position 0: the argument row at position 0 then becomes
        // the return type, and rows 1 and 2 become arguments.
        returnPosition.insert(name, q.fieldByName(QStringLiteral("RETURN_ARGUMENT"))->isNull()
                                        ? 0
                                        : intOf(q, "RETURN_ARGUMENT"));
        functions.append({name,
                          text(q, "FUNCTION_SOURCE"),
                          !q.fieldByName(QStringLiteral("DETERMINISTIC_FLAG"))->isNull() &&
                              intOf(q, "DETERMINISTIC_FLAG") == 1,
                          {},
                          {}});
    }
    q.close();
    if (functions.isEmpty())
        return functions;
    Query& a = d->query(QStringLiteral("q_IBfuncargs"));
    a.open();
    for (a.first(); !a.eof(); a.next()) {
        const QString owner = textOf(a, "FUNCTION_NAME");
        const auto it = index.constFind(owner);
        // An argument row whose function the first query did not list has no entry to go to.
        if (it == index.constEnd())
            continue;
        // The reference stays valid because the list no longer grows in this pass.
        Function& f = functions[*it];
        if (intOf(a, "ARG_POSITION") == returnPosition.value(owner))
            f.returns = parameterDeclaration(meta, a, false);
        else
            f.arguments << sqlName(textOf(a, "PARAMETER_NAME")) + QLatin1Char(' ') +
                               parameterDeclaration(meta, a);
    }
    a.close();
    return functions;
}

// "CREATE FUNCTION F (A INTEGER, B TYPE OF D)", "RETURNS INTEGER", "AS".
QStringList functionHead(const QString& verb, const Function& f) {
    // The same head serves CREATE FUNCTION and ALTER FUNCTION, so the header and the body of a
    // function declare the same signature.
    QString first = verb + QLatin1Char(' ') + sqlName(f.name);
    // Without arguments the brackets are left out altogether.
    if (!f.arguments.isEmpty())
        first += QStringLiteral(" (") + f.arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    return {first,
            QStringLiteral("RETURNS ") + f.returns +
                (f.deterministic ? QStringLiteral(" DETERMINISTIC") : QString()),
            QStringLiteral("AS")};
}

void block(QStringList& out, const QString& title, const QStringList& lines) {
    if (lines.isEmpty())
        return;
    // The statements in lines end in "!!" instead of ";", since their bodies hold semicolons of
    // their own; kTerm before them and kTermBack after them go with that ending.
    out << QString() << title << QString::fromLatin1(kTerm) << lines << QString::fromLatin1(kTermBack);
}

// A stored text after its statement's first words, its last line closed by the terminator.
QStringList withTerminator(const QString& source) {
    // Trimmed first, so that "!!" lands right behind the last word of the text and not on a
    // trailing blank line.
    QStringList body = sourceLines(source.trimmed());
    body.last() += QStringLiteral("!!");
    return body;
}

} // namespace

void functionHeaders(const IbMetadata& meta, QStringList& out) {
    QStringList lines;
    // An empty body returns NULL: enough for a view, a check or another routine to be created.
    for (const auto& f : readFunctions(meta))
        lines << QString() << functionHead(QStringLiteral("CREATE FUNCTION"), f)
              << QStringLiteral("BEGIN END!!");
    block(out, QStringLiteral("/* Function headers */"), lines);
}

// ALTER FUNCTION needs a function that exists, so these statements have to run after those of
// functionHeaders(). The catalogue is read anew here.
void functionBodies(const IbMetadata& meta, QStringList& out) {
    QStringList lines;
    for (const auto& f : readFunctions(meta))
        lines << QString() << functionHead(QStringLiteral("ALTER FUNCTION"), f) << withTerminator(f.source);
    block(out, QStringLiteral("/* Function bodies */"), lines);
}

namespace {
// Headers and bodies come from the same rows; the flag picks the source column, the verb and the
// title.
void packages(QStringList& out, bool bodies) {
    Query& q = Td::instance()->query(QStringLiteral("q_IBpackages"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        const QString source = text(q, bodies ? "BODY_SOURCE" : "HEADER_SOURCE");
        if (source.trimmed().isEmpty())
            continue; // a header whose body was never written
        // The head is written here up to AS, and the stored source follows it from the next line
        // on.
        lines << QString()
              << (bodies ? QStringLiteral("CREATE PACKAGE BODY ") : QStringLiteral("CREATE PACKAGE ")) +
                     sqlName(textOf(q, "PACKAGE_NAME")) + QStringLiteral(" AS")
              << withTerminator(source);
    }
    q.close();
    block(out, bodies ? QStringLiteral("/* Package bodies */") : QStringLiteral("/* Package headers */"),
          lines);
}
} // namespace

void packageHeaders(QStringList& out) {
    packages(out, false);
}

void packageBodies(QStringList& out) {
    packages(out, true);
}

} // namespace ibstructure
