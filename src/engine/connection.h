#pragma once

#include "engine/driver.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// A named database connection ("d_alap", "db1" ...). It connects through a configured alias,
// or, when the alias name is empty, with its own driver name and parameter lines.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString& name, QObject* parent = nullptr);
    ~Connection() override;

    const QString& name() const { return m_name; }
    const QString& aliasName() const { return m_aliasName; }
    void setAliasName(const QString& alias) { m_aliasName = alias; }
    const QString& driverName() const { return m_driverName; }
    void setDriverName(const QString& driver) { m_driverName = driver; }
    // Parameter lines "NAME=value". For an alias connection they are laid over the alias's own.
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& params) { m_params = params; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }

    // Connects (throws EngineError). Returns false when the user cancelled the login dialog.
    bool open();
    void close();
    bool connected() const { return m_driver != nullptr; }
    // Stops the statement running on this connection (from another thread than the one
    // running it); false when the driver cannot.
    bool cancelRunningStatement();

    // The driver name and parameter lines of the last successful connect.
    const QString& activeDriverName() const { return m_activeDriver; }

    // Explicit transaction: statements run inside it until commit or rollback; without one,
    // each statement is committed on its own.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Bumped at every connect and close; queries re-prepare when it changes.
    quint64 generation() const { return m_generation; }
    DriverConnection* driver() const { return m_driver.get(); }

signals:
    void afterConnect();
    void beforeDisconnect();

private:
    QString m_name;
    QString m_aliasName;
    QString m_driverName;
    QStringList m_params;
    bool m_loginPrompt = false;
    QString m_activeDriver;
    quint64 m_generation = 0;
    std::unique_ptr<DriverConnection> m_driver;
};

// Asks for user name and password before a connect; false when cancelled.
using LoginHandler = std::function<bool(const QString& databaseName, QString& user, QString& password)>;
