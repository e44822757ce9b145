/*
 * Readies a target that already has its structure for incoming rows and puts it back afterwards.
 * prepare() switches off the triggers of the copied tables and drops the foreign keys behind the
 * cyclic edges; restore() works from the two member lists in which prepare() kept what really
 * changed. Each change goes through ddl(), which logs a failure with its statement instead of
 * throwing, so one refused statement does not hold up the next. The destructor calls restore()
 * too, which finds both lists empty if it has run before.
 */
#include "clone/clonetarget.h"

#include "clone/clonestructure.h"
#include "clone/dbclone.h"
#include "common/sqlnames.h"
#include "engine/connection.h"
#include "engine/query.h"
#include "engine/session.h"

namespace {

// The order is kept: a key pairs its columns with the referenced ones by position.
QString names(const QStringList& list) {
    QStringList quoted;
    for (const QString& n : list)
        quoted << sqlName(n);
    return quoted.join(QLatin1Char(','));
}

// RESTRICT is what a key does when no rule is given.
QString rule(const QString& words, const QString& action) {
    // An empty result leaves the clause out; CASCADE after " ON DELETE " gives " ON DELETE
    // CASCADE".
    return action.isEmpty() || action == QLatin1String("RESTRICT") || action == QLatin1String("NO ACTION")
               ? QString()
               : words + action;
}

} // namespace

QString addForeignKeyStatement(const ForeignKeyDefinition& k) {
    return QStringLiteral("ALTER TABLE ") + sqlName(k.table) + QStringLiteral(" ADD CONSTRAINT ") +
           sqlName(k.name) + QStringLiteral(" FOREIGN KEY (") + names(k.columns) +
           QStringLiteral(") REFERENCES ") + sqlName(k.referencedTable) + QStringLiteral(" (") +
           names(k.referencedColumns) + QLatin1Char(')') + rule(QStringLiteral(" ON UPDATE "), k.onUpdate) +
           rule(QStringLiteral(" ON DELETE "), k.onDelete);
}

CloneTargetGuard::CloneTargetGuard(const QString& targetDb, CloneSink& sink)
    : m_targetDb(targetDb), m_sink(sink) {}

CloneTargetGuard::~CloneTargetGuard() {
    try {
        restore();
    } catch (...) {
        // Every statement of restore() logs its own failure; nothing may leave a destructor.
    }
}

bool CloneTargetGuard::ddl(const QString& statement, const QString& what) {
    try {
        Query q(QStringLiteral("q_clone_guard"), m_targetDb);
        // Set before the text, so that a colon inside a quoted name is not taken for a parameter.
        q.setParamCheck(false);
        q.setSql(statement);
        q.execSql();
        return true;
    } catch (const std::exception& e) {
        m_sink.log(what + QStringLiteral(" failed: ") + wholeMessage(e) + QStringLiteral(" To do by hand: ") +
                   statement + QLatin1Char(';'));
        return false;
    }
}

