#pragma once

#include "engine/configfiles.h"
#include "engine/connection.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

// The engine's session: the configured aliases and settings, and the registry of named
// connections by which queries find their database.
class Session {
public:
    static Session& instance();

    // Reads the alias and settings files of the config folder; returns what was wrong in them.
    QVector<ConfigProblem> loadConfiguration();
    Aliases& aliases() { return m_aliases; }
    Settings& settings() { return m_settings; }

    // The list of all database names (the configured aliases).
    QStringList databaseNames() const { return m_aliases.names(); }

    void registerConnection(Connection* connection);
    void unregisterConnection(Connection* connection);
    // The connection of that name; when none is registered but an alias has the name, a
    // connection of the session's own over that alias. Throws EngineError (unknown alias).
    Connection* connection(const QString& name);
    Connection* findConnection(const QString& name) const;

    void setLoginHandler(LoginHandler handler) { m_login = std::move(handler); }
    const LoginHandler& loginHandler() const { return m_login; }

    // Closes and drops the session's own connections (tests, shutdown).
    void closeAll();

private:
    Session() = default;
    Aliases m_aliases;
    Settings m_settings;
    QHash<QString, QPointer<Connection>> m_registered; // key: upper-cased name
    std::vector<std::unique_ptr<Connection>> m_owned;
    LoginHandler m_login;
};
