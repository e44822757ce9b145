/*
 * Writes the DDL script that rebuilds a Firebird database, whole or as a part to run before and a
 * part to run after loading data. Writer reads the catalogue and collects one section at a time in
 * its out list; writeInterBaseStructure takes each section away and puts the sections in an order
 * where objects exist before they are used. Some sections leave work for later ones: domains()
 * puts aside checks that read tables, and tableDefinitions() puts aside views and computed
 * columns. The methods therefore have to run in the order given there, even when a part does not
 * print their text.
 */
#include "schema/ibstructure.h"

#include "common/sqlnames.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/ibmetadata.h"
#include "schema/td.h"

#include <QHash>
#include <QSet>

using ibstructure::paddedName;

namespace {

// The line break keeps the two names apart: table AB with field C and table A with field BC would
// otherwise give the same key.
QString key(const QString& table, const QString& field) {
    return table + QLatin1Char('\n') + field;
}

// Keeps surrounding blanks, which may belong to an exception message; callers that want the text
// trimmed do it themselves.
QString nullableText(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? QString() : f->asString();
}

// Turns CR LF into LF before splitting. Even an empty text gives one (empty) line, which
// appendSource relies on when it takes the first.
QStringList sourceLines(QString text) {
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

// A source text that runs over several lines goes into the script line by line; the first line
// continues the statement's line.
void appendSource(QStringList& out, QString line, const QString& source, const QString& tail) {
    // With line "ALTER TABLE T ADD ", source "CHECK (A" + line break + "> 0)" and tail ";", the
    // output is "ALTER TABLE T ADD CHECK (A" and "> 0);". A source of one line gets head and tail
    // on that same line.
    QStringList lines = sourceLines(source.trimmed());
    line += lines.takeFirst();
    if (lines.isEmpty()) {
        out << line + tail;
        return;
    }
    out << line;
    lines.last() += tail;
    out << lines;
}

// A domain check that reads tables can only be added once they exist.
bool readsTables(const QString& check) {
    // Looks for the word anywhere in the text, so a column called SELECTED also matches. A match
    // only moves the check to a later place in the script; it is still written.
    return check.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

QStringList fieldNames(QStringList names) {
    for (auto& n : names)
        n = sqlName(n);
    return names;
}

// "USING [DESCENDING] INDEX name" of a key whose index is not named as the engine would name it;
// "" otherwise. q is on a row of q_IBconstraints.
QString usingIndexClause(const Query& q, const QString& constraint) {
    // For constraint PK_A, an ascending index PK_A gives "", an index IX_A gives "USING INDEX
    // IX_A", and a descending PK_A gives "USING DESCENDING INDEX PK_A", because the direction
    // would be lost if the clause were left out.
    const QString index = textOf(q, "INDEX_NAME");
    const Field* type = q.fieldByName(QStringLiteral("INDEX_TYPE"));
    const bool descending = !type->isNull() && type->asLargeInt() == 1;
    if (index.isEmpty() || index.startsWith(QLatin1String("RDB$")) || (index == constraint && !descending))
        return QString();
    return (descending ? QStringLiteral("USING DESCENDING INDEX ") : QStringLiteral("USING INDEX ")) +
           sqlName(index);
}

// Carries the state that the sections share. The table list is held by reference, so the caller's
// list must outlive the writer, and meta reads its catalogue data as soon as a writer is made.
struct Writer {
    explicit Writer(const QStringList& t) : tables(t) {}

    const QStringList& tables;
    QStringList out; // the section being written
    Td* d = Td::instance();
    IbMetadata meta;
    QSet<QString> notNull;                      // table \n column with a NOT NULL constraint
    QSet<QString> domainNames;                  // user domains
    QStringList lateDomainChecks;               // domain checks that read tables
    QHash<QString, QSet<QString>> computedDeps; // column source -> what its expression reads
    QStringList lateComputed;                   // computed columns whose expression reads other objects
    QStringList views;

    // Fills both notNull and computedDeps, so it must run before tableDefinitions(). Without the
    // second set, a computed column that reads another table would be written with its real
    // expression before that table exists.
    void readNotNull() {
        Query& q = d->query(QStringLiteral("q_IBnotnull"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            notNull.insert(key(textOf(q, "TABLA"), textOf(q, "MEZO")));
        q.close();
        Query& deps = d->query(QStringLiteral("q_IBcomputeddeps"));
        deps.open();
        for (deps.first(); !deps.eof(); deps.next())
            computedDeps[textOf(deps, "FIELD_SOURCE")].insert(textOf(deps, "DEPENDED_ON"));
        deps.close();
    }

    void domains() {
        Query& q = d->query(QStringLiteral("q_IBdomains"));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next()) {
            // Firebird's own monitoring and security domains are not user domains.
            const QString name = textOf(q, "FIELD_NAME");
            if (!name.startsWith(QLatin1String("MON$")) && !name.startsWith(QLatin1String("SEC$")))
                names << name;
        }
        q.close();
        // Sorted here, so the script lists domains by name whatever order the query returns.
        names.sort();
        if (names.isEmpty())
            return;
        out << QString() << QStringLiteral("/* Domain definitions */") << QString();
        for (const auto& name : names) {
            const IbFieldSource* s = meta.source(name);
            if (!s)
                continue;
            // Only domains that get a CREATE DOMAIN are registered. columnLine spells out the type
            // of a column whose domain is not in this set, so no table refers to a domain the
            // script did not create.
            domainNames.insert(name);
            QString line = QStringLiteral("CREATE DOMAIN ") + sqlName(name) + QStringLiteral(" AS ") +
                           meta.typeText(*s, false, true);
            if (!s->defaultSource.isEmpty())
                line += QLatin1Char(' ') + s->defaultSource;
            if (s->notNull)
                line += QStringLiteral(" NOT NULL");
            QString check = s->validationSource;
            // The check leaves the domain and becomes "ALTER DOMAIN D ADD CHECK (..)", which
            // checkConstraints writes when asked for the reading kind. Clearing it here keeps it
            // from being written twice.
            if (readsTables(check)) {
                lateDomainChecks << QStringLiteral("ALTER DOMAIN ") + sqlName(name) +
                                        QStringLiteral(" ADD ") + check;
                check.clear();
            }
            // COLLATE is the last clause of CREATE DOMAIN, so it is passed as the tail that
            // follows a check, however many lines the check takes.
            const QString collate = meta.collateClause(s->characterSet, s->collation);
            if (check.isEmpty())
                out << line + collate + QLatin1Char(';');
            else
                appendSource(out, line + QLatin1Char(' '), check, collate + QLatin1Char(';'));
        }
    }

    void externalFunctions() {
        // One row per argument; the first row of each function is its returned value.
        Query& q = d->query(QStringLiteral("q_IBfunctions"));
        q.open();
        // Stored (PSQL) functions have arguments too, but no module: they are written with the
        // other routines.
        bool any = false;
        // Looks ahead for one function with a module, so that no title appears above an empty
        // section. The loop below moves by record number and does not depend on where this scan
        // stopped.
        for (q.first(); !q.eof() && !any; q.next())
            any = !textOf(q, "RDB$MODULE_NAME").trimmed().isEmpty();
        if (any)
            out << QString() << QStringLiteral("/* External functions */") << QString();
        // Reads whichever row q is on, so the caller must position the query first. CSTRING needs
        // its length written out; other types go through the name map.
        auto typeText = [&]() {
            const QString type = textOf(q, "RDB$TYPE_NAME");
            if (type == QLatin1String("CSTRING"))
                return QStringLiteral("CSTRING(%1)").arg(intOf(q, "RDB$FIELD_LENGTH"));
            return MapInterBaseTypeName(type);
        };
        // The outer loop has no increment: the inner one moves r over the argument rows and leaves
        // it on the next function's first row. With rows F, F, F, G the first round takes row 0 as
        // the result and rows 1 and 2 as arguments, and the next starts at 3.
        for (qsizetype r = 0; r < q.recordCount();) {
            q.setRecNo(r);
            const QString name = textOf(q, "RDB$FUNCTION_NAME");
            QString returns = QStringLiteral(" RETURNS ") + typeText();
            if (textOf(q, "RDB$TYPE_NAME") == QLatin1String("CSTRING"))
                returns += QStringLiteral(" FREE_IT ");
            else if (intOf(q, "RDB$MECHANISM") == 0)
                returns += QStringLiteral(" BY VALUE");
            // The entry point, the module and the returned type have to be read now, while the
            // query is still on the function's first row; the argument loop moves it on.
            const QString entry = QStringLiteral(" ENTRY_POINT ") +
                                  sqlStringLiteral(textOf(q, "RDB$ENTRYPOINT").trimmed()) +
                                  QStringLiteral(" MODULE_NAME ") +
                                  sqlStringLiteral(textOf(q, "RDB$MODULE_NAME").trimmed()) + QLatin1Char(';');
            const bool external = !textOf(q, "RDB$MODULE_NAME").trimmed().isEmpty();
            QStringList args;
            for (++r; r < q.recordCount(); ++r) {
                q.setRecNo(r);
                if (textOf(q, "RDB$FUNCTION_NAME") != name)
                    break;
                args << typeText();
            }
            // The test waits until the argument rows have been passed. Skipping earlier would
            // leave r on them, and each would be taken for the first row of a function.
            if (!external)
                continue;
            out << QStringLiteral("DECLARE EXTERNAL FUNCTION ") + sqlName(name)
                << QLatin1Char(' ') + args.join(QLatin1Char(',')) << returns << entry << QString();
        }
        q.close();
    }

    void generators() {
        Query& q = d->query(QStringLiteral("q_IBgenerators"));
        q.open();
        if (!q.isEmpty()) {
            out << QString() << QStringLiteral("/* Generators */") << QString();
            for (q.first(); !q.eof(); q.next()) {
                const QString name = sqlName(textOf(q, "GENERATOR_NAME"));
                const qint64 start = q.fieldByName(QStringLiteral("INITIAL_VALUE"))->asLargeInt();
                // A null increment counts as 1, so such a sequence with start 0 takes the short
                // form. Start 5 and step 10 give "CREATE SEQUENCE G START WITH 5 INCREMENT BY
                // 10;".
                const qint64 step = q.fieldByName(QStringLiteral("INCREMENT_BY"))->isNull()
                                        ? 1
                                        : q.fieldByName(QStringLiteral("INCREMENT_BY"))->asLargeInt();
                // The start and step go with the sequence: a later RESTART and isql's extract
                // read them.
                if (start == 0 && step == 1)
                    out << QStringLiteral("CREATE GENERATOR ") + name + QLatin1Char(';');
                else
                    out << QStringLiteral("CREATE SEQUENCE ") + name +
                               QStringLiteral(" START WITH %1 INCREMENT BY %2;").arg(start).arg(step);
            }
        }
        q.close();
    }

    void exceptions() {
        Query& q = d->query(QStringLiteral("q_IBexceptions"));
        q.open();
        if (!q.isEmpty()) {
            out << QString() << QStringLiteral("/* Exceptions */") << QString();
            for (q.first(); !q.eof(); q.next())
                out << QStringLiteral("CREATE EXCEPTION ") + sqlName(textOf(q, "EXCEPTION_NAME")) +
                           QLatin1Char(' ') + sqlStringLiteral(nullableText(q, "MESSAGE")) + QLatin1Char(';');
        }
        q.close();
    }

    // Builds one column definition without its comma, which the caller adds. The clauses follow
    // the order DDL expects: type or domain, identity, default, NOT NULL, collation. A computed
    // column returns early with only its type and expression, and may also add a statement to
    // lateComputed. c must be on the column's row.
    QString columnLine(const QString& table, const Query& c) {
        const QString field = textOf(c, "FIELD_NAME");
        const QString source = textOf(c, "FIELD_SOURCE");
        const IbFieldSource* s = meta.source(source);
        QString line = paddedName(field);
        if (!s)
            return line + source;
        const Field* ownCollation = c.fieldByName(QStringLiteral("COLLATION"));
        // -1 stands for a column without a collation of its own and fails the test for a positive
        // number further down.
        const int collation = ownCollation->isNull() ? -1 : int(ownCollation->asLargeInt());
        if (!s->computedSource.isEmpty()) {
            QString expression = s->computedSource.trimmed();
            if (!expression.startsWith(QLatin1Char('(')))
                expression = QLatin1Char('(') + expression + QLatin1Char(')');
            const QString type = meta.typeText(*s, false, true);
            // An expression that reads another table or a procedure gets its real text once those
            // exist; until then it is a NULL of the same type.
            const QSet<QString> reads = computedDeps.value(source);
            // Reading nothing but its own table does not delay an expression: in table ORDERS,
            // {ORDERS} is written in place, while {ORDERS, RATES} or {RATES} is put aside.
            if (!reads.isEmpty() && !(reads.size() == 1 && reads.contains(table))) {
                lateComputed << QStringLiteral("ALTER TABLE ") + sqlName(table) + QStringLiteral(" ALTER ") +
                                    sqlName(field) + QStringLiteral(" COMPUTED BY ") + expression;
                expression = QStringLiteral("(CAST(NULL AS ") + ibColumnTypeText(s->type, false) +
                             QStringLiteral("))");
            }
            return line + type + QStringLiteral(" COMPUTED BY ") + expression;
        }
        QString def = nullableText(c, "DEFAULT_SOURCE").trimmed();
        // A column that names its domain inherits the domain's default, so only a default of its
        // own is written. When the type is spelled out instead, the source's default has to be
        // copied or it would be lost.
        if (s->isUserDomain() && domainNames.contains(source)) {
            line += sqlName(source);
        } else {
            line += meta.typeText(*s, false, true);
            if (def.isEmpty())
                def = s->defaultSource;
        }
        if (!c.fieldByName(QStringLiteral("IDENTITY_TYPE"))->isNull())
            line += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        if (!def.isEmpty())
            line += QLatin1Char(' ') + def;
        // A column given a primary key without NOT NULL is made NOT NULL by the engine without a
        // constraint of its own: only its flag tells.
        const Field* nullFlag = c.fieldByName(QStringLiteral("NULL_FLAG"));
        if (notNull.contains(key(table, field)) || (!nullFlag->isNull() && nullFlag->asLargeInt() == 1))
            line += QStringLiteral(" Not Null");
        // A collation equal to the domain's is inherited and left out. For a hidden RDB$ source a
        // positive one is always written, because typeText adds a character set but no collation.
        if (collation > 0 && (!s->isUserDomain() || collation != s->collation))
            line += meta.collateClause(s->characterSet, collation);
        return line;
    }

    // Separates tables from views as it goes, which is why it must run before viewDefinitions()
    // even if its own text is not used. The computed columns it puts aside are written by
    // lateComputedColumns().
    void tableDefinitions() {
        out << QStringLiteral("/* Table definitions */") << QString();
        Query& viewSource = d->query(QStringLiteral("q_IBview"));
        for (const auto& table : tables) {
            viewSource.close();
            viewSource.paramByName(QStringLiteral("ptable")).setValue(table);
            viewSource.open();
            // A name is a view when the query returns a row whose first field is not null; for a
            // table either the row or the text is missing.
            const bool isView = !viewSource.isEmpty() && !viewSource.field(0)->isNull();
            viewSource.close();
            if (isView) {
                views << table;
                continue;
            }
            out << QStringLiteral("CREATE TABLE ") + sqlName(table) << QStringLiteral("(");
            Query& c = d->query(QStringLiteral("q_IBcolumns"));
            c.paramByName(QStringLiteral("tname")).setValue(table);
            c.open();
            for (c.first(); !c.eof(); c.next()) {
                const QString line = columnLine(table, c);
                // Record numbers start at 0, so with three columns the one at 2 is the last and
                // gets no comma.
                out << (c.recNo() == c.recordCount() - 1 ? line : line + QLatin1Char(','));
            }
            c.close();
            out << QStringLiteral(");") << QString();
        }
    }

    // PRIMARY KEY or UNIQUE constraints of every table, one ALTER TABLE each.
    void keyConstraints(const QString& type, const QString& title, bool blankFirst) {
        // The query returns one row per key column. The loop gathers columns until the table or
        // constraint changes and then writes the finished key, so rows of the same key have to be
        // adjacent and in key order.
        Query& keys = d->query(QStringLiteral("q_IBconstraints"));
        keys.paramByName(QStringLiteral("pkeytype")).setValue(type);
        keys.open();
        if (!keys.isEmpty()) {
            if (blankFirst)
                out << QString();
            out << title << QString();
            QString table, constraint, usingIndex;
            QStringList fields;
            // Writes the key gathered so far. On the first row nothing has been gathered and the
            // empty constraint name makes it return.
            auto flush = [&]() {
                if (constraint.isEmpty())
                    return;
                // A name such as INTEG_12 is left out, so the new database picks its own and
                // cannot collide with one already taken there.
                const QString name =
                    isEngineConstraintName(constraint)
                        ? QStringLiteral(" ADD ")
                        : QStringLiteral(" ADD CONSTRAINT ") + sqlName(constraint) + QLatin1Char(' ');
                const QString line = QStringLiteral("ALTER TABLE ") + sqlName(table) + name + type +
                                     QStringLiteral(" (") + fieldNames(fields).join(QLatin1Char(',')) +
                                     QLatin1Char(')');
                // The index clause belongs to the same statement, so the semicolon moves behind it
                // when there is one.
                if (usingIndex.isEmpty())
                    out << line + QLatin1Char(';');
                else
                    out << line << usingIndex + QLatin1Char(';');
            };
            for (keys.first(); !keys.eof(); keys.next()) {
                const QString t = textOf(keys, "TABLENAME");
                const QString c = textOf(keys, "CONSTRAINT_NAME");
                if (t != table || c != constraint) {
                    flush();
                    table = t;
                    constraint = c;
                    // Taken on the key's first row, after flush() has used the previous key's
                    // value; the clause comes from the row the query is on.
                    usingIndex = usingIndexClause(keys, c);
                    fields.clear();
                }
                fields << textOf(keys, "FIELD_NAME");
            }
            // No further row announces the end of the last key, so it has to be written here.
            flush();
        }
        keys.close();
    }

    // Puts each key together from three queries matched by name: its own columns and index from
    // q_IBconstraints, its tables and rules from q_IBforeigns, and the referenced table and
    // columns from q_IBprimarykey, which is run once per key.
    void foreignKeys() {
        Query& keys = d->query(QStringLiteral("q_IBconstraints"));
        keys.paramByName(QStringLiteral("pkeytype")).setValue(QStringLiteral("FOREIGN KEY"));
        keys.open();
        QHash<QString, QStringList> ownFields;
        QHash<QString, QString> usingIndexes;
        for (keys.first(); !keys.eof(); keys.next()) {
            const QString name = textOf(keys, "CONSTRAINT_NAME");
            // Must come before ownFields[name], which creates the entry: the index clause is
            // worked out once, on the key's first row.
            if (!ownFields.contains(name))
                usingIndexes.insert(name, usingIndexClause(keys, name));
            ownFields[name] << textOf(keys, "FIELD_NAME");
        }
        keys.close();
        Query& foreigns = d->query(QStringLiteral("q_IBforeigns"));
        foreigns.open();
        struct Fk {
            QString name, table, referenced, onUpdate, onDelete;
        };
        QList<Fk> list;
        for (foreigns.first(); !foreigns.eof(); foreigns.next())
            list.append({textOf(foreigns, "FKEY"), textOf(foreigns, "TABLENAME"), textOf(foreigns, "PKEY"),
                         textOf(foreigns, "ONUPDATE"), textOf(foreigns, "ONDELETE")});
        foreigns.close();
        if (list.isEmpty())
            return;
        // Sorting by table and then by name makes the order independent of the query; all
        // referenced keys exist by then, so any order would run.
        std::sort(list.begin(), list.end(), [](const Fk& a, const Fk& b) {
            return a.table != b.table ? a.table < b.table : a.name < b.name;
        });
        out << QString() << QStringLiteral("/* Foreign Keys */") << QString();
        Query& referenced = d->query(QStringLiteral("q_IBprimarykey"));
        // RESTRICT is what a key does when no rule is given.
        auto rule = [](const QString& words, const QString& action) {
            // CASCADE gives " ON DELETE CASCADE"; an empty action, RESTRICT and NO ACTION add
            // nothing to the statement.
            return action.isEmpty() || action == QLatin1String("RESTRICT") ||
                           action == QLatin1String("NO ACTION")
                       ? QString()
                       : words + action;
        };
        for (const auto& fk : list) {
            referenced.close();
            referenced.paramByName(QStringLiteral("primarykey")).setValue(fk.referenced);
            referenced.open();
            QStringList refFields;
            QString refTable;
            // Each row repeats the table name and adds one column. REFERENCES pairs columns by
            // position, so this query and the one for the key's own columns must both return them
            // in key order.
            for (referenced.first(); !referenced.eof(); referenced.next()) {
                refTable = textOf(referenced, "RDB$RELATION_NAME");
                refFields << textOf(referenced, "RDB$FIELD_NAME");
            }
            referenced.close();
            const QString name = isEngineConstraintName(fk.name) ? QStringLiteral(" ADD ")
                                                                 : QStringLiteral(" ADD CONSTRAINT ") +
                                                                       sqlName(fk.name) + QLatin1Char(' ');
            const QString line = QStringLiteral("ALTER TABLE ") + sqlName(fk.table) + name +
                                 QStringLiteral("FOREIGN KEY (") +
                                 fieldNames(ownFields.value(fk.name)).join(QLatin1Char(',')) +
                                 QStringLiteral(") REFERENCES ") + sqlName(refTable) + QStringLiteral(" (") +
                                 fieldNames(refFields).join(QLatin1Char(',')) + QLatin1Char(')') +
                                 rule(QStringLiteral(" ON UPDATE "), fk.onUpdate) +
                                 rule(QStringLiteral(" ON DELETE "), fk.onDelete);
            const QString usingIndex = usingIndexes.value(fk.name);
            if (usingIndex.isEmpty())
                out << line + QLatin1Char(';');
            else
                out << line << usingIndex + QLatin1Char(';');
        }
    }

    // Checks that read other tables hold only once every row is in: a restore adds them after
    // the data. plain / reading: which of the two kinds to write.
    void checkConstraints(bool plain, bool reading) {
        // (true, true) writes every check, (true, false) only those that read no tables, and
        // (false, true) only those that do, together with the domain checks put aside by
        // domains(), which must have run before.
        Query& q = d->query(QStringLiteral("q_IBchecks"));
        q.open();
        // Gathered apart from out, so the title is written only if at least one check was chosen.
        QStringList lines;
        if (reading)
            for (const auto& check : lateDomainChecks)
                appendSource(lines, QString(), check, QStringLiteral(";"));
        for (q.first(); !q.eof(); q.next()) {
            const QString source = nullableText(q, "CHECK_SOURCE");
            // The check's own text picks which flag applies: "CHECK (A > 0)" is written if plain
            // is set, "CHECK (A IN (SELECT ..))" if reading is set.
            if (!(readsTables(source) ? reading : plain))
                continue;
            const QString constraint = textOf(q, "CONSTRAINT_NAME");
            const QString name =
                isEngineConstraintName(constraint)
                    ? QStringLiteral(" ADD ")
                    : QStringLiteral(" ADD CONSTRAINT ") + sqlName(constraint) + QLatin1Char(' ');
            appendSource(lines, QStringLiteral("ALTER TABLE ") + sqlName(textOf(q, "TABLENAME")) + name,
                         source, QStringLiteral(";"));
        }
        q.close();
        if (!lines.isEmpty())
            out << QString() << QStringLiteral("/* Check constraints */") << QString() << lines;
    }

    void indexes() {
        // Firebird names the index of a named key constraint after the constraint; such an index
        // comes back with its constraint and must not be created a second time.
        QSet<QString> constraintIndexes;
        {
            Query& q = d->query(QStringLiteral("q_IBconstraintindexes"));
            q.open();
            for (q.first(); !q.eof(); q.next())
                constraintIndexes.insert(textOf(q, "RDB$INDEX_NAME"));
            q.close();
        }
        struct Index {
            QString name, relation, expression;
            bool unique, descending, inactive;
        };
        QList<Index> list;
        Query& q = d->query(QStringLiteral("q_IBindexdetails"));
        q.open();
        // A null flag counts as not set; for INDEX_TYPE, 1 means descending. It reads the row q is
        // on, so it is of use only inside the loop below.
        auto flag = [&](const char* f) {
            return !q.fieldByName(QString::fromLatin1(f))->isNull() && intOf(q, f) == 1;
        };
        for (q.first(); !q.eof(); q.next())
            if (!constraintIndexes.contains(textOf(q, "INDEX_NAME")))
                list.append({textOf(q, "INDEX_NAME"), textOf(q, "RELATION_NAME"),
                             nullableText(q, "EXPRESSION_SOURCE").trimmed(), flag("UNIQUE_FLAG"),
                             flag("INDEX_TYPE"), flag("INDEX_INACTIVE")});
        q.close();
        if (list.isEmpty())
            return;
        out << QString() << QStringLiteral("/* Indexes */") << QString();
        Query& segments = d->query(QStringLiteral("q_IBindex"));
        QStringList inactive;
        for (const auto& index : list) {
            QString line = QStringLiteral("CREATE ");
            if (index.unique)
                line += QStringLiteral("UNIQUE ");
            if (index.descending)
                line += QStringLiteral("DESCENDING ");
            line += QStringLiteral("INDEX ") + sqlName(index.name) + QStringLiteral(" ON ") +
                    sqlName(index.relation);
            // An index on an expression is written from its source text, with parentheses added if
            // it does not begin with one. Any other index takes its column list from the segments
            // query.
            if (!index.expression.isEmpty()) {
                QString expression = index.expression;
                if (!expression.startsWith(QLatin1Char('(')))
                    expression = QLatin1Char('(') + expression + QLatin1Char(')');
                appendSource(out, line + QStringLiteral(" COMPUTED BY "), expression, QStringLiteral(";"));
            } else {
                segments.close();
                segments.paramByName(QStringLiteral("indexname")).setValue(index.name);
                segments.open();
                QStringList fields;
                for (segments.first(); !segments.eof(); segments.next())
                    fields << sqlName(textOf(segments, "FIELD_NAME"));
                segments.close();
                out << line + QLatin1Char('(') + fields.join(QLatin1Char(',')) + QStringLiteral(");");
            }
            // CREATE INDEX makes an active index, so an inactive one needs a second statement.
            // These are gathered and written after all the CREATE statements.
            if (index.inactive)
                inactive << QStringLiteral("ALTER INDEX ") + sqlName(index.name) +
                                QStringLiteral(" INACTIVE;");
        }
        out << inactive;
    }

    // Views in an order in which each comes after the views it reads.
    QStringList viewOrder() {
        // Goes over the remaining views again and again, moving those whose views are all placed.
        // If A reads B and the list is A, B, the first pass skips A and takes B, and the second
        // takes A.
        QHash<QString, QSet<QString>> reads;
        Query& q = d->query(QStringLiteral("q_IBviewdeps"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            reads[textOf(q, "VIEW_NAME")].insert(textOf(q, "DEPENDED_ON"));
        q.close();
        QStringList ordered, left = views;
        // Only views being written count as something to wait for. Tables already exist at this
        // point, and a name outside the list would never be placed and would block its reader.
        const QSet<QString> all(views.begin(), views.end());
        while (!left.isEmpty()) {
            bool progress = false;
            for (qsizetype i = 0; i < left.size();) {
                bool ready = true;
                for (const auto& dep : reads.value(left[i]))
                    if (dep != left[i] && all.contains(dep) && !ordered.contains(dep))
                        ready = false;
                if (ready) {
                    // takeAt shifts the next view into position i, so i advances only when nothing
                    // was taken.
                    ordered << left.takeAt(i);
                    progress = true;
                } else {
                    ++i;
                }
            }
            if (!progress) { // a cycle cannot be created; keep list order for whatever is left
                ordered << left;
                break;
            }
        }
        return ordered;
    }

    void viewDefinitions() {
        const QStringList ordered = viewOrder();
        Query& viewSource = d->query(QStringLiteral("q_IBview"));
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            if (i == 0)
                out << QString() << QStringLiteral("/* Views */") << QString();
            // The column names are written out from the catalogue, so a view keeps them even where
            // its SELECT yields an expression without a name.
            Query& cols = d->query(QStringLiteral("q_IBtabledef"));
            cols.paramByName(QStringLiteral("tname")).setValue(ordered[i]);
            cols.open();
            QStringList names;
            for (cols.first(); !cols.eof(); cols.next())
                names << sqlName(textOf(cols, "FIELD_NAME"));
            cols.close();
            viewSource.close();
            viewSource.paramByName(QStringLiteral("ptable")).setValue(ordered[i]);
            viewSource.open();
            const QString source = viewSource.field(0)->asString();
            viewSource.close();
            // Firebird stores only the text behind AS, so the head is rebuilt here. The source
            // goes in line by line and the semicolon stands on its own line, where a comment
            // ending the source cannot swallow it.
            out << QStringLiteral("CREATE VIEW ") + sqlName(ordered[i])
                << QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')') << QStringLiteral("AS")
                << sourceLines(source) << QStringLiteral(";") << QString();
        }
    }

    void lateComputedColumns() {
        // Filled by tableDefinitions(). Each entry replaces the NULL placeholder of a column, so
        // it has to come after the tables, views and routine bodies that its expression may read.
        if (lateComputed.isEmpty())
            return;
        out << QString() << QStringLiteral("/* Computed columns that read other objects */") << QString();
        for (const auto& line : lateComputed)
            appendSource(out, QString(), line, QStringLiteral(";"));
    }
};

} // namespace

namespace {

// What each part says it relies on, after the script's first line.
QStringList partNote(StructurePart part) {
    switch (part) {
    case StructurePart::BeforeData:
        return {QStringLiteral(
                    "/* Before the data: run this into an empty database, then the data scripts of every */"),
                QStringLiteral(
                    "/* table, then the part after the data. Tables have no foreign keys, triggers or */"),
                QStringLiteral("/* indexes yet, so rows go in as they are and in any order. */")};
    case StructurePart::AfterData:
        return {
            QStringLiteral(
                "/* After the data: foreign keys, indexes, triggers, sequence values, rights and */"),
            QStringLiteral("/* comments, for a database built by the part before the data and loaded. */")};
    // The whole script needs no other script beside it, so it gets no note.
    case StructurePart::All:
        break;
    }
    return {};
}

} // namespace

void writeInterBaseStructure(const QStringList& tables, StructurePart part, QStringList& out) {
    Writer w(tables);
    // Runs one writer and takes its lines, leaving w.out empty for the next. A callback must
    // therefore write to w.out and not to out, or its lines would land ahead of their place.
    const auto section = [&w](auto&& write) {
        write();
        QStringList s;
        s.swap(w.out);
        return s;
    };
    // All sections down to the late computed columns are built for every part, also for AfterData,
    // which prints none of them: building them fills the lists that the later sections use.
    w.readNotNull();
    const QStringList collations = section([&] { ibstructure::collations(w.out); });
    // Has to precede the table definitions, which look up domainNames, and the check constraints,
    // which write lateDomainChecks.
    const QStringList domains = section([&] { w.domains(); });
    const QStringList externalFunctions = section([&] { w.externalFunctions(); });
    const QStringList generators = section([&] { w.generators(); });
    const QStringList exceptions = section([&] { w.exceptions(); });
    const QStringList tableDefinitions = section([&] { w.tableDefinitions(); });
    const QStringList primaryKeys = section([&] {
        w.keyConstraints(QStringLiteral("PRIMARY KEY"), QStringLiteral("/* Primary Keys */"), false);
    });
    const QStringList uniques = section([&] {
        w.keyConstraints(QStringLiteral("UNIQUE"), QStringLiteral("/* Unique constraints */"), true);
    });
    // Headers are separate from bodies so that routines can be declared first: in the script,
    // views follow the headers and bodies follow the views, and each can name what stands before
    // it.
    const QStringList headers = section([&] {
        ibstructure::functionHeaders(w.meta, w.out);
        ibstructure::procedureHeaders(w.meta, w.out);
        ibstructure::packageHeaders(w.out);
    });
    // Needs the view names that tableDefinitions() gathered; run earlier, it would find an empty
    // list and write nothing.
    const QStringList views = section([&] { w.viewDefinitions(); });
    const QStringList bodies = section([&] {
        ibstructure::functionBodies(w.meta, w.out);
        ibstructure::procedureBodies(w.meta, w.out);
        ibstructure::packageBodies(w.out);
    });
    const QStringList lateComputed = section([&] { w.lateComputedColumns(); });

    if (part == StructurePart::All) {
        out << collations << domains << externalFunctions << generators << exceptions << tableDefinitions
            << primaryKeys << uniques;
        // Foreign keys come after the primary keys and unique constraints, since a reference needs
        // an existing key on the other table.
        out << section([&] { w.foreignKeys(); }) << section([&] { w.indexes(); });
        out << headers << views << bodies << lateComputed;
        out << section([&] { w.checkConstraints(true, true); });
    } else if (part == StructurePart::BeforeData) {
        out << partNote(part) << collations << domains << externalFunctions << generators << exceptions
            << tableDefinitions << primaryKeys << uniques << headers << views << bodies << lateComputed;
        out << section([&] { w.checkConstraints(true, false); });
        // Returning here leaves out triggers, sequence values, rights and comments. Triggers would
        // otherwise fire on each row while the data is loaded.
        return;
    } else {
        // The checks put here are the ones that the part before the data left out, so the two
        // parts together write each check once. The shared steps below then finish this part as
        // they finish the whole script.
        out << partNote(part) << section([&] { w.checkConstraints(false, true); });
        out << section([&] { w.foreignKeys(); }) << section([&] { w.indexes(); });
    }
    ibstructure::triggers(out, ibstructure::TriggerKind::OnTables);
    ibstructure::generatorValues(tables, out);
    // Roles come before grants, because a grant can name a role and that role must exist.
    ibstructure::roles(out);
    ibstructure::grants(out);
    ibstructure::comments(out);
    // Triggers on DDL come last: once created, they would fire on DDL statements that followed
    // them in this script.
    ibstructure::triggers(out, ibstructure::TriggerKind::OnDdl);
}
