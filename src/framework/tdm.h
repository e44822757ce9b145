#pragma once

#include "engine/connection.h"
#include "engine/query.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

// The data module of the working connection "d_alap" and of the framework's shared state.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;
    static Tdm* instance();

    Connection d_alap;
    Query q_sql; // the script runner's query on the working connection

    QString workingEngineKind; // upper-cased driver name of "d_alap"
    QString workingDbName;     // database name handed over by EnsureConnected
    QString sessionUserName;   // the working connection's user: written into audit rows
    QString sessionRights;     // no login: empty
    QString dokuKeyColumn;     // "KULCSERTEK" or "KEY"; empty when DOKU is absent or has neither
    bool difolcExists = false;

    // Runs after every successful connect of "d_alap": engine kind, control-table probes and
    // the user name of the audit rows.
    void AfterConnect();

    // The data module's catalogue query of that name ("q_IBtable" ...), created on first use.
    Query& query(const QString& name);

private:
    bool hasColumn(const QString& table, const QString& column);
    QString connectionUserName();

    QHash<QString, std::shared_ptr<Query>> m_queries;
};
