/*
 * Looks connections up by name, ignoring letter case, and creates one on demand for a configured
 * alias. Created connections are owned here; registered ones may belong to others, so closeAll()
 * leaves those alone.
 */
#include "engine/session.h"

#include "engine/errormap.h"

Session& Session::instance() {
    static Session session;
    return session;
}

QVector<ConfigProblem> Session::loadConfiguration() {
    QVector<ConfigProblem> problems = m_settings.load(ConfigPaths::settingsFile());
    problems += m_aliases.load(ConfigPaths::aliasFile());
    return problems;
}

void Session::registerConnection(Connection* connection) {
    m_registered.insert(connection->name().toUpper(), connection);
}

void Session::unregisterConnection(Connection* connection) {
    const QString key = connection->name().toUpper();
    // A later registration under the same name replaces the earlier one, whose owner must not
    // remove its successor.
    if (m_registered.value(key) == connection)
        m_registered.remove(key);
}

Connection* Session::findConnection(const QString& name) const {
    const auto it = m_registered.find(name.toUpper());
    return it == m_registered.end() ? nullptr : it.value().data();
}

Connection* Session::connection(const QString& name) {
    if (Connection* c = findConnection(name))
        return c;
    // Checked before anything is created, so an unknown name leaves no entry behind.
    if (!m_aliases.find(name))
        throw engineError(EngineCondition::UnknownAlias, 0, QStringLiteral("Unknown database: %1").arg(name));
    auto own = std::make_unique<Connection>(name);
    own->setAliasName(name);
    // Taken before the move, which empties own.
    Connection* c = own.get();
    m_owned.push_back(std::move(own));
    registerConnection(c);
    return c;
}

void Session::closeAll() {
    for (auto& c : m_owned) {
        unregisterConnection(c.get());
        c->close();
    }
    // Destroys the connections: pointers connection() returned for them dangle from here.
    m_owned.clear();
}
