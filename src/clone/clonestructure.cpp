/*
 * Rebuilds the source's structure in the target by running the source's own script there one
 * statement at a time, leaving out what does not belong. Each script is cut into statements,
 * ddlSubject reduces a statement to verb, kind and name, and wanted decides from that whether run
 * executes it. The decisions rest on two pieces of state: whether the target was empty when the
 * object was constructed, and the names this run has created so far. makeBefore therefore has to
 * come first, then the rows, then makeAfter on the same object, which reuses the table list and
 * the created names. A refused statement is logged and counted, and the rest go on. Sequence and
 * identity values are left out here and moved separately by moveGeneratorValues.
 */
#include "clone/clonestructure.h"

#include "clone/dbclone.h"
#include "common/sqlnames.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/statementcut.h"
#include "schema/ibstructure.h"
#include "schema/td.h"

#include <QHash>

namespace {

// The words of a statement's head: keywords upper-cased, quoted names as written.
QStringList headWords(const QString& text, int count) {
    // Reads at most count words and skips comments and blanks between them. CREATE TABLE "My
    // ""T""" (A gives CREATE, TABLE, My "T", ( and A.
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && words.size() < count) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('"')) {
            QString name;
            for (++i; i < n; ++i) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted name stands for one quote and does not end
                    // the name.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i];
            }
            words << name;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            const qsizetype start = i;
            while (i < n &&
                   (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_') || text[i] == QLatin1Char('$')))
                ++i;
            words << text.mid(start, i - start).toUpper();
        } else {
            // Any other character is a word of its own, so T.C becomes T, "." and C, which lets
            // ddlSubject pick the table out of a column's full name.
            words << QString(c);
            ++i;
        }
    }
    return words;
}