void CloneTargetGuard::prepare(const QStringList& tables, const TableOrder& order) {
    {
        // The block ends this query before the first ALTER TRIGGER runs; by then the names are in
        // m_triggers.
        Query q(QStringLiteral("q_clone_triggers"), m_targetDb);
        q.setTrimFixedChar(true);
        // A null flag counts as 0, that is, a user's trigger that is active. Triggers without a
        // relation belong to the database, not to a table, and stay as they are.
        q.setSql(QStringLiteral("select rdb$trigger_name, rdb$relation_name from rdb$triggers where "
                                "coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0 "
                                "and rdb$relation_name is not null order by 1"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            if (tables.contains(q.field(1)->asString()))
                m_triggers << q.field(0)->asString();
    }
    // Collected apart because m_triggers cannot shrink while the loop walks it.
    QStringList inactive;
    for (const QString& t : m_triggers)
        if (!ddl(QStringLiteral("ALTER TRIGGER ") + sqlName(t) + QStringLiteral(" INACTIVE"),
                 QStringLiteral("Making trigger ") + t + QStringLiteral(" inactive")))
            inactive << t; // left active: nothing to put back
    for (const QString& t : inactive)
        m_triggers.removeAll(t);
    if (!m_triggers.isEmpty())
        m_sink.log(QStringLiteral("Triggers of the copied tables made inactive for the run (active again at "
                                  "its end, also when it fails or is stopped): ") +
                   m_triggers.join(QStringLiteral(", ")));

    if (order.cyclic.isEmpty())
        return;
    // Read in full before the first drop: afterwards the catalogue no longer holds the definitions
    // restore() needs.
    const QList<ForeignKeyDefinition> keys = readForeignKeys(m_targetDb);
    for (const ForeignKeyEdge& e : order.cyclic) {
        for (const ForeignKeyDefinition& k : keys) {
            // An edge taken from the source for a table just made matches nothing here, its key
            // not being in the target yet.
            if (k.name != e.name || k.table != e.table)
                continue;
            // Logged before the drop, so the statement is on record even if the run breaks off
            // right after it.
            m_sink.log(QStringLiteral("Foreign key ") + k.name + QStringLiteral(" of ") + k.table +
                       QStringLiteral(" dropped for the run (a table referencing itself or a cycle of "
                                      "tables), added again after the rows: ") +
                       addForeignKeyStatement(k));
            if (ddl(QStringLiteral("ALTER TABLE ") + sqlName(k.table) + QStringLiteral(" DROP CONSTRAINT ") +
                        sqlName(k.name),
                    QStringLiteral("Dropping foreign key ") + k.name))
                m_dropped << k;
        }
    }
}

void reconnectTargetWhenLost(const QString& targetDb, CloneSink& sink) {
    Connection* c = Session::instance().connection(targetDb);
    try {
        Query q(QStringLiteral("q_clone_alive"), targetDb);
        q.setSql(QStringLiteral("select 1 from rdb$database"));
        q.open();
        // The probe worked: the connection stays as it is and nothing is logged.
        return;
    } catch (const std::exception&) {
    }
    try {
        // Closing a broken connection may itself throw; that must not prevent the new attempt
        // below.
        c->close();
    } catch (const std::exception&) {
    }
    sink.log(QStringLiteral("Connecting the target again"));
    try {
        c->open();
    } catch (const std::exception& e) {
        sink.log(QStringLiteral("Target not reachable: ") + wholeMessage(e));
    }
}

void CloneTargetGuard::restore() {
    if (m_dropped.isEmpty() && m_triggers.isEmpty())
        return;
    reconnectTargetWhenLost(m_targetDb, m_sink);
    // Emptying the member first keeps a second call from adding the same keys again. Firebird
    // checks the existing rows when a key is added, so rows that break it make this statement
    // fail, and ddl() logs it.
    const QList<ForeignKeyDefinition> dropped = std::exchange(m_dropped, {});
    for (const ForeignKeyDefinition& k : dropped)
        if (ddl(addForeignKeyStatement(k),
                QStringLiteral("Adding foreign key ") + k.name + QStringLiteral(" again")))
            m_sink.log(QStringLiteral("Foreign key ") + k.name + QStringLiteral(" added again"));
    const QStringList triggers = std::exchange(m_triggers, {});
    int active = 0;
    // ddl() counts as 1 or 0: one refusal among three triggers logs "2 of 3".
    for (const QString& t : triggers)
        active += ddl(QStringLiteral("ALTER TRIGGER ") + sqlName(t) + QStringLiteral(" ACTIVE"),
                      QStringLiteral("Making trigger ") + t + QStringLiteral(" active again"));
    if (!triggers.isEmpty())
        m_sink.log(QStringLiteral("%1 of %2 triggers active again").arg(active).arg(triggers.size()));
}
