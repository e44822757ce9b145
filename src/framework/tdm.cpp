/*
 * Holds the working connection and the facts learned about it at each connect: the engine, two
 * control tables and the user's name. The connection's afterConnect signal starts AfterConnect(),
 * which clears the old facts before probing for new ones, so a failed probe reads as "absent".
 * Catalogue queries are created by name on demand and kept for the module's lifetime. The module
 * built last is the one instance() returns.
 */
#include "framework/tdm.h"

#include "engine/errormap.h"
#include "engine/session.h"
#include "schema/catalog.h"
#include "schema/catalogqueries.h"

#include <QProcessEnvironment>

namespace {
Tdm* current = nullptr;
}

Tdm::Tdm(QObject* parent)
    : QObject(parent), d_alap(QStringLiteral("d_alap")),
      q_sql(QStringLiteral("q_sql"), QStringLiteral("d_alap")) {
    q_sql.setParamCheck(false);
    setObjectName(QStringLiteral("dm"));
    current = this;
    Session::instance().registerConnection(&d_alap);
    connect(&d_alap, &Connection::afterConnect, this, &Tdm::AfterConnect);
}

Tdm::~Tdm() {
    // If a newer module has taken over in the meantime, the end of the older one must not clear
    // the pointer.
    if (current == this)
        current = nullptr;
}

Tdm* Tdm::instance() {
    return current;
}

void Tdm::AfterConnect() {
    // An alias connection runs under the alias's driver; a file or typed path under the
    // connection's own driver name ("INTRBASE").
    workingEngineKind = d_alap.activeDriverName().toUpper();
    difolcExists = false;
    dokuKeyColumn.clear();
    sessionUserName = connectionUserName();
    // A probe that fails (no catalogue access on this engine) means the table is not there; the
    // connect itself succeeded and must not be reported as failed.
    try {
        // One try block covers both tables: if the DIFOLC probe throws, DOKU is not probed either
        // and its key column stays empty.
        difolcExists = TableExists(QStringLiteral("DIFOLC"));
        if (TableExists(QStringLiteral("DOKU"))) {
            // KULCSERTEK wins when DOKU has both columns.
            if (hasColumn(QStringLiteral("DOKU"), QStringLiteral("KULCSERTEK")))
                dokuKeyColumn = QStringLiteral("KULCSERTEK");
            else if (hasColumn(QStringLiteral("DOKU"), QStringLiteral("KEY")))
                dokuKeyColumn = QStringLiteral("KEY");
        }
    } catch (const AppError&) {
    }
}

// Asks the catalogue first. For InterBase and SQL Server a miss there is final; other engines get
// a second chance through a real query.
bool Tdm::hasColumn(const QString& table, const QString& column) {
    if (GetFieldInfo(table, column).found)
        return true;
    if (workingEngine() == EngineKind::InterBase || workingEngine() == EngineKind::SqlServer)
        return false;
    // Engines without catalogue support: the column exists when the table's result has it.
    Query q(QStringLiteral("q_columnprobe"));
    q.setParamCheck(false);
    // The condition is never true, so no row is fetched, yet the result still carries the table's
    // columns.
    q.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=2"));
    q.open();
    const bool found = q.findField(column) != nullptr;
    q.close();
    return found;
}

// Tries three sources in turn: the server's own answer on InterBase, the connection's USER NAME
// parameter, then the environment. The result may still be empty when none of them has a name.
QString Tdm::connectionUserName() {
    try {
        if (workingEngine() == EngineKind::InterBase) {
            Query q(QStringLiteral("q_user"));
            q.setTrimFixedChar(true);
            // RDB$DATABASE has exactly one row, so the query yields the name once.
            q.setSql(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
            q.open();
            const QString user = q.field(0)->asString().trimmed();
            q.close();
            if (!user.isEmpty())
                return user;
        }
    } catch (const AppError&) {
    }
    // The prefix is 10 characters long: "USER NAME=ANNA" gives "ANNA", while a line ending at the
    // equals sign is passed over.
    for (const QString& line : d_alap.params())
        if (line.startsWith(QLatin1String("USER NAME="), Qt::CaseInsensitive) && line.size() > 10)
            return line.mid(10).trimmed();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return env.value(QStringLiteral("USER"), env.value(QStringLiteral("USERNAME")));
}

// The reference stays valid when later queries enlarge the hash, because the entry holds a pointer
// to the query. An unknown name throws and leaves an empty entry, so the next call looks it up
// again. Callers asking for the same name share one query object.
Query& Tdm::query(const QString& name) {
    auto& q = m_queries[name];
    if (!q) {
        const QStringList sql = catalogQuery(QStringLiteral("Tdm.") + name);
        if (sql.isEmpty())
            throw DatabaseError(QStringLiteral("dm: no query named %1").arg(name));
        q = std::make_shared<Query>(name, QStringLiteral("d_alap"));
        q->setSql(sql);
        q->setTrimFixedChar(true);
    }
    return *q;
}
