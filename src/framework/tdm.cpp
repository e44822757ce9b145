#include "framework/tdm.h"

#include "engine/session.h"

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
