/*
 * Turns a connection's settings into an open driver and passes transaction calls on to it. The
 * driver pointer doubles as the connected state: open() fills it once the driver has connected,
 * close() empties it, and both bump the generation so that prepared queries notice. Parameters
 * come from the alias with the connection's own lines on top, or from the connection alone.
 */
#include "engine/connection.h"

#include "engine/errormap.h"
#include "engine/session.h"

Connection::Connection(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

Connection::~Connection() {
    Session::instance().unregisterConnection(this);
    if (m_driver) {
        // An exception leaving a destructor would end the program, so a failing close is dropped.
        // beforeDisconnect is not emitted on this path.
        try {
            m_driver->close();
        } catch (...) {
        }
    }
}

bool Connection::open() {
    if (m_driver)
        return true;
    ConnectParams p;
    if (!m_aliasName.isEmpty()) {
        const AliasDef* alias = Session::instance().aliases().find(m_aliasName);
        if (!alias)
            throw engineError(EngineCondition::UnknownAlias, 0,
                              QStringLiteral("Unknown database: %1").arg(m_aliasName));
        p.databaseName = alias->name;
        p.driverName = alias->driver;
        p.lines = alias->params;
        for (const auto& line : m_params) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A line without a name before its "=" is skipped. Only the name is trimmed: "PORT =
            // 5" passes on "PORT" and " 5".
            if (eq > 0)
                setParamValue(p.lines, line.left(eq).trimmed(), line.mid(eq + 1));
        }
    } else {
        p.databaseName = m_name;
        p.driverName = m_driverName;
        p.lines = m_params;
    }
    if (m_loginPrompt) {
        QString user = paramValue(p.lines, QStringLiteral("USER NAME"));
        QString password;
        const auto& login = Session::instance().loginHandler();
        // With no handler set, the result is the same as a cancelled login.
        if (!login || !login(p.databaseName, user, password))
            return false;
        setParamValue(p.lines, QStringLiteral("USER NAME"), user);
        setParamValue(p.lines, QStringLiteral("PASSWORD"), password);
    }
    // Held locally until open succeeds: if it throws, the connection stays closed and its
    // generation unchanged.
    auto driver = createDriver(p.driverName);
    driver->open(p);
    m_driver = std::move(driver);
    m_activeDriver = p.driverName;
    ++m_generation;
    emit afterConnect();
    return true;
}

void Connection::close() {
    if (!m_driver)
        return;
    emit beforeDisconnect();
    ++m_generation;
    // Taken out of the member first, so connected() is false even if the driver's close throws.
    auto driver = std::move(m_driver);
    driver->close();
}

bool Connection::cancelRunningStatement() {
    // Called while another thread runs a statement on the driver: the driver stays in place
    // until that statement returns (nothing closes a connection that is busy).
    DriverConnection* d = m_driver.get();
    return d && d->cancelRunningStatement();
}

namespace {
// The connection keeps ownership; when closed this throws NotConnected, so callers need no null
// check.
DriverConnection* openDriver(const Connection* c) {
    if (!c->driver())
        throw engineError(EngineCondition::NotConnected, 0,
                          QStringLiteral("Database %1 is not connected").arg(c->name()));
    return c->driver();
}
} // namespace

void Connection::startTransaction() { openDriver(this)->startTransaction(); }
void Connection::commit() { openDriver(this)->commit(); }
void Connection::rollback() { openDriver(this)->rollback(); }
bool Connection::inTransaction() const { return m_driver && m_driver->inTransaction(); }
