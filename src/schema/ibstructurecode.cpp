/*
 * Turns catalogue rows into script statements for procedures, triggers, generator values, roles
 * and grants, and appends them to the caller's list. A writer fetches a named query from the Td
 * instance, walks it from first to eof, closes it and leaves its section out, heading included,
 * when nothing is to be written. Statements with PSQL stand between kTerm and kTermBack and end
 * with !!, because their bodies contain semicolons. Procedures are written in two passes from the
 * same catalogue rows, stubs first and real bodies later, so the header pass has to run before the
 * body pass.
 */
#include "common/altproc.h"
#include "common/sqlnames.h"
#include "engine/query.h"
#include "schema/catalog.h"
#include "schema/ibmetadata.h"
#include "schema/ibstructure.h"
#include "schema/structure.h"
#include "schema/td.h"

#include <QHash>

namespace ibstructure {

namespace {

// Gives a null field as an empty string. The query must have the field, since the pointer is used
// straight away.
QString sourceText(const Query& q, const char* field) {
    const Field* f = q.fieldByName(QString::fromLatin1(field));
    return f->isNull() ? QString() : f->asString();
}

struct Parameter {
    QString name;
    // Complete text after the name: type, NOT NULL, COLLATE and default, as parameterDeclaration
    // joined them.
    QString declaration;
    bool output = false;
};

} // namespace

// Builds the clauses in the order the grammar wants: type, NOT NULL, COLLATE, default. When the
// metadata has no entry for the source, its name is written unquoted as the type and no COLLATE
// can follow, because the character set is unknown.
QString parameterDeclaration(const IbMetadata& meta, const Query& q, bool withDefault) {
    const QString source = textOf(q, "FIELD_SOURCE");
    const IbFieldSource* s = meta.source(source);
    // A null MECHANISM counts as a plain declaration; only 1 asks for TYPE OF.
    const bool typeOf = !q.fieldByName(QStringLiteral("MECHANISM"))->isNull() && intOf(q, "MECHANISM") == 1;
    const QString relation = textOf(q, "RELATION_NAME");
    QString text;
    // The column form is tried first, as it needs a relation. With mechanism 1, relation EMP and
    // field PAY give TYPE OF COLUMN EMP.PAY; without a relation, source D_PAY gives TYPE OF D_PAY.
    // Without the mechanism a user domain is written by its name, and other sources are spelled
    // out as a type by typeText.
    if (typeOf && !relation.isEmpty())
        text = QStringLiteral("TYPE OF COLUMN ") + sqlName(relation) + QLatin1Char('.') +
               sqlName(textOf(q, "FIELD_NAME"));
    else if (typeOf)
        text = QStringLiteral("TYPE OF ") + sqlName(source);
    else if (s && s->isUserDomain())
        text = sqlName(source);
    else if (s)
        text = meta.typeText(*s, false, true);
    else
        text = source;
    if (!q.fieldByName(QStringLiteral("NULL_FLAG"))->isNull() && intOf(q, "NULL_FLAG") == 1)
        text += QStringLiteral(" NOT NULL");
    const Field* collation = q.fieldByName(QStringLiteral("COLLATION"));
    // A user domain brings its own collation, so COLLATE is added only where the parameter's
    // differs from it. Types that are spelled out carry none, so there a stored collation is
    // passed on whenever it is not null.
    if (s && !collation->isNull() && (!s->isUserDomain() || int(collation->asLargeInt()) != s->collation))
        text += meta.collateClause(s->characterSet, int(collation->asLargeInt()));
    // The stored text is appended as it stands, with no keyword put before it, so it must start
    // with its own DEFAULT or equals sign.
    const QString def = withDefault ? sourceText(q, "DEFAULT_SOURCE").trimmed() : QString();
    if (!def.isEmpty())
        text += QLatin1Char(' ') + def;
    return text;
}

// The result has at least one element, because splitting an empty text gives one empty string;
// callers use first() and last() without a check. Every CR is dropped, also one without a LF, and
// only LF starts a new line.
QStringList sourceLines(QString text) {
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

// Each of the two commands ends with the terminator in force when it is read: this one still with
// a semicolon, the one that switches back with !!. Every statement between them has to end with
// !!.
const char* const kTerm = "SET TERM !! ;";
const char* const kTermBack = "SET TERM ; !!";

namespace {

struct Procedure {
    QString name;
    // The text that follows AS; procedureHead supplies the AS.
    QString source;
    bool selectable = false;
    QList<Parameter> parameters;
};

// Reads the procedures first and then hands out the parameters by procedure name. The parameters
// of a procedure keep the row order of q_IBprocparams, which is therefore the order in the
// declaration.
QList<Procedure> readProcedures(const IbMetadata& meta) {
    Td* d = Td::instance();
    QList<Procedure> procedures;
    Query& q = d->query(QStringLiteral("q_IBprocedures"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        procedures.append(
            {textOf(q, "PROCEDURE_NAME"),
             sourceText(q, "PROCEDURE_SOURCE"),
             !q.fieldByName(QStringLiteral("PROCEDURE_TYPE"))->isNull() && intOf(q, "PROCEDURE_TYPE") == 1,
             {}});
    q.close();
    Query& p = d->query(QStringLiteral("q_IBprocparams"));
    p.open();
    for (p.first(); !p.eof(); p.next()) {
        const QString owner = textOf(p, "PROCEDURE_NAME");
        // The loop takes a reference, as the parameter must land in the list's own element and not
        // in a copy. A row whose procedure is not in the list is passed over.
        for (auto& proc : procedures)
            if (proc.name == owner) {
                proc.parameters.append({textOf(p, "PARAMETER_NAME"), parameterDeclaration(meta, p),
                                        intOf(p, "PARAMETER_TYPE") == 1});
                break;
            }
    }
    p.close();
    return procedures;
}

// "CREATE PROCEDURE P (A INTEGER, B D_NAME)", "RETURNS (C INTEGER)", "AS".
QStringList procedureHead(const QString& verb, const Procedure& proc) {
    // Inputs and outputs may come mixed from the query; they are split into two lists that keep
    // their relative order. An empty list writes no parentheses, so a procedure without parameters
    // is just its name and AS.
    QStringList in, outParams;
    for (const auto& p : proc.parameters)
        (p.output ? outParams : in) << sqlName(p.name) + QLatin1Char(' ') + p.declaration;
    QString first = verb + QLatin1Char(' ') + sqlName(proc.name);
    if (!in.isEmpty())
        first += QStringLiteral(" (") + in.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList lines{first};
    if (!outParams.isEmpty())
        lines << QStringLiteral("RETURNS (") + outParams.join(QStringLiteral(", ")) + QLatin1Char(')');
    lines << QStringLiteral("AS");
    return lines;
}

} // namespace

// The width is measured after quoting, since the quotes take up room too. A quoted name of 14
// characters is filled up to 15, while one of 15 takes the other branch and gets a single blank,
// 16 in all.
QString paddedName(const QString& name) {
    const QString quoted = sqlName(name);
    return quoted.size() < 15 ? PadRight(quoted, QLatin1Char(' '), 15) : quoted + QLatin1Char(' ');
}

// The stubs carry the full parameter lists, because views and other procedures compile against the
// parameters and not against the body.
void procedureHeaders(const IbMetadata& meta, QStringList& out) {
    const QList<Procedure> procedures = readProcedures(meta);
    if (procedures.isEmpty())
        return;
    out << QString() << QStringLiteral("/* Procedure headers */") << QString::fromLatin1(kTerm);
    for (const auto& proc : procedures) {
        out << QString() << procedureHead(QStringLiteral("CREATE PROCEDURE"), proc);
        // A selectable procedure must suspend, or a view selecting from it is refused.
        out << (proc.selectable ? QStringLiteral("BEGIN SUSPEND; END!!")
                                : QStringLiteral("BEGIN EXIT; END!!"));
    }
    out << QString::fromLatin1(kTermBack);
}

// ALTER PROCEDURE replaces the parameters along with the body, so the whole head is repeated. The
// procedures must already exist from procedureHeaders.
void procedureBodies(const IbMetadata& meta, QStringList& out) {
    const QList<Procedure> procedures = readProcedures(meta);
    if (procedures.isEmpty())
        return;
    out << QString() << QStringLiteral("/* Procedure bodies */") << QString::fromLatin1(kTerm);
    for (const auto& proc : procedures) {
        out << QString() << procedureHead(QStringLiteral("ALTER PROCEDURE"), proc);
        QStringList body = sourceLines(proc.source);
        // The terminator goes onto the last source line itself: a source ending in END becomes
        // END!!.
        body.last() += QStringLiteral("!!");
        out << body;
    }
    out << QString::fromLatin1(kTermBack);
}

// Meant to be called once for each kind: a call reads all triggers and keeps those of its own
// kind.
void triggers(QStringList& out, TriggerKind kind) {
    Query& q = Td::instance()->query(QStringLiteral("q_IBtriggers"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = textOf(q, "RDB$TRIGGER_NAME");
        const QString relation = textOf(q, "RDB$RELATION_NAME");
        // Kept at 64 bits because ddlTriggerEvents takes the whole mask, while the table and
        // database lookups work on an int.
        const qint64 type = q.fieldByName(QStringLiteral("RDB$TRIGGER_TYPE"))->asLargeInt();
        const QString ddlEvents = ddlTriggerEvents(type);
        // Found by exclusion: a trigger with neither a relation nor a database event counts as a
        // DDL trigger. Types that nothing recognises therefore also end up in the OnDdl pass.
        const bool onDdl = relation.isEmpty() && databaseTriggerEvent(int(type)).isEmpty();
        if (onDdl != (kind == TriggerKind::OnDdl))
            continue;
        // A null flag counts as active.
        const bool inactive = !q.fieldByName(QStringLiteral("RDB$TRIGGER_INACTIVE"))->isNull() &&
                              intOf(q, "RDB$TRIGGER_INACTIVE") == 1;
        const QString activity = inactive ? QStringLiteral(" INACTIVE") : QStringLiteral(" ACTIVE");
        const QString position = QStringLiteral(" POSITION %1").arg(intOf(q, "RDB$TRIGGER_SEQUENCE"));
        QString head;
        if (!relation.isEmpty()) {
            // No blank is put between the activity and the suffix, so triggerTypeSuffix has to
            // bring its own leading one.
            head = QStringLiteral("CREATE TRIGGER ") + sqlName(name) + QStringLiteral(" FOR ") +
                   sqlName(relation) + activity + triggerTypeSuffix(int(type)) + position;
        } else if (!onDdl) {
            head = QStringLiteral("CREATE TRIGGER ") + sqlName(name) + activity + QStringLiteral(" ON ") +
                   databaseTriggerEvent(int(type)) + position;
        } else if (!ddlEvents.isEmpty()) {
            // No ON is added here, unlike for database events; ddlTriggerEvents supplies the
            // complete phrase between activity and position.
            head = QStringLiteral("CREATE TRIGGER ") + sqlName(name) + activity + QLatin1Char(' ') +
                   ddlEvents + position;
        } else {
            // The comment leaves a trace of the omitted trigger in the script. It also makes the
            // list non-empty, so the section appears even if it holds nothing else.
            lines << QString()
                  << QStringLiteral("/* Trigger ") + name +
                         QStringLiteral(" on events not known here is not written */");
            continue;
        }
        // No AS is added, in contrast to procedures: Firebird stores a trigger's source with its
        // leading AS.
        QStringList body = sourceLines(sourceText(q, "RDB$TRIGGER_SOURCE"));
        body.last() += QStringLiteral("!!");
        lines << QString() << head << body;
    }
    q.close();
    if (lines.isEmpty())
        return;
    out << QString()
        << (kind == TriggerKind::OnDdl ? QStringLiteral("/* Triggers on DDL statements */")
                                       : QStringLiteral("/* Trigger definitions */"))
        << QString::fromLatin1(kTerm) << lines << QString::fromLatin1(kTermBack);
}

// Collects all names first and closes both catalogue queries before it reads the values one by
// one. Generators are written whatever tables are chosen; only the identity columns depend on the
// list.
void generatorValues(const QStringList& tables, QStringList& out) {
    Td* d = Td::instance();
    Query& q = d->query(QStringLiteral("q_IBgenerators"));
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << textOf(q, "GENERATOR_NAME");
    q.close();
    // Identity columns count on generators of their own, which the engine names and keeps.
    struct Identity {
        QString table, column, generator;
    };
    QList<Identity> identities;
    Query& ids = d->query(QStringLiteral("q_IBidentities"));
    ids.open();
    // An identity of a table left out of the script is skipped, as its ALTER TABLE would find no
    // table.
    for (ids.first(); !ids.eof(); ids.next())
        if (tables.contains(textOf(ids, "TABLENAME")))
            identities.append(
                {textOf(ids, "TABLENAME"), textOf(ids, "FIELD_NAME"), textOf(ids, "GENERATOR_NAME")});
    ids.close();
    if (names.isEmpty() && identities.isEmpty())
        return;
    out << QString() << QStringLiteral("/* Generator values */") << QString();
    // One query object on the same database serves every generator; only its SQL changes between
    // runs.
    Query value(QStringLiteral("q_genvalue"), q.databaseName());
    value.setParamCheck(false);
    // A step of 0 returns the current value without moving the generator, and RDB$DATABASE has
    // exactly one row, so one value comes back. The value is copied before closing, and closing
    // makes way for the next SQL text.
    const auto current = [&](const QString& generator) {
        value.setSql(QStringLiteral("SELECT GEN_ID(") + sqlName(generator) +
                     QStringLiteral(", 0) FROM RDB$DATABASE"));
        value.open();
        const qint64 v = value.field(0)->asLargeInt();
        value.close();
        return v;
    };
    // A generator standing at 41 gives SET GENERATOR G TO 41; and GEN_ID(G, 1) then returns 42.
    for (const auto& name : names) {
        // SET GENERATOR moves the current value alone; ALTER SEQUENCE would change the start value
        // the sequence was created with as well.
        out << QStringLiteral("SET GENERATOR ") + sqlName(name) +
                   QStringLiteral(" TO %1;").arg(current(name));
    }
    // Addressed through table and column, because the generator behind an identity may have
    // another name in the new database.
    for (const auto& id : identities)
        out << QStringLiteral("ALTER TABLE ") + sqlName(id.table) + QStringLiteral(" ALTER ") +
                   sqlName(id.column) + QStringLiteral(" RESTART WITH %1;").arg(current(id.generator));
}

void roles(QStringList& out) {
    Query& roles = Td::instance()->query(QStringLiteral("q_IBroles"));
    roles.open();
    // Rows go straight to the output here, so emptiness is tested before the heading is written.
    // Roles must come before the grants that name them.
    if (!roles.isEmpty()) {
        out << QString() << QStringLiteral("/* Roles */") << QString();
        for (roles.first(); !roles.eof(); roles.next())
            out << QStringLiteral("CREATE ROLE ") + sqlName(textOf(roles, "ROLE_NAME")) + QLatin1Char(';');
    }
    roles.close();
}

namespace {

// "TRIGGER T", "ROLE R", "USER U", "PUBLIC": who a right was granted to; "" for grantees that
// cannot be named in a GRANT.
QString granteeText(int userType, const QString& grantee) {
    // The cases are Firebird's object type codes, as stored for the grantee. An empty result makes
    // grants() skip the row.
    switch (userType) {
    case 1:
        return QStringLiteral("VIEW ") + sqlName(grantee);
    case 2:
        return QStringLiteral("TRIGGER ") + sqlName(grantee);
    case 5:
        return QStringLiteral("PROCEDURE ") + sqlName(grantee);
    case 13:
        return QStringLiteral("ROLE ") + sqlName(grantee);
    case 15:
        return QStringLiteral("FUNCTION ") + sqlName(grantee);
    case 18:
        return QStringLiteral("PACKAGE ") + sqlName(grantee);
    // PUBLIC is a keyword and stands alone; with USER in front it would name a user of that name.
    case 8:
        return grantee == QLatin1String("PUBLIC") ? grantee : QStringLiteral("USER ") + sqlName(grantee);
    default:
        return QString();
    }
}

// The object word of a right to create, alter or drop metadata of a kind (GRANT CREATE TABLE).
QString metadataKind(const QString& objectName) {
    // Rights on a whole kind of object are stored under these SQL$ names instead of a real object.
    // An unknown name gives an empty string, and the grant is then left out.
    static const QHash<QString, QString> kinds{
        {QStringLiteral("SQL$TABLES"), QStringLiteral("TABLE")},
        {QStringLiteral("SQL$VIEWS"), QStringLiteral("VIEW")},
        {QStringLiteral("SQL$PROCEDURES"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("SQL$FUNCTIONS"), QStringLiteral("FUNCTION")},
        {QStringLiteral("SQL$PACKAGES"), QStringLiteral("PACKAGE")},
        {QStringLiteral("SQL$GENERATORS"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("SQL$DOMAINS"), QStringLiteral("DOMAIN")},
        {QStringLiteral("SQL$EXCEPTIONS"), QStringLiteral("EXCEPTION")},
        {QStringLiteral("SQL$ROLES"), QStringLiteral("ROLE")},
        {QStringLiteral("SQL$CHARSETS"), QStringLiteral("CHARACTER SET")},
        {QStringLiteral("SQL$COLLATIONS"), QStringLiteral("COLLATION")},
        {QStringLiteral("SQL$FILTERS"), QStringLiteral("FILTER")},
    };
    return kinds.value(objectName);
}

// " ON PROCEDURE P", " ON SEQUENCE S" ...: what a right is on, by the catalogue's object type.
QString onObject(int objectType, const QString& object) {
    switch (objectType) {
    // Tables and views share code 0 and need no object word. The object arrives already quoted.
    case 0:
        return QStringLiteral(" ON ") + object;
    case 5:
        return QStringLiteral(" ON PROCEDURE ") + object;
    case 7:
        return QStringLiteral(" ON EXCEPTION ") + object;
    case 14:
        return QStringLiteral(" ON SEQUENCE ") + object;
    case 15:
        return QStringLiteral(" ON FUNCTION ") + object;
    case 18:
        return QStringLiteral(" ON PACKAGE ") + object;
    default:
        return QString();
    }
}

// Holds only rights on single objects. M is dealt with earlier in grants(), as are C, L and O for
// object types from 20 up; a letter not listed gives an empty string and its row is skipped.
QString privilegeWord(const QString& privilege) {
    static const QHash<QString, QString> words{
        {QStringLiteral("S"), QStringLiteral("SELECT")},     {QStringLiteral("I"), QStringLiteral("INSERT")},
        {QStringLiteral("U"), QStringLiteral("UPDATE")},     {QStringLiteral("D"), QStringLiteral("DELETE")},
        {QStringLiteral("R"), QStringLiteral("REFERENCES")}, {QStringLiteral("X"), QStringLiteral("EXECUTE")},
        {QStringLiteral("G"), QStringLiteral("USAGE")},
    };
    return words.value(privilege);
}

} // namespace

// Sorts each row into one of three forms: role membership, rights on a kind of metadata, rights on
// one object. The order of the tests matters, since the first two have no ON clause and must leave
// the loop before onObject is asked.
void grants(QStringList& out) {
    Query& q = Td::instance()->query(QStringLiteral("q_IBgrants"));
    q.open();
    QStringList grants;
    for (q.first(); !q.eof(); q.next()) {
        const QString privilege = textOf(q, "PRIVILEGE");
        const QString objectName = textOf(q, "OBJECT_NAME");
        const QString object = sqlName(objectName);
        const QString grantee = textOf(q, "GRANTEE");
        const int objectType = intOf(q, "OBJECT_TYPE");
        const int option =
            q.fieldByName(QStringLiteral("GRANT_OPTION"))->isNull() ? 0 : intOf(q, "GRANT_OPTION");
        // For M the object is the role itself. The grantee is written without a type word, and its
        // user type is not looked at. Firebird stores 2 for the admin option, which the test for
        // more than 0 covers.
        if (privilege == QLatin1String("M")) {
            grants << QStringLiteral("GRANT ") + object + QStringLiteral(" TO ") + sqlName(grantee) +
                          (option > 0 ? QStringLiteral(" WITH ADMIN OPTION;") : QStringLiteral(";"));
            continue;
        }
        const QString to = granteeText(intOf(q, "USER_TYPE"), grantee);
        if (to.isEmpty())
            continue;
        const QString withOption = option > 0 ? QStringLiteral(" WITH GRANT OPTION;") : QStringLiteral(";");
        if (objectType >= 20) {
            // Looked up by the raw name, as the keys are unquoted. Privilege C on SQL$TABLES for
            // role R1 gives GRANT CREATE TABLE TO ROLE R1;
            const QString kind = metadataKind(objectName);
            QString verb;
            if (privilege == QLatin1String("C"))
                verb = QStringLiteral("CREATE ");
            else if (privilege == QLatin1String("L"))
                verb = QStringLiteral("ALTER ANY ");
            else if (privilege == QLatin1String("O"))
                verb = QStringLiteral("DROP ANY ");
            if (!kind.isEmpty() && !verb.isEmpty())
                grants << QStringLiteral("GRANT ") + verb + kind + QStringLiteral(" TO ") + to + withOption;
            continue;
        }
        QString what = privilegeWord(privilege);
        const QString on = onObject(objectType, object);
        if (what.isEmpty() || on.isEmpty())
            continue;
        // A right on a column names it after the privilege word: U on EMP with field PAY gives
        // UPDATE (PAY) ON EMP. Each row makes a statement of its own, so two columns give two
        // grants.
        const QString field = textOf(q, "FIELD_NAME");
        if (!field.isEmpty())
            what += QStringLiteral(" (") + sqlName(field) + QLatin1Char(')');
        grants << QStringLiteral("GRANT ") + what + on + QStringLiteral(" TO ") + to + withOption;
    }
    q.close();
    if (!grants.isEmpty())
        out << QString() << QStringLiteral("/* Grants */") << QString() << grants;
}

} // namespace ibstructure