// The catalogue table and name column that hold objects of a kind.
struct KindTable {
    // Spelled as ddlSubject returns it, since exists compares the two directly; a kind without a
    // row here is reported as not existing.
    const char* kind;
    const char* table;
    const char* column;
};
// Tables and views share one catalogue table, so a view in the target also keeps a table of that
// name from being made, and the other way round.
constexpr KindTable kKinds[] = {
    {"DOMAIN", "RDB$FIELDS", "RDB$FIELD_NAME"},
    {"SEQUENCE", "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
    {"EXCEPTION", "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"},
    {"TABLE", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {"VIEW", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {"PROCEDURE", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
    {"FUNCTION", "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
    {"PACKAGE", "RDB$PACKAGES", "RDB$PACKAGE_NAME"},
    {"COLLATION", "RDB$COLLATIONS", "RDB$COLLATION_NAME"},
    {"ROLE", "RDB$ROLES", "RDB$ROLE_NAME"},
    {"INDEX", "RDB$INDICES", "RDB$INDEX_NAME"},
    {"TRIGGER", "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
};

// The cutter returns pieces of other kinds too; only the statements can be run, so the rest are
// dropped and the script's order is kept.
QList<CutPiece> statementsOf(const QStringList& script) {
    QList<CutPiece> pieces = cutStatements(script.join(QLatin1Char('\n')), CutOptions{});
    pieces.removeIf([](const CutPiece& p) { return p.kind != PieceKind::Statement; });
    return pieces;
}

// The statement's first line for the log, without a terminator.
QString firstLine(const QStringList& lines) {
    for (const QString& l : lines) {
        QString t = l.trimmed();
        if (t.endsWith(QLatin1Char(';')))
            t.chop(1);
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

} // namespace

QString wholeMessage(const std::exception& e) {
    // An AppError carries its text as a QString, while other exceptions offer only what() in the
    // local 8-bit encoding. Joining and simplifying gives one line, so a message never breaks a
    // log entry in two.
    const auto* app = dynamic_cast<const AppError*>(&e);
    const QString text = app ? app->message() : QString::fromLocal8Bit(e.what());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
}

QStringList ddlSubject(const QString& statement) {
    // Eight words reach past the verb, modifiers, kind and name handled below. value() is used
    // where the name may be absent and then yields an empty string.
    QStringList w = headWords(statement, 8);
    // A declared external function is reported as a CREATE, so it gets the same existence check
    // and is recorded like other functions.
    if (w.size() >= 3 && w[0] == QLatin1String("DECLARE") && w[1] == QLatin1String("EXTERNAL"))
        return {QStringLiteral("CREATE"), QStringLiteral("FUNCTION"), w.value(3)};
    if (w.size() >= 3 && w[0] == QLatin1String("SET") && w[1] == QLatin1String("GENERATOR"))
        return {QStringLiteral("SET"), QStringLiteral("SEQUENCE"), w[2]};
    // COMMENT ON COLUMN T.C yields COMMENT, COLUMN and T: the table, not the column, is the name.
    if (w.size() >= 3 && w[0] == QLatin1String("COMMENT") && w[1] == QLatin1String("ON"))
        return {QStringLiteral("COMMENT"), w[2], w.value(3)};
    if (w.isEmpty() || (w[0] != QLatin1String("CREATE") && w[0] != QLatin1String("ALTER")))
        return {};
    const QString verb = w.takeFirst();
    static const QStringList modifiers{QStringLiteral("UNIQUE"), QStringLiteral("ASC"),
                                       QStringLiteral("ASCENDING"), QStringLiteral("DESC"),
                                       QStringLiteral("DESCENDING")};
    // These words stand between the verb and the kind: CREATE UNIQUE DESCENDING INDEX I1 becomes
    // CREATE, INDEX, I1.
    while (!w.isEmpty() && modifiers.contains(w.first()))
        w.removeFirst();
    // The steps below take the kind off and then look at first(), which needs a word still in the
    // list.
    if (w.size() < 2)
        return {};
    QString kind = w.takeFirst();
    if (kind == QLatin1String("GENERATOR"))
        kind = QStringLiteral("SEQUENCE");
    // Kinds of two words are joined; otherwise BODY or SET would be taken for the object's name.
    if ((kind == QLatin1String("PACKAGE") && w.first() == QLatin1String("BODY")) ||
        (kind == QLatin1String("CHARACTER") && w.first() == QLatin1String("SET")))
        kind += QLatin1Char(' ') + w.takeFirst();
    return {verb, kind, w.value(0)};
}

CloneStructure::CloneStructure(const QString& sourceDb, const QString& targetDb, CloneSink& sink)
    : m_sourceDb(sourceDb), m_targetDb(targetDb), m_sink(sink) {
    // The answer is taken once, before this object makes anything, and must not be asked again
    // later: after the first CREATE TABLE the target would no longer look empty. Views count as
    // well, since they are in the same catalogue table.
    Query q(QStringLiteral("q_clone_empty"), m_targetDb);
    q.setSql(QStringLiteral("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"));
    q.open();
    m_targetWasEmpty = q.field(0)->asLargeInt() == 0;
}

bool CloneStructure::exists(const QString& kind, const QString& name) {
    for (const KindTable& k : kKinds) {
        if (kind != QLatin1String(k.kind))
            continue;
        Query q(QStringLiteral("q_clone_exists"), m_targetDb);
        // Only the fixed names from kKinds are put into the text; the object's name is bound as a
        // parameter, so quotes or blanks in it do no harm to the statement.
        q.setSql(QStringLiteral("select count(*) from %1 where %2 = :name")
                     .arg(QLatin1String(k.table), QLatin1String(k.column)));
        q.paramByName(QStringLiteral("name")).setValue(name);
        q.open();
        return q.field(0)->asLargeInt() > 0;
    }
    // Not knowing the kind means the CREATE is tried; if the object is there after all, the target
    // refuses it and run logs that.
    return false;
}

// Whether a statement of the source's script belongs in the target (see the class).
bool CloneStructure::wanted(const QString& statement) {
    const QStringList s = ddlSubject(statement);
    if (s.isEmpty())
        return true; // rights: adding them twice changes nothing
    const QString& verb = s[0];
    const QString& kind = s[1];
    const QString& name = s[2];
    // Looks only at what run has recorded up to now, so the answer depends on the CREATE having
    // been executed before the statement that asks.
    const auto made = [&](const QString& k, const QString& n) { return m_created.value(k).contains(n); };
    if (verb == QLatin1String("SET"))
        return false; // sequence values move only when the user asks
    if (verb == QLatin1String("COMMENT")) {
        // In an empty target there are no comments of its own to overwrite, so all are taken over.
        if (m_targetWasEmpty)
            return true;
        // COMMENT ON COLUMN T.C: the table's name is the word before the dot.
        if (kind == QLatin1String("COLUMN"))
            return made(QStringLiteral("TABLE"), name);
        // ddlSubject turns GENERATOR into SEQUENCE for CREATE but leaves a comment's kind as
        // written, so it is translated here to match the recorded key.
        return made(kind == QLatin1String("GENERATOR") ? QStringLiteral("SEQUENCE") : kind, name);
    }
    if (verb == QLatin1String("CREATE")) {
        // A body follows its package: if the target kept its own package, it keeps the body too.
        if (kind == QLatin1String("PACKAGE BODY"))
            return made(QStringLiteral("PACKAGE"), name);
        if ((kind == QLatin1String("TRIGGER") || kind == QLatin1String("INDEX")) && !m_targetWasEmpty) {
            // Tables the target had keep their own triggers and indexes; a database trigger (no
            // table) goes only into an empty target.
            const QStringList w = headWords(statement, 12);
            // The table is found from the object's name onwards: in CREATE TRIGGER T_BI FOR ORDERS
            // the name is word 2, FOR is word 3 and ORDERS word 4. value() gives an empty string
            // past the end, which fails the checks below.
            const qsizetype at = w.indexOf(name);
            const QString on = w.value(at + 1);
            if (on != QLatin1String("FOR") && on != QLatin1String("ON"))
                return false;
            if (!made(QStringLiteral("TABLE"), w.value(at + 2)))
                return false;
        }
        if (exists(kind, name)) {
            ++m_kept;
            return false;
        }
        return true;
    }
    // ALTER
    if (statement.contains(QLatin1String("RESTART WITH"), Qt::CaseInsensitive))
        return false; // an identity column's value: moved only when asked
    if (kind == QLatin1String("CHARACTER SET"))
        return m_targetWasEmpty;
    // Views are recorded under TABLE by run, so they are looked up there. An ALTER on an object
    // the target had before is left out, or it would change something the run did not make.
    return made(kind == QLatin1String("VIEW") ? QStringLiteral("TABLE") : kind, name);
}

// Statements run in script order, and each success is recorded at once, so a later ALTER or index
// in the same script already sees its table as made.
bool CloneStructure::run(const QStringList& script) {
    bool ok = true;
    for (const CutPiece& p : statementsOf(script)) {
        const QString text = p.lines.join(QLatin1Char('\n'));
        if (!wanted(text))
            continue;
        try {
            Query q(QStringLiteral("q_clone_ddl"), m_targetDb);
            // Routine and trigger bodies contain :NAME variables, which must reach the server as
            // they are and not be taken for parameters.
            q.setParamCheck(false);
            q.setSql(p.lines);
            q.execSql();
            ++m_run;
            const QStringList s = ddlSubject(text);
            // Reached only if execSql did not throw, so a refused CREATE is never recorded and the
            // statements that depend on it are skipped by wanted.
            if (s.value(0) == QLatin1String("CREATE")) {
                const QString kind = s[1] == QLatin1String("VIEW") ? QStringLiteral("TABLE") : s[1];
                m_created[kind].insert(s[2]);
            }
        } catch (const std::exception& e) {
            ++m_failed;
            ok = false;
            m_sink.log(QStringLiteral("not made: ") + firstLine(p.lines) + QStringLiteral(": ") +
                       wholeMessage(e));
        }
    }
    return ok;
}

bool CloneStructure::makeBefore(const QStringList& tables) {
    // Kept for makeAfter, which must write its script for the same list, including the views added
    // below.
    m_tables = tables;
    // The source's views go with the tables into a target that had none of them: they cost
    // nothing and a copy of the database is expected to have them.
    {
        Query q(QStringLiteral("q_clone_views"), m_sourceDb);
        // Catalogue names are fixed-length and padded with blanks; untrimmed they would not match
        // as table names.
        q.setTrimFixedChar(true);
        q.setSql(QStringLiteral("select rdb$relation_name from rdb$relations where rdb$view_source is not "
                                "null and coalesce(rdb$system_flag, 0) = 0 order by 1"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_tables << q.field(0)->asString();
    }
    QStringList script;
    {
        // Lives only for the writing of the script, which is read from the source; the statements
        // are run after the block, on the target they name themselves.
        Td::DefaultDatabase source(m_sourceDb);
        writeInterBaseStructure(m_tables, StructurePart::BeforeData, script);
    }
    m_sink.log(QStringLiteral("Structure before the data, from the source: domains, sequences, tables with "
                              "their keys and checks, routines, views (objects the target has already are "
                              "left as they are)"));
    // The counters start again so that each summary covers its own half, while m_created stays,
    // because makeAfter depends on it.
    m_run = m_failed = m_kept = 0;
    run(script);
    m_sink.log(
        QStringLiteral("%1 statements run, %2 refused by the target, %3 objects kept as the target had them")
            .arg(m_run)
            .arg(m_failed)
            .arg(m_kept));
    bool all = true;
    // Checks the caller's tables, not the added views. A table the target already had is not in
    // the created set either, so passing one here also gives false.
    for (const QString& t : tables)
        all = all && createdTables().contains(t);
    return all;
}

// Needs makeBefore to have run on this object: without its table list and created names there
// would be nothing to write, and a target with tables of its own would get no keys or indexes.
void CloneStructure::makeAfter() {
    QStringList script;
    {
        Td::DefaultDatabase source(m_sourceDb);
        writeInterBaseStructure(m_tables, StructurePart::AfterData, script);
    }
    m_sink.log(QStringLiteral("Structure after the data, for the tables made by this run: foreign keys, "
                              "indexes, triggers, rights, comments"));
    m_run = m_failed = m_kept = 0;
    run(script);
    m_sink.log(
        QStringLiteral("%1 statements run, %2 refused by the target, %3 objects kept as the target had them")
            .arg(m_run)
            .arg(m_failed)
            .arg(m_kept));
}

// Runs the value statements directly and not through CloneStructure::wanted, which turns down SET
// GENERATOR and RESTART WITH. Each has its own try block, so one refused value does not hold back
// the others.
void moveGeneratorValues(const QStringList& tables, const QString& sourceDb, const QString& targetDb,
                         CloneSink& sink) {
    QStringList script;
    {
        Td::DefaultDatabase source(sourceDb);
        ibstructure::generatorValues(tables, script);
    }
    for (const CutPiece& p : statementsOf(script)) {
        const QString line = firstLine(p.lines);
        try {
            Query q(QStringLiteral("q_clone_genvalue"), targetDb);
            q.setParamCheck(false);
            q.setSql(p.lines);
            q.execSql();
            sink.log(QStringLiteral("value moved: ") + line);
        } catch (const std::exception& e) {
            sink.log(QStringLiteral("value not moved: ") + line + QStringLiteral(": ") + wholeMessage(e));
        }
    }
}
