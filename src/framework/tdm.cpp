#include "framework/tdm.h"

#include "engine/errormap.h"
#include "engine/session.h"
#include "schema/catalogqueries.h"

namespace {
Tdm* current = nullptr;
}

Tdm::Tdm(QObject* parent)
    : QObject(parent), d_alap(QStringLiteral("d_alap")), q_sql(QStringLiteral("q_sql"), QStringLiteral("d_alap")) {
    q_sql.setParamCheck(false);
    setObjectName(QStringLiteral("dm"));
    current = this;
    Session::instance().registerConnection(&d_alap);
    connect(&d_alap, &Connection::afterConnect, this, &Tdm::AfterConnect);
}

Tdm::~Tdm() {
    if (current == this)
        current = nullptr;
}

Tdm* Tdm::instance() { return current; }

void Tdm::AfterConnect() {
    // An alias connection runs under the alias's driver; a file or typed path under the
    // connection's own driver name ("INTRBASE").
    workingEngineKind = d_alap.activeDriverName().toUpper();
}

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
